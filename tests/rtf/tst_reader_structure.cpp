/*
 * Feeds RTF, mostly short strings written in the tests and fixture files for the code pages, to
 * rtf::read and checks the QTextDocument that comes out. A test passes its bytes through load(),
 * finds a paragraph by its text, or the first table or image, and compares formats, structure and
 * the plain text from rtf::shownText. RTF measures in twips and the document in pixels, at 15
 * twips to a pixel (1440 to the inch against 96), so expected values are either divided by 15
 * beforehand or multiplied back. The tests share only constant input and stateless helpers, so
 * they can run singly or in another order.
 */
#include "rtf/Codec.h"
#include "rtf/FormatProperties.h"
#include "rtf/ListNumbering.h"
#include "support/BlockWith.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>
#include <QTextTable>

using namespace quillstow;

namespace {

// The caller owns the document and must keep it alive while it uses blocks, lists or tables taken
// from it, since these point into it. Nothing that rtf::read may return is looked at: tests judge
// by the document alone.
std::unique_ptr<QTextDocument> load(const QByteArray& rtf)
{
    auto document = std::make_unique<QTextDocument>();
    rtf::read(rtf, *document);
    return document;
}

// Looks only at the direct children of the root frame, so a table inside a cell is not found here;
// nestedTableShape() reaches that one through the outer table's own child frames. Returns null
// when there is no table, hence the check in each caller before use.
QTextTable* firstTable(const QTextDocument& document)
{
    for (QTextFrame* frame : document.rootFrame()->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(frame))
            return table;
    }
    return nullptr;
}

// Encodes a plain red image in memory and returns it as hex digits, the form in which \pict
// carries its data. The red matters: pictures() tells the real image from a placeholder by it.
QByteArray pngHex(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png.toHex();
}

// The image format of the first image in the document.
QTextImageFormat firstImage(const QTextDocument& document)
{
    // An image is a single character whose format is an image format, so the search goes through
    // the text fragments of each block in document order. Without an image the result is a default
    // format with width and height 0, which matches no size that pictures_data() expects.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat())
                return format.toImageFormat();
        }
    }
    return {};
}

// Three lists, tied to \ls1, \ls2 and \ls3 by the override table; other \ls numbers are undefined
// on purpose. A \leveltext starts with its length, and a byte below 9 in it stands for that
// level's number: \'02\'00. is two characters, the first level's number and a full stop, and
// \'03(\'01) is three, the second level's number in parentheses. \levelnumbers gives the place of
// the number in that text, 1 and 2 here. A change to a marker must keep length and place in step.
const QByteArray kListTable =
    "{\\*\\listtable"
    "{\\list\\listtemplateid1{\\listlevel\\levelnfc23{\\leveltext\\'01\\u-3913 ?;}{\\levelnumbers;}}"
    "{\\listlevel\\levelnfc23{\\leveltext\\'01o;}{\\levelnumbers;}}\\listid10}"
    "{\\list\\listtemplateid2{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}}"
    "{\\listlevel\\levelnfc4{\\leveltext\\'03(\\'01);}{\\levelnumbers\\'02;}}\\listid20}"
    "{\\list\\listtemplateid3{\\listlevel\\levelnfc255{\\leveltext \\'01\\'00;}{\\levelnumbers\\'01;}}\\listid30}}"
    "{\\*\\listoverridetable{\\listoverride\\listid10\\listoverridecount0\\ls1}"
    "{\\listoverride\\listid20\\listoverridecount0\\ls2}"
    "{\\listoverride\\listid30\\listoverridecount0\\ls3}}";

} // namespace

// Qt Test runs the private slots as tests. One with a partner ending in _data runs once for each
// row that the partner adds, and QFETCH must name the partner's columns with exactly the same
// types.
class tst_ReaderStructure final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void lists_data();
    void lists();
    void listTextIsNotDoubled();
    void listIndents_data();
    void listIndents();
    void oldStyleLists();
    void table();
    void tableGrid_data();
    void tableGrid();
    void nestedTableKeepsText();
    void nestedTableShape_data();
    void nestedTableShape();
    void textAfterTable();
    void pictures_data();
    void pictures();
    void shapePictureShownOnce();
    void hyperlink();
    void title();
    void paragraphProperties();
    void characterProperties_data();
    void characterProperties();
    void codePages_data();
    void codePages();
    void symbolFont();
};

// A style of 0 stands for a paragraph that must not be in a list; this is free to use because Qt's
// list styles are negative numbers. An empty suffix means that the suffix is not checked.
void tst_ReaderStructure::lists_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("indent");
    QTest::addColumn<QString>("suffix");

    QTest::newRow("bullet") << QByteArray("\\ls1\\ilvl0 item") << int(QTextListFormat::ListDisc) << 1
                            << QString();
    QTest::newRow("circle second level")
        << QByteArray("\\ls1\\ilvl1 item") << int(QTextListFormat::ListCircle) << 2 << QString();
    QTest::newRow("decimal") << QByteArray("\\ls2\\ilvl0 item") << int(QTextListFormat::ListDecimal)
                             << 1 << u"."_qs;
    // The level's text is "(", the number and ")", and only the part after the number is compared
    // here.
    QTest::newRow("letters with parentheses")
        << QByteArray("\\ls2\\ilvl1 item") << int(QTextListFormat::ListLowerAlpha) << 2 << u")"_qs;
    QTest::newRow("level without marker") << QByteArray("\\ls3\\ilvl0 item") << 0 << 0 << QString();
    // kListTable has no override 9, yet the paragraph must still become a list item: a disc at the
    // first indent.
    QTest::newRow("undefined override") << QByteArray("\\ls9 item") << int(QTextListFormat::ListDisc)
                                        << 1 << QString();
}

void tst_ReaderStructure::lists()
{
    QFETCH(QByteArray, body);
    QFETCH(int, style);
    QFETCH(int, indent);
    QFETCH(QString, suffix);
    // The paragraphs around the item are there to show that list membership neither starts early
    // nor outlives the \pard that follows.
    const auto document = load("{\\rtf1" + kListTable + "before\\par\\pard " + body + "\\par\\pard after\\par}");
    const QTextBlock item = blockWith(*document, u"item"_qs);
    QVERIFY(item.isValid());
    // A level without a marker leaves an ordinary paragraph, so there is no list format to compare
    // further.
    if (style == 0) {
        QVERIFY(!item.textList());
        return;
    }
    QVERIFY(item.textList());
    QCOMPARE(int(rtf::listNumberStyle(item.textList()->format())), style);
    QCOMPARE(item.textList()->format().indent(), indent);
    if (!suffix.isEmpty())
        QCOMPARE(item.textList()->format().numberSuffix(), suffix);
    QVERIFY(!blockWith(*document, u"before"_qs).textList());
    QVERIFY(!blockWith(*document, u"after"_qs).textList());
}

// \listtext repeats the marker as plain text for readers that don't know lists. Here the list
// makes the marker, so that group must add nothing to the paragraph's text.
void tst_ReaderStructure::listTextIsNotDoubled()
{
    const auto document = load("{\\rtf1" + kListTable
                               + "{\\listtext\\'b7\\tab}\\ls1 one\\par{\\listtext\\'b7\\tab}two\\par"
                                 "\\pard{\\listtext 1.\\tab}\\ls2 three\\par}");
    QCOMPARE(rtf::shownText(*document), u"one\ntwo\nthree"_qs);
    const QTextList* bullets = blockWith(*document, u"one"_qs).textList();
    QVERIFY(bullets);
    // "two" has no \ls of its own: paragraph properties last past \par until \pard. Comparing
    // pointers shows that both items are in one QTextList, not in two lists that look alike.
    QCOMPARE(blockWith(*document, u"two"_qs).textList(), bullets);
    QCOMPARE(bullets->count(), 2);
    QVERIFY(blockWith(*document, u"three"_qs).textList() != bullets);
}

// List items stand where the file puts them: the text at the left indent, the marker at
// the first-line indent, from the paragraph or else from the list's level.
void tst_ReaderStructure::listIndents_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<int>("left");   // twips from the margin, where the text stands
    QTest::addColumn<int>("marker"); // twips from the text's left, where the marker stands

    // The two levels differ in both indents, so a value taken from the wrong level shows up: 720
    // and -360 on the first, 2880 and -1080 on the second.
    const QByteArray levels = "{\\*\\listtable{\\list\\listtemplateid1"
                              "{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-360\\li720}"
                              "{\\listlevel\\levelnfc0{\\leveltext\\'02\\'01.;}{\\levelnumbers\\'01;}\\fi-1080\\li2880}"
                              "\\listid1}}{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}";
    QTest::newRow("the paragraph's own") << levels << QByteArray("\\ls1\\li1800\\fi-1080") << 1800 << -1080;
    QTest::newRow("the level's") << levels << QByteArray("\\ls1") << 720 << -360;
    QTest::newRow("the second level's") << levels << QByteArray("\\ls1\\ilvl1") << 2880 << -1080;
    // The two indents are settled separately: \li576 replaces the level's 720, while the marker
    // keeps the level's -360.
    QTest::newRow("a left indent of its own, the level's marker")
        << levels << QByteArray("\\ls1\\li576") << 576 << -360;
    // No list table and no indents: the paragraph is still a list item, and its text must stand at
    // 0 and not at the indent Qt gives a list by itself.
    QTest::newRow("none at all, at the margin") << QByteArray() << QByteArray("\\ls1") << 0 << 0;
    QTest::newRow("an older list's") << QByteArray()
        << QByteArray("{\\*\\pn\\pnlvlbody\\pndec{\\pntxta .}}\\li720\\fi-360") << 720 << -360;
}

void tst_ReaderStructure::listIndents()
{
    QFETCH(QByteArray, list);
    QFETCH(QByteArray, item);
    QFETCH(int, left);
    QFETCH(int, marker);
    const auto document = load("{\\rtf1" + list + "\\pard " + item + " item\\par\\pard after\\par}");
    const QTextBlock block = blockWith(*document, u"item"_qs);
    QVERIFY(block.textList());
    const QTextBlockFormat format = block.blockFormat();
    // Qt moves a list item right by the list's indent times the document's indent width, on top of
    // the block's left margin, so only the sum says where the text stands. With an indent of 1 and
    // Qt's default width of 40, a text at 720 twips, or 48 pixels, needs a left margin of 8, and
    // one at 0 needs -40.
    const qreal listIndent = block.textList()->format().indent() * document->indentWidth();
    QCOMPARE(qRound((format.leftMargin() + listIndent) * 15), left);
    // The marker's place travels in a block property of the codec's own, relative to the text. An
    // unset property reads as 0, so the row with no indents passes whether or not it is stored.
    QCOMPARE(qRound(format.doubleProperty(rtf::kListMarkerIndent) * 15), marker);
    if (marker < 0)
        QCOMPARE(format.textIndent(), 0.0); // the first line's text at the left indent too
}

// Older files describe the list in a \pn group in each paragraph and repeat the marker in \pntext.
// Neighbours with the same description must join one list, even across the \pard between "c" and
// "d", while "mid", which has no \pn after its \pard, must stay out.
void tst_ReaderStructure::oldStyleLists()
{
    const auto document = load(
        "{\\rtf1{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}a\\par"
        "{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}b\\par\\pard mid\\par"
        "{\\pntext 1.\\tab}{\\*\\pn\\pnlvlbody\\pndec{\\pntxta .}}c\\par\\pard"
        "{\\pntext 1.\\tab}{\\*\\pn\\pnlvlbody\\pndec{\\pntxta .}}d\\par}");
    QCOMPARE(rtf::shownText(*document), u"a\nb\nmid\nc\nd"_qs);
    const QTextList* bullets = blockWith(*document, u"a"_qs).textList();
    QVERIFY(bullets);
    QCOMPARE(rtf::listNumberStyle(bullets->format()), QTextListFormat::ListDisc);
    QCOMPARE(blockWith(*document, u"b"_qs).textList(), bullets);
    QVERIFY(!blockWith(*document, u"mid"_qs).textList());
    const QTextList* numbers = blockWith(*document, u"c"_qs).textList();
    QVERIFY(numbers);
    QCOMPARE(rtf::listNumberStyle(numbers->format()), QTextListFormat::ListDecimal);
    QCOMPARE(blockWith(*document, u"d"_qs).textList(), numbers);
}

void tst_ReaderStructure::table()
{
    const auto document = load(
        "{\\rtf1 before\\par"
        "\\trowd\\cellx1500\\cellx4500\\pard\\intbl a\\cell b\\par b2\\cell\\row"
        "\\trowd\\cellx1500\\cellx4500\\pard\\intbl c\\cell d\\cell\\row"
        "\\pard after\\par}");
    QTextTable* table = firstTable(*document);
    QVERIFY(table);
    QCOMPARE(table->rows(), 2);
    QCOMPARE(table->columns(), 2);
    // Selects from the cell's first position to its last, which gives the cell's text without its
    // neighbours'.
    auto cellText = [&](int row, int column) {
        QTextCursor cursor = table->cellAt(row, column).firstCursorPosition();
        cursor.setPosition(table->cellAt(row, column).lastPosition(), QTextCursor::KeepAnchor);
        return cursor.selectedText();
    };
    QCOMPARE(cellText(0, 0), u"a"_qs);
    // selectedText() separates paragraphs with U+2029 and not with a line feed, so a \par inside a
    // cell appears as that character.
    QCOMPARE(cellText(0, 1), u"b\u2029b2"_qs);
    QCOMPARE(cellText(1, 0), u"c"_qs);
    QCOMPARE(cellText(1, 1), u"d"_qs);
    const QList<QTextLength> widths = table->format().columnWidthConstraints();
    QCOMPARE(widths.size(), 2);
    // \cellx gives the right edge of a cell, not its width: 1500 twips are 100 pixels, and 4500
    // less 1500 leaves 3000 twips, or 200 pixels.
    QCOMPARE(widths.at(0).rawValue(), 100.0);
    QCOMPARE(widths.at(1).rawValue(), 200.0);
    QCOMPARE(rtf::shownText(*document), u"before\na\nb\nb2\nc\nd\nafter"_qs); // no empty paragraph added
    QVERIFY(blockWith(*document, u"before"_qs).isValid());
    QVERIFY(blockWith(*document, u"after"_qs).isValid());
    QVERIFY(!QTextCursor(blockWith(*document, u"after"_qs)).currentTable());
}

// The columns of a table as all its rows' cell edges give them, and which column each piece
// of text is in and how many columns its cell spans.
void tst_ReaderStructure::tableGrid_data()
{
    QTest::addColumn<QByteArray>("rows");
    QTest::addColumn<QList<int>>("widths"); // twips
    QTest::addColumn<QStringList>("cells"); // "text row column span"

    // Four equal columns of 2340 twips, used next to rows with merged cells to fix the grid that
    // those rows must fit into.
    const QByteArray fourColumns = "\\trowd\\cellx2340\\cellx4680\\cellx7020\\cellx9360"
                                   "\\pard\\intbl a\\cell b\\cell c\\cell d\\cell\\row";
    // The title row's four edges are all 9360, so its edges alone would give one column. The row
    // below supplies the other three, and \clmgf with the \clmrg cells after it must become one
    // cell that spans all four.
    QTest::newRow("a merge by equal edges across the table")
        << QByteArray("\\trowd\\clmgf\\cellx9360\\clmrg\\cellx9360\\clmrg\\cellx9360\\clmrg\\cellx9360"
                      "\\pard\\intbl title\\cell\\cell\\cell\\cell\\row" + fourColumns)
        << QList<int>{2340, 2340, 2340, 2340} << QStringList{u"title 0 0 4"_qs, u"b 1 1 1"_qs, u"d 1 3 1"_qs};
    // The \clmrg cell ends where "f" ends, so it takes up no column. "g" then runs from 4680 to
    // 9360 and spans columns 2 and 3, which the first row's edge at 7020 keeps apart.
    QTest::newRow("a zero-width merged cell")
        << QByteArray(fourColumns + "\\trowd\\cellx2340\\clmgf\\cellx4680\\clmrg\\cellx4680\\cellx9360"
                      "\\pard\\intbl e\\cell f\\cell\\cell g\\cell\\row")
        << QList<int>{2340, 2340, 2340, 2340} << QStringList{u"e 1 0 1"_qs, u"f 1 1 1"_qs, u"g 1 2 2"_qs};
    // "b" has no width and no merge flag, so no column can hold it. Its text must not be lost and
    // is expected as a further paragraph in the cell of "a".
    QTest::newRow("a zero-width cell of its own shows in the cell before")
        << QByteArray("\\trowd\\cellx3000\\cellx3000\\cellx6000\\pard\\intbl a\\cell b\\cell c\\cell\\row")
        << QList<int>{3000, 3000} << QStringList{u"a 0 0 1"_qs, u"b 0 0 1"_qs, u"c 0 1 1"_qs};
    // 2006 counts as the 2000 already seen, and 4000 and 3995 are one edge as well, expected at
    // 3995: the second width is 3995 less 2000, or 1995. Were they kept apart, slivers of columns
    // 5 or 6 twips wide would appear.
    QTest::newRow("edges a few twips apart are one")
        << QByteArray("\\trowd\\cellx2000\\cellx4000\\pard\\intbl a\\cell b\\cell\\row"
                      "\\trowd\\cellx2006\\cellx3995\\pard\\intbl c\\cell d\\cell\\row")
        << QList<int>{2000, 1995} << QStringList{u"c 1 0 1"_qs, u"d 1 1 1"_qs};
    // Together the rows have edges at 2000, 3000 and 6000, hence widths of 2000, 1000 and 3000.
    // "a" ends at 3000 and covers the first two columns; "d" starts at 2000 and covers the last
    // two.
    QTest::newRow("rows of other edges share the columns")
        << QByteArray("\\trowd\\cellx3000\\cellx6000\\pard\\intbl a\\cell b\\cell\\row"
                      "\\trowd\\cellx2000\\cellx6000\\pard\\intbl c\\cell d\\cell\\row")
        << QList<int>{2000, 1000, 3000} << QStringList{u"a 0 0 2"_qs, u"b 0 2 1"_qs, u"c 1 0 1"_qs, u"d 1 1 2"_qs};
    // \trftsWidth3 says that \trwWidth is in twips. The edges add up to 12000 but the table is
    // 6000 wide, so each column of 4000 shrinks to 2000.
    QTest::newRow("a width in twips the table keeps")
        << QByteArray("\\trowd\\trftsWidth3\\trwWidth6000\\cellx4000\\cellx8000\\cellx12000"
                      "\\pard\\intbl a\\cell b\\cell c\\cell\\row")
        << QList<int>{2000, 2000, 2000} << QStringList{u"c 0 2 1"_qs};
    // \trftsWidth2 gives the width as a share of the page, in fiftieths of a percent. Read as
    // twips, the 5000 would wrongly shrink the 8000 of the edges.
    QTest::newRow("a width in another unit leaves the edges")
        << QByteArray("\\trowd\\trftsWidth2\\trwWidth5000\\cellx4000\\cellx8000\\pard\\intbl a\\cell b\\cell\\row")
        << QList<int>{4000, 4000} << QStringList{u"b 0 1 1"_qs};
}

void tst_ReaderStructure::tableGrid()
{
    QFETCH(QByteArray, rows);
    QFETCH(QList<int>, widths);
    QFETCH(QStringList, cells);
    const auto document = load("{\\rtf1 before\\par" + rows + "\\pard after\\par}");
    QTextTable* table = firstTable(*document);
    QVERIFY(table);
    QList<int> twips;
    for (const QTextLength& width : table->format().columnWidthConstraints())
        twips.append(qRound(width.rawValue() * 15));
    QCOMPARE(twips, widths);
    for (const QString& expected : std::as_const(cells)) {
        // Cells are written as text, row, column and span with spaces between, so the text itself
        // must be a single word.
        const QStringList parts = expected.split(u' ');
        const QTextTableCell cell = table->cellAt(parts[1].toInt(), parts[2].toInt());
        QVERIFY2(cell.isValid(), qPrintable(expected));
        QTextCursor text = cell.firstCursorPosition();
        text.setPosition(cell.lastPosition(), QTextCursor::KeepAnchor);
        // Looks for the text as a whole paragraph of the cell and not as the cell's only content,
        // since a cell may also hold the text of a zero-width neighbour.
        QVERIFY2(text.selectedText().split(QChar::ParagraphSeparator).contains(parts[0]),
                 qPrintable(expected + u": the cell holds "_qs + text.selectedText()));
        // cellAt() returns a merged cell for every column it covers, so finding the text is not
        // enough: this makes sure that the cell starts in the expected column.
        QCOMPARE(cell.column(), parts[2].toInt());
        QCOMPARE(cell.columnSpan(), parts[3].toInt());
    }
}

// A nested row's definition comes after its cells, in \nesttableprops, so the text is there before
// the row's shape is known. This test asks only that no piece of text is lost on either side of
// the inner table; nestedTableShape() checks the shape.
void tst_ReaderStructure::nestedTableKeepsText()
{
    const auto document = load(
        "{\\rtf1\\trowd\\cellx3000\\pard\\intbl outer"
        "\\pard\\intbl\\itap2 in1\\nestcell in2\\nestcell"
        "{\\*\\nesttableprops\\trowd\\cellx1000\\cellx2000\\nestrow}"
        "\\pard\\intbl tail\\cell\\row\\pard end\\par}");
    const QString text = rtf::shownText(*document);
    for (const char* part : {"outer", "in1", "in2", "tail", "end"})
        QVERIFY2(text.contains(QLatin1String(part)), part);
    QVERIFY(firstTable(*document));
}

void tst_ReaderStructure::nestedTableShape_data()
{
    QTest::addColumn<QByteArray>("rows"); // the content of the outer table's one cell
    QTest::addColumn<int>("expectedRows");
    QTest::addColumn<int>("expectedColumns");
    QTest::addColumn<QString>("lastCell");

    // Builds one inner row whose cells hold the text and their index, such as a0 and a1. The
    // definition names two edges whatever the number of cells, so a row of three has more cells
    // than edges. The \nonesttables group is meant for readers without nested tables, and its \par
    // must not add a paragraph.
    const auto row = [](int cells, const QByteArray& text) -> QByteArray {
        QByteArray bytes = "\\pard\\intbl\\itap2 ";
        for (int c = 0; c < cells; ++c)
            bytes += text + QByteArray::number(c) + "\\nestcell ";
        return bytes + "{\\*\\nesttableprops\\trowd\\cellx1000\\cellx2000\\nestrow}{\\nonesttables\\par}";
    };
    QTest::newRow("rows and columns as read ahead") << row(2, "a").repeated(3) << 3 << 2 << u"a1"_qs;
    // The table starts with two columns and must grow to three when the second row brings "b2",
    // without losing that cell.
    QTest::newRow("a later row wider than the first") << row(2, "a") + row(3, "b") << 2 << 3 << u"b2"_qs;
    // Each row in a group of its own: the look ahead ends with the group, the rows go on.
    const QByteArray grouped = '{' + row(2, "g") + '}';
    QTest::newRow("rows in groups of their own") << grouped.repeated(3) << 3 << 2 << u"g1"_qs;
    QTest::newRow("hundreds of rows in groups of their own") << grouped.repeated(300) << 300 << 2 << u"g1"_qs;
}

void tst_ReaderStructure::nestedTableShape()
{
    QFETCH(QByteArray, rows);
    QFETCH(int, expectedRows);
    QFETCH(int, expectedColumns);
    QFETCH(QString, lastCell);
    const auto document = load("{\\rtf1\\trowd\\cellx6000\\pard\\intbl outer\\par " + rows
                               + "\\pard\\intbl tail\\cell\\row\\pard end\\par}");
    QTextTable* outer = firstTable(*document);
    QVERIFY(outer);
    QCOMPARE(outer->rows(), 1);
    // A single child frame proves that the rows were gathered into one inner table, where a table
    // begun anew for each group would give several.
    QCOMPARE(outer->childFrames().size(), 1);
    auto* inner = qobject_cast<QTextTable*>(outer->childFrames().first());
    QVERIFY(inner);
    QCOMPARE(inner->rows(), expectedRows);
    QCOMPARE(inner->columns(), expectedColumns);
    // The bottom right cell is the last to be filled, so its text shows that neither rows nor
    // columns have slipped.
    const QTextTableCell last = inner->cellAt(expectedRows - 1, expectedColumns - 1);
    QTextCursor cursor = last.firstCursorPosition();
    cursor.setPosition(last.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    QCOMPARE(cursor.selectedText(), lastCell);
    // "tail" and "end" must be adjacent lines: no empty paragraph may be left between the end of
    // the outer table and the text after it.
    QVERIFY(rtf::shownText(*document).endsWith(u"tail\nend"_qs));
}

void tst_ReaderStructure::textAfterTable()
{
    // A table at the very end, and a row without \row, still give all their text.
    const auto document = load("{\\rtf1\\trowd\\cellx1000\\intbl x\\cell\\row\\intbl y\\cell}");
    QTextTable* table = firstTable(*document);
    QVERIFY(table);
    // The cell with "y" has no \trowd of its own either, and must still become a second row of the
    // same table.
    QCOMPARE(table->rows(), 2);
    QVERIFY(rtf::shownText(*document).contains(u'y'));
}

void tst_ReaderStructure::pictures_data()
{
    QTest::addColumn<QByteArray>("rtf");
    // True where the resource must be the red image itself, false where a placeholder has to stand
    // in for data that is not shown.
    QTest::addColumn<bool>("real");
    QTest::addColumn<QSizeF>("size");

    const QByteArray hex = pngHex(QSize(20, 10));
    QTest::newRow("png own size") << "{\\rtf1 a{\\pict\\pngblip " + hex + "}b}" << true
                                  << QSizeF(20, 10);
    // The goal size is in twips and wins over the image's own 20 by 10 pixels: 1500 / 15 is 100
    // and 750 / 15 is 50.
    QTest::newRow("png goal") << "{\\rtf1 {\\pict\\pngblip\\picwgoal1500\\pichgoal750 " + hex + "}}"
                              << true << QSizeF(100, 50);
    // The scales are percentages applied to the goal size, each to its own direction: 50% of 100
    // is 50 and 200% of 50 is 100.
    QTest::newRow("png goal scaled")
        << "{\\rtf1 {\\pict\\pngblip\\picwgoal1500\\pichgoal750\\picscalex50\\picscaley200 " + hex + "}}"
        << true << QSizeF(50, 100);
    QByteArray binary = QByteArray::fromHex(hex);
    // After \bin and its count, one space ends the control word and exactly that many raw bytes
    // follow. The count has to be right because the bytes may include braces and backslashes,
    // which must not be read as RTF.
    QTest::newRow("png as bin")
        << "{\\rtf1 {\\pict\\pngblip\\bin" + QByteArray::number(binary.size()) + " " + binary + "}}"
        << true << QSizeF(20, 10);
    QTest::newRow("metafile placeholder")
        << QByteArray("{\\rtf1 {\\pict\\wmetafile8\\picwgoal600\\pichgoal300 0100090000}}") << false
        << QSizeF(40, 20);
    // The last digits are not hex and the data breaks off early. The picture must still keep its
    // place at the goal size, 300 / 15 or 20 pixels each way.
    QTest::newRow("broken png placeholder")
        << QByteArray("{\\rtf1 {\\pict\\pngblip\\picwgoal300\\pichgoal300 89504e47zz}}") << false
        << QSizeF(20, 20);
}

void tst_ReaderStructure::pictures()
{
    QFETCH(QByteArray, rtf);
    QFETCH(bool, real);
    QFETCH(QSizeF, size);
    const auto document = load(rtf);
    const QTextImageFormat image = firstImage(*document);
    QVERIFY(image.isValid());
    QCOMPARE(QSizeF(image.width(), image.height()), size);
    const QImage resource = document->resource(QTextDocument::ImageResource, QUrl(image.name())).value<QImage>();
    QVERIFY(!resource.isNull());
    // Samples the middle of the second pixel row: red there means the real image, and a
    // placeholder must show another colour at that spot.
    QCOMPARE(resource.pixelColor(resource.width() / 2, 1) == QColor(Qt::red), real);
    // No hex digits leak into the text.
    QVERIFY(!rtf::shownText(*document).contains(u"0"_qs));
}

// The input has four \pict groups but only two pictures, each given twice: once in the newer form
// (\shpinst, \shppict) and once as a fallback for older readers (\shprslt, \nonshppict). An image
// counts as one object replacement character in the text, so two of them mean one from each pair.
void tst_ReaderStructure::shapePictureShownOnce()
{
    const QByteArray hex = pngHex(QSize(4, 4));
    const auto document = load(
        "{\\rtf1 {\\field{\\*\\fldinst SHAPE \\\\* MERGEFORMAT}{\\fldrslt"
        "{\\shp{\\*\\shpinst\\shpleft0{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn pib}{\\sv"
        "{\\pict\\pngblip " + hex + "}}}}{\\shprslt{\\pict\\pngblip " + hex + "}}}}}"
        "{\\*\\shppict{\\pict\\pngblip " + hex + "}}{\\nonshppict{\\pict\\wmetafile8 0100}}}");
    QCOMPARE(rtf::shownText(*document), QString(2, QChar::ObjectReplacementCharacter));
}

void tst_ReaderStructure::hyperlink()
{
    // The path's backslashes are escaped three times: the eight in this source are four in the
    // RTF, two once RTF's escapes are resolved, and one in the link after the field instruction's
    // own.
    const auto document = load(
        "{\\rtf1 see {\\field{\\*\\fldinst{HYPERLINK \"https://example.org/a b\"}}{\\fldrslt{\\ul link}}}"
        " and {\\field{\\*\\fldinst HYPERLINK \\\\l \"part2\"}{\\fldrslt here}}"
        " {\\field{\\*\\fldinst HYPERLINK \"C:\\\\\\\\local\\\\\\\\x.rtf\"}{\\fldrslt file}} done}");
    QCOMPARE(rtf::shownText(*document), u"see link and here file done"_qs);
    QTextCursor cursor(document.get());
    // charFormat() describes the character before the cursor, so the position must be one past the
    // start of the word; at the start itself it would give the format of the preceding text.
    cursor.setPosition(document->find(u"link"_qs).selectionStart() + 1);
    QVERIFY(cursor.charFormat().isAnchor());
    QCOMPARE(cursor.charFormat().anchorHref(), u"https://example.org/a b"_qs);
    cursor.setPosition(document->find(u"here"_qs).selectionStart() + 1);
    // The \l switch names a place within the document, which becomes a link starting with #.
    QCOMPARE(cursor.charFormat().anchorHref(), u"#part2"_qs);
    cursor.setPosition(document->find(u"file"_qs).selectionStart() + 1);
    QCOMPARE(cursor.charFormat().anchorHref(), u"C:\\local\\x.rtf"_qs);
    cursor.setPosition(document->find(u"done"_qs).selectionStart() + 1);
    QVERIFY(!cursor.charFormat().isAnchor());
}

void tst_ReaderStructure::title()
{
    const auto document = load(
        "{\\rtf1\\ansi\\ansicpg1251{\\info{\\title \\'cf\\'eb\\'e0\\'ed \\u8364?}{\\author someone}}body}");
    QCOMPARE(document->metaInformation(QTextDocument::DocumentTitle), u"\u041F\u043B\u0430\u043D \u20AC"_qs);
    QCOMPARE(rtf::shownText(*document), u"body"_qs);
    // Reading into a document already in use must clear the old title, even when the new file has
    // none.
    rtf::read("{\\rtf1 no title}", *document);
    QCOMPARE(document->metaInformation(QTextDocument::DocumentTitle), QString());
}

void tst_ReaderStructure::paragraphProperties()
{
    // Each \pard starts from default properties, which is why "b" has no left margin. A tab's
    // kind, such as \tqr, applies to the next \tx only, so the plain \tx720 is a left tab.
    const auto document = load(
        "{\\rtf1\\li1440\\ri720\\fi-360\\sb240\\sa120\\sl360\\slmult1"
        "\\tx720\\tqr\\tx2880\\tqc\\tx4320\\tqdec\\tx5760\\pagebb a\\par"
        "\\pard\\sl-300\\slmult0 b\\par\\pard\\sl300 c\\par\\pard d\\page e\\par}");
    const QTextBlockFormat a = blockWith(*document, u"a"_qs).blockFormat();
    QCOMPARE(a.leftMargin(), 96.0);
    QCOMPARE(a.rightMargin(), 48.0);
    QCOMPARE(a.textIndent(), -24.0);
    QCOMPARE(a.topMargin(), 16.0);
    QCOMPARE(a.bottomMargin(), 8.0);
    QCOMPARE(a.lineHeightType(), int(QTextBlockFormat::ProportionalHeight));
    // With \slmult1, \sl counts in 240ths of a line: 360 / 240 is 150 percent.
    QCOMPARE(a.lineHeight(), 150.0);
    QCOMPARE(a.pageBreakPolicy(), QTextFormat::PageBreak_AlwaysBefore);
    const QList<QTextOption::Tab> tabs = a.tabPositions();
    QCOMPARE(tabs.size(), 4);
    QCOMPARE(tabs.at(0).position, 48.0);
    QCOMPARE(tabs.at(0).type, QTextOption::LeftTab);
    QCOMPARE(tabs.at(1).type, QTextOption::RightTab);
    QCOMPARE(tabs.at(2).type, QTextOption::CenterTab);
    QCOMPARE(tabs.at(3).type, QTextOption::DelimiterTab);
    const QTextBlockFormat b = blockWith(*document, u"b"_qs).blockFormat();
    QCOMPARE(b.lineHeightType(), int(QTextBlockFormat::FixedHeight));
    // Without \slmult1 the spacing is in twips and its sign sets the kind: -300 is exactly 20
    // pixels, while the 300 of "c" is a minimum.
    QCOMPARE(b.lineHeight(), 20.0);
    QCOMPARE(b.leftMargin(), 0.0);
    QCOMPARE(blockWith(*document, u"c"_qs).blockFormat().lineHeightType(),
             int(QTextBlockFormat::MinimumHeight));
    QCOMPARE(blockWith(*document, u"d"_qs).blockFormat().pageBreakPolicy(), QTextFormat::PageBreak_Auto);
    // \page in the middle of a paragraph splits it: "d" stays as it was, and the break is carried
    // by the new block with "e".
    QCOMPARE(blockWith(*document, u"e"_qs).blockFormat().pageBreakPolicy(),
             QTextFormat::PageBreak_AlwaysBefore);
}

void tst_ReaderStructure::characterProperties_data()
{
    QTest::addColumn<QByteArray>("word");
    QTest::addColumn<int>("property");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("strike") << QByteArray("\\strike") << int(QTextFormat::FontStrikeOut) << QVariant(true);
    QTest::newRow("super") << QByteArray("\\super") << int(QTextFormat::TextVerticalAlignment)
                           << QVariant(int(QTextCharFormat::AlignSuperScript));
    QTest::newRow("sub") << QByteArray("\\sub") << int(QTextFormat::TextVerticalAlignment)
                         << QVariant(int(QTextCharFormat::AlignSubScript));
    // The empty QVariant asks that the property be absent after \nosupersub, not merely set to
    // normal alignment.
    QTest::newRow("nosupersub") << QByteArray("\\super\\nosupersub")
                                << int(QTextFormat::TextVerticalAlignment) << QVariant();
    QTest::newRow("caps") << QByteArray("\\caps") << int(QTextFormat::FontCapitalization)
                          << QVariant(int(QFont::AllUppercase));
    QTest::newRow("dotted underline") << QByteArray("\\uld") << int(QTextFormat::TextUnderlineStyle)
                                      << QVariant(int(QTextCharFormat::DotLine));
    QTest::newRow("wave underline") << QByteArray("\\ulwave") << int(QTextFormat::TextUnderlineStyle)
                                    << QVariant(int(QTextCharFormat::WaveUnderline));
    // Three different control words must give the same background brush. Their 1 is an index into
    // the colour table in characterProperties(), where entry 0 is the empty one before the first
    // semicolon.
    const QVariant yellow = QVariant(QBrush(QColor(255, 255, 0)));
    QTest::newRow("highlight") << QByteArray("\\highlight1") << int(QTextFormat::BackgroundBrush) << yellow;
    QTest::newRow("cb") << QByteArray("\\cb1") << int(QTextFormat::BackgroundBrush) << yellow;
    QTest::newRow("chcbpat") << QByteArray("\\chcbpat1") << int(QTextFormat::BackgroundBrush) << yellow;
}

void tst_ReaderStructure::characterProperties()
{
    QFETCH(QByteArray, word);
    QFETCH(int, property);
    QFETCH(QVariant, expected);
    const auto document = load("{\\rtf1{\\colortbl;\\red255\\green255\\blue0;}a{" + word + " x}b}");
    QTextCursor cursor(document.get());
    // The text is "axb": position 2 gives the format of "x" and position 3 that of "b", which must
    // have lost the property because the group has closed.
    cursor.setPosition(2);
    QCOMPARE(cursor.charFormat().property(property), expected);
    cursor.setPosition(3);
    QVERIFY(!cursor.charFormat().hasProperty(property));
}

void tst_ReaderStructure::codePages_data()
{
    QTest::addColumn<QString>("name");
    // Each name stands for a pair of files, the RTF and its expected text, so a new entry needs
    // both fixtures.
    for (const char* name : {"cp1250", "cp1251", "cp1251-charset", "cp1253", "cp1254", "cp1255",
                             "cp1256", "cp1257", "cp1258", "cp874", "shift-jis", "gbk", "cp949",
                             "big5", "mac", "pc", "pca"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void tst_ReaderStructure::codePages()
{
    QFETCH(QString, name);
    const QString base = QFINDTESTDATA("fixtures/reader") + u'/' + name;
    QFile rtfFile(base + u".rtf"_qs);
    QFile textFile(base + u".txt"_qs);
    QVERIFY(rtfFile.open(QIODevice::ReadOnly));
    QVERIFY(textFile.open(QIODevice::ReadOnly));
    const auto document = load(rtfFile.readAll());
    // The text file is UTF-8 and is compared in full, so a line break at its end counts as well.
    // It must use plain line feeds, the separator that shownText() puts between paragraphs.
    QCOMPARE(rtf::shownText(*document), QString::fromUtf8(textFile.readAll()));
}

void tst_ReaderStructure::symbolFont()
{
    // Text in the Symbol font means the Greek letters and signs that font shows, whatever
    // font the reader has: it is read as those characters, in its own font family.
    const auto document = load("{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1\\ftech\\fcharset2 Symbol;}}"
                               "a {\\f1 a\\'62\\'b3\\'f2p\\u-3999?} \\'62\\u-3999?}");
    QCOMPARE(rtf::shownText(*document), u"a \u03B1\u03B2\u2265\u222B\u03C0\u03B1 b\uF061"_qs);
}

// Runs with a QCoreApplication only, so no display is needed; tests added here should stay with
// content and formats and not depend on laid-out positions.
QTEST_GUILESS_MAIN(tst_ReaderStructure)
#include "tst_reader_structure.moc"
