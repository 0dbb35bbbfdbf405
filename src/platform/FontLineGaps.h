#pragma once

#include <QByteArray>
#include <QByteArrayView>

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

// Replaces, in Qt's font database, the faces that stand in for the common document fonts
// with copies whose line gap is the one other word processors use, wherever the two
// differ. The program calls it once at start-up, before the first of those faces is laid
// out; later calls do nothing.
void useWordProcessorLineGaps();

} // namespace quillstow::platform
