#pragma once

#include "rtf/PropertyIds.h"

#include <QTextFormat>

#include <cstdint>

// What the properties the reader adds to Qt's formats hold (their ids are in PropertyIds.h),
// for what Qt does not show itself and the writer writes back.
namespace quillstow::rtf {

// What fills the space before a tab stop, in the block format's kTabLeaders.
enum TabLeader : std::uint8_t { NoLeader, DotLeader, HyphenLeader, UnderlineLeader, ThickLeader, EqualLeader };

// kListMarkerIndent: where a list item's marker stands, as the file's first-line indent of
// the paragraph (a block format length in Qt's pixels, like its margins): word processors put
// the marker there and the first line's text at the left indent, so the block's own text
// indent is the room the marker leaves before the text.
//
// How far the marker of a list item made here hangs before its text: Qt draws it just
// before the text, which a file says as a quarter inch (the writer's list levels say so too).
inline constexpr qreal kListMarkerHangPixels = 24;
// How a table cell's text runs, in its format's kCellTextFlow (absent for across, as usual): up the cell
// from its foot, its lines from left to right (\cltxbtlr), or down the cell from its top,
// its lines from right to left (\cltxtbrl). Qt lays the text out across; the rich-text box
// and the printed page draw it turned.
enum CellTextFlow : std::uint8_t { kTextAcross, kTextUpwards, kTextDownwards };
// The first-line indent a paragraph has, as a file gives it: a list item's is where its
// marker stands.
inline qreal firstLineIndent(const QTextBlockFormat& format, bool inList)
{
    if (format.hasProperty(kListMarkerIndent))
        return format.doubleProperty(kListMarkerIndent);
    return inList ? format.textIndent() - kListMarkerHangPixels : format.textIndent();
}
// Qt indents the paragraphs of a list by this many pixels a level (QTextDocument's indent
// width) on top of their own margins.
inline constexpr qreal kListIndentPixels = 40;

} // namespace quillstow::rtf
