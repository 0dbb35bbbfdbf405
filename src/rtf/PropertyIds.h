#pragma once

#include <QTextFormat>

// The id of every property the codec adds to Qt's formats, here and nowhere else, in the
// order of their values: Qt leaves the ids from UserProperty on to programs, and two meanings
// under one id would pass for each other (tst_propertyids checks). Add a new one in its place
// here and in kPropertyIds.
namespace quillstow::rtf {

enum PropertyId : int {
    // The page a document asks for (PageSetup.h), on the root frame: int twips, or absent.
    kPaperWidthProperty = QTextFormat::UserProperty + 0x5100,
    kPaperHeightProperty,
    kMarginLeftProperty,
    kMarginRightProperty,
    kMarginTopProperty,
    kMarginBottomProperty,
    kLandscapeProperty, // bool

    // What the reader adds for what Qt does not show itself, and the writer writes back
    // (FormatProperties.h).
    // A hash of what a format's list and byte properties hold, which Qt's format collection
    // does not hash by their contents (FormatKey.h).
    kContentsKey = QTextFormat::UserProperty + 0x5154,
    // The leaders of a block's tab stops, one character per stop ('0' none, '1' dots, ...):
    // Qt draws none.
    kTabLeaders,
    // An underline Qt draws as the nearest of its own lines (a double, thick or long-dashed one,
    // CharacterKinds.h): the file's UnderlineKind, for the writer, which writes it while the
    // format still shows that line.
    kUnderlineKind,
    // The number a list's first item shows (\levelstartat, \pnstart) when it is not 1, on the
    // list format: Qt numbers every list from 1.
    kListStart,
    // The QTextListFormat::Style of the numbers of a list we draw ourselves (ListNumbering.h);
    // the list's own style is ListStyleUndefined, which Qt draws no marker for.
    kListNumberStyle = QTextFormat::UserProperty + 0x5160,
    // A level text that shows other levels' numbers ("1.1."): characters 0 to 8 stand for the
    // number each level shows now, the rest is shown as it stands.
    kListLevelText,
    // Lists with the same number here count as one: the levels of one list of the file, and
    // the pieces a long list is read in.
    kListIdentity,
    // Paragraph borders (ParagraphBorders.h), which Qt does not draw.
    kParagraphBorders,
    // A run the file marks right-to-left (\rtlch), for readers that choose fonts by it.
    kRightToLeftRun,
    // \widctlpar, on a block format: no first or last line of the paragraph alone on a page.
    // False for \nowidctlpar, which a paragraph may say against its style; absent when the
    // file says neither.
    kWidowControl,
    // Where a list item's marker stands, as the file's first-line indent (FormatProperties.h).
    kListMarkerIndent,
    // \keep and \keepn, on a block format: the paragraph's lines on one page, and the
    // paragraph on the page of the one after it.
    kKeepTogether,
    kKeepWithNext,
    // The sides of a table cell whose borders are the row's (\trbrdr*), as bits of
    // 1 << BorderSide: word processors draw those over the cells' edges.
    kRowBorderSides,
    // How a table cell's text runs, a CellTextFlow (FormatProperties.h).
    kCellTextFlow,
    // \contextualspace, on a block format: no space between the paragraph and one of the
    // same style (kParagraphStyle) beside it.
    kContextualSpacing,
    // \striked1: struck through twice, shown struck through once.
    kDoubleStrike = QTextFormat::UserProperty + 0x5180,
    // \outlinelevelN, on a block format: the paragraph's level in the document's outline (0
    // for a top heading, 9 for body text), which tables of contents are built from.
    kOutlineLevel = QTextFormat::UserProperty + 0x5182,
    // \sN on a block format and \csN on a char format: the style of the file's style sheet
    // it names, written back with it (StyleSheet.h).
    kParagraphStyle,
    kCharacterStyle,
    // \cf0 on a char format: the colour is automatic because the file says so, which some
    // readers take otherwise than a run that names no colour.
    kAutomaticColor,
    // \lsN of the file's override table, on the list format of a list read from it, and on the
    // block format of a paragraph it puts at a level that shows no marker (with kListLevel):
    // such a paragraph is in no list Qt knows, as headings of an outline list. The writer
    // writes the number back while it writes the file's list tables.
    kListOverride,
    kListLevel,
    // On a block format: the paragraph starts a new page as the first of a section (\sect),
    // whose own words say so, not by a page break of its own.
    kSectionStart,
    // On a block format: a column break (\column) comes before the paragraph.
    kColumnBreakBefore,
    // On the char format of a link's text: its field instruction as the file gave it (with a
    // tool tip, \o, and a target frame, \t), written back while the link goes where it says.
    kLinkInstruction,
    // On the formats of a table row's cells: the row is kept on one page (\trkeep).
    kKeepRowTogether,
};

// What a document keeps of its file beyond what it shows (Preserved.h).
namespace preserved {
enum Property : int {
    kVerbatim = QTextFormat::UserProperty + 0x5200, // QByteArray: the group's bytes
    kShownOnly,      // bool: shown from a kept group, never written
    kDocumentGroups, // QByteArray, on the root frame
    kFontTable,      // QVariantList{the table's bytes, numbers, names}, on the root frame
    kColorTable,     // QVariantList of QColor (invalid: automatic), on the root frame
    kDefaultFont,    // int: \deffN, on the root frame
    kParagraphEnd,   // QByteArray, on a block format: the word that ended the paragraph
    kHiddenText,     // QString, on an anchor: text under \v, written back hidden
    kCodePage,       // int: the file's \ansicpg, on the root frame (kept groups use it)
    kPlainEncoding,  // QByteArray, on the root frame of a document read from plain text
    kPlainLineEnd,   // QByteArray: that text's most common line end; on a block, its own
    kNoteMark,       // QString, on a footnote's or endnote's anchor: the mark the text shows for it
    kListTable,      // QByteArray, on the root frame: the file's \listtable, braces included
    kListOverrideTable, // QByteArray, on the root frame: its \listoverridetable
};
} // namespace preserved

// Every id above.
inline constexpr int kPropertyIds[] = {
    kPaperWidthProperty, kPaperHeightProperty, kMarginLeftProperty, kMarginRightProperty, kMarginTopProperty,
    kMarginBottomProperty, kLandscapeProperty, kContentsKey, kTabLeaders, kUnderlineKind, kListStart,
    kListNumberStyle, kListLevelText, kListIdentity, kParagraphBorders, kRightToLeftRun, kWidowControl,
    kListMarkerIndent, kKeepTogether, kKeepWithNext, kRowBorderSides, kCellTextFlow, kContextualSpacing,
    kDoubleStrike, kOutlineLevel, kParagraphStyle, kCharacterStyle, kAutomaticColor, kListOverride, kListLevel, kSectionStart, kColumnBreakBefore,
    kLinkInstruction, kKeepRowTogether, preserved::kVerbatim, preserved::kShownOnly,
    preserved::kDocumentGroups, preserved::kFontTable, preserved::kColorTable, preserved::kDefaultFont,
    preserved::kParagraphEnd, preserved::kHiddenText, preserved::kCodePage, preserved::kPlainEncoding,
    preserved::kPlainLineEnd, preserved::kNoteMark, preserved::kListTable, preserved::kListOverrideTable,
};

} // namespace quillstow::rtf
