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
// An underline Qt draws as the nearest of its own lines (a double, thick or long-dashed one,
// CharacterKinds.h): the char format keeps the file's UnderlineKind here for the writer, which
// writes it while the format still shows that line.
inline constexpr int kUnderlineKind = QTextFormat::UserProperty + 0x5156;
// \striked1: struck through twice, shown struck through once.
inline constexpr int kDoubleStrike = QTextFormat::UserProperty + 0x5180;
// A run the file marks right-to-left (\rtlch): Qt orders characters by their own direction
// alone, so the mark is kept for the writer, for readers that choose fonts by it (\af).
inline constexpr int kRightToLeftRun = QTextFormat::UserProperty + 0x5164;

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
// Where a list item's marker stands, as the file's first-line indent of the paragraph (a
// block format length in Qt's pixels, like its margins): word processors put the marker
// there and the first line's text at the left indent, so the block's own text indent is
// the room the marker leaves before the text.
inline constexpr int kListMarkerIndent = QTextFormat::UserProperty + 0x5166;
// How far the marker of a list item made here hangs before its text: Qt draws it just
// before the text, which a file says as a quarter inch (the writer's list levels say so too).
inline constexpr qreal kListMarkerHangPixels = 24;
// How a table cell's text runs, on its format (absent for across, as usual): up the cell
// from its foot, its lines from left to right (\cltxbtlr), or down the cell from its top,
// its lines from right to left (\cltxtbrl). Qt lays the text out across; the rich-text box
// and the printed page draw it turned.
enum CellTextFlow : std::uint8_t { kTextAcross, kTextUpwards, kTextDownwards };
inline constexpr int kCellTextFlow = QTextFormat::UserProperty + 0x516A;
// The sides of a table cell whose borders are the row's (\trbrdr*), as bits of 1 << BorderSide,
// on its format: word processors draw those over the cells' edges, giving them no room.
inline constexpr int kRowBorderSides = QTextFormat::UserProperty + 0x5169;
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

// \widctlpar, on a block format: printed pages leave no first or last line of the
// paragraph alone on a page. False for \nowidctlpar, which a paragraph may say against its
// style; absent when the file says neither.
inline constexpr int kWidowControl = QTextFormat::UserProperty + 0x5165;
// \keep and \keepn, on a block format: printed pages keep the paragraph's lines on one page,
// and the paragraph on the page of the one after it.
inline constexpr int kKeepTogether = QTextFormat::UserProperty + 0x5167;
inline constexpr int kKeepWithNext = QTextFormat::UserProperty + 0x5168;
// \outlinelevelN, on a block format: the paragraph's level in the document's outline (0 for
// a top heading, 9 for body text), which tables of contents are built from.
inline constexpr int kOutlineLevel = QTextFormat::UserProperty + 0x5182;
// \sN on a block format and \csN on a char format: the style of the file's style sheet it
// names, written back with it (StyleSheet.h).
inline constexpr int kParagraphStyle = QTextFormat::UserProperty + 0x5183;
inline constexpr int kCharacterStyle = QTextFormat::UserProperty + 0x5184;
// \cf0 on a char format: the colour is automatic because the file says so, which some
// readers take otherwise than a run that names no colour.
inline constexpr int kAutomaticColor = QTextFormat::UserProperty + 0x5185;

// \lsN of the file's override table, on the list format of a list read from it, and on the
// block format of a paragraph it puts at a level that shows no marker (with kListLevel): such
// a paragraph is in no list Qt knows, as headings of an outline list. The writer writes the
// number back while it writes the file's list tables.
inline constexpr int kListOverride = QTextFormat::UserProperty + 0x5186;
inline constexpr int kListLevel = QTextFormat::UserProperty + 0x5187;

// On a block format: the paragraph starts a new page as the first of a section (\sect), whose
// own words say so, not by a page break of its own.
inline constexpr int kSectionStart = QTextFormat::UserProperty + 0x5188;
// On a block format: a column break (\column) comes before the paragraph.
inline constexpr int kColumnBreakBefore = QTextFormat::UserProperty + 0x5189;

// On the char format of a link's text: its field instruction as the file gave it (with a tool
// tip, \o, and a target frame, \t), written back while the link goes where it says.
inline constexpr int kLinkInstruction = QTextFormat::UserProperty + 0x518a;

// On the formats of a table row's cells: the row is kept on one page (\trkeep).
inline constexpr int kKeepRowTogether = QTextFormat::UserProperty + 0x518b;

// A hash of what a format's list and byte properties hold, which Qt's format collection does not
// hash by their contents (FormatKey.h).
inline constexpr int kContentsKey = QTextFormat::UserProperty + 0x5154;

} // namespace quillstow::rtf
