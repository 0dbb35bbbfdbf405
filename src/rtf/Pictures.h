#pragma once

#include "rtf/ControlWords.h"
#include "rtf/FontAccess.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QSizeF>
#include <QString>

class QTextDocument;

namespace quillstow::rtf {

// Resource names of what stands in on screen for pictures Qt cannot draw: grey placeholders
// and our drawings of metafiles.
inline constexpr char kPlaceholderPrefix[] = "rtf-placeholder:";

// Gathers one \pict group: its kind, sizes and data (hex digits or \bin bytes).
class PictureReader final {
public:
    explicit PictureReader(Fonts fonts) : m_fonts(fonts) {}

    void begin();
    void word(Word word, int param);
    void hexText(QByteArrayView text);
    void binary(QByteArrayView bytes);

    struct Placed {
        QString name; // the document's image resource
        QSizeF size;  // in pixels
    };
    // Adds the picture to the document's resources: the image itself for PNG and JPEG, a
    // drawing of a Windows metafile, a grey placeholder of the same size for every other
    // kind or for broken data.
    Placed finish(QTextDocument& document);

private:
    Fonts m_fonts;
    Word m_kind = Word::Unknown;
    QByteArray m_data;
    int m_highNibble = -1;
    int m_goalWidth = 0; // \picwgoal, \pichgoal: twips
    int m_goalHeight = 0;
    int m_scaleX = 100;
    int m_scaleY = 100;
};

} // namespace quillstow::rtf
