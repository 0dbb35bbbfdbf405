#pragma once

#include "rtf/FontAccess.h"

#include <QByteArray>
#include <QString>

namespace quillstow::rtf {

// How a font table entry describes a face, so that a reader without it falls back to a
// face of the same kind: the family word ("froman", "fswiss", "fmodern", "fscript",
// "fdecor", "ftech" or "fnil"), the pitch (\fprq: 0 unknown, 1 fixed, 2 variable), the
// character set and the face's ten PANOSE bytes (empty when unknown).
struct FontDescription {
    const char* family = "fnil";
    int pitch = 0;
    int charset = 0;
    QByteArray panose;
};

// Describes the face this system draws `family` with, as the face itself tells (its
// PANOSE classification, its pitch, the scripts it covers). Generic names ("serif",
// "monospace", ...) stand for their kind. Without the fonts there is no font database to
// ask: only the name is known.
FontDescription describeFont(const QString& family, Fonts fonts);

} // namespace quillstow::rtf
