#pragma once

#include <QTextFormat>

#include <cstdint>

// Properties the reader adds to Qt's formats for what Qt does not show itself, and that
// the writer writes back.
namespace quillstow::rtf {

// What fills the space before a tab stop: Qt draws none, so they are kept for the writer in
// the block format's kTabLeaders, one character per stop ('0' none, '1' dots, ...).
enum TabLeader : std::uint8_t { NoLeader, DotLeader, HyphenLeader, UnderlineLeader, ThickLeader, EqualLeader };
inline constexpr int kTabLeaders = QTextFormat::UserProperty + 0x5155;
// Double underlines show as single ones (Qt draws no double line); this char format
// property keeps them double for the writer.
inline constexpr int kDoubleUnderline = QTextFormat::UserProperty + 0x5156;
// A run the file marks right-to-left (\rtlch): Qt orders characters by their own direction
// alone, so the mark is kept for the writer, for readers that choose fonts by it (\af).
inline constexpr int kRightToLeftRun = QTextFormat::UserProperty + 0x5164;
// An underline value of CharState that stands for a double one.
inline constexpr std::uint8_t kUnderlineDouble = 0x40;

// The number a list's first item shows (\levelstartat, \pnstart) when it is not 1, on the
// list format: Qt numbers every list from 1, so the writer takes its numbers from here.
inline constexpr int kListStart = QTextFormat::UserProperty + 0x5157;
// Qt numbers every list from 1 and knows no level texts that show the numbers of the levels
// above ("1.1."), so the numbers of the lists a file defines are drawn by us (ListNumbering.h):
// such a list's own style is ListStyleUndefined, which Qt draws no marker for, and this list
// format property holds the QTextListFormat::Style its numbers take.
inline constexpr int kListNumberStyle = QTextFormat::UserProperty + 0x5160;
// A level text that shows other levels' numbers: characters 0 to 8 stand for the number
// each level shows now, the rest is shown as it stands.
inline constexpr int kListLevelText = QTextFormat::UserProperty + 0x5161;
// Paragraph borders, which Qt does not draw: drawn by the editor over the text and written
// back (ParagraphBorders.h).
inline constexpr int kParagraphBorders = QTextFormat::UserProperty + 0x5163;
// Lists with the same number here count as one: the levels of one list of the file, and the
// pieces a long list is read in.
inline constexpr int kListIdentity = QTextFormat::UserProperty + 0x5162;
// \widctlpar, on a block format: printed pages leave no first or last line of the
// paragraph alone on a page.
inline constexpr int kWidowControl = QTextFormat::UserProperty + 0x5165;

// A hash of what a format's list and byte properties hold, which Qt's format collection does not
// hash by their contents (FormatKey.h).
inline constexpr int kContentsKey = QTextFormat::UserProperty + 0x5154;

} // namespace quillstow::rtf
