#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace quillstow::platform {

// The bytes of a single-face TrueType or OpenType file with the line gap other word
// processors put between its lines, or nothing when Qt already reads that gap from it (or
// the bytes are no face this understands).
//
// Both measure a line by the face's Windows ascent and descent, unless the face asks for
// its typographic ones. Word processors then add only what the face's horizontal header
// makes taller than that; Qt adds the header's whole line gap. Where the two ascents
// differ, as in Carlito, Qt spaces 11 point lines 15.9 points apart instead of 13.4.
std::optional<QByteArray> withWordProcessorLineGap(QByteArrayView face);

// The bytes of a single-face TrueType or OpenType file whose Windows ascent and descent are
// those of its horizontal header, or nothing when they are already (or the bytes are no face
// this understands). For the faces that stand in for the PostScript core fonts (Helvetica,
// Times, Courier): other word processors measure them by their Type 1 twins, a line the
// header's height (1.2 em), where Qt measures the OpenType face by its taller Windows ascent.
std::optional<QByteArray> withHeaderLineHeight(QByteArrayView face);

// The bytes of a single-face TrueType or OpenType file named `family` and `style`, or nothing
// when the bytes are no face this understands.
std::optional<QByteArray> withFamilyName(QByteArrayView face, const QString& family, const QString& style);

// Replaces, in Qt's font database, the faces that stand in for the common document fonts
// with copies whose line gap is the one other word processors use, wherever the two
// differ, and adds copies of the PostScript core fonts' stand-ins, under a family of their
// own, that are as tall a line as there. The program calls it once at start-up, before the
// first of those faces is laid out; later calls do nothing.
void useWordProcessorLineGaps();

// The family of the copy added for the face a document's font name resolves to, when it is
// a PostScript core font's stand-in (Helvetica, Times, Courier): Qt takes the system's own
// faces for those names, so a document laid out to print names the copy instead. Empty for
// any other font, and before useWordProcessorLineGaps.
QString lineHeightStandIn(const QString& family);

} // namespace quillstow::platform
