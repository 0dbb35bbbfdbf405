// The structure real documents carry, one construct a row: what the reader shows, given as
// facts about the document, and the round trip (read, write, read again: the same facts
// and the same dump).
#include "rtf/Codec.h"
#include "rtf/FormatProperties.h"
#include "rtf/ListNumbering.h"
#include "rtf/ParagraphBorders.h"
#include "rtf/WriterDump.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

using namespace quillstow;

namespace {

// The document group is left open here, so whoever appends a body must also close it with a brace.
// The colour table starts with an empty entry 0, which makes 1 red, 2 blue and 3 the grey #dddddd.
// The rows refer to colours by these numbers, as in \brdrcf1 or \clcbpat3.
const QByteArray kHeader =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}}"
    "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;\\red221\\green221\\blue221;}";

// Each call reads into a document of its own, so nothing from the first read can carry over into
// the second when a round trip is compared. QTextDocument cannot be copied or moved, hence the
// pointer.
std::unique_ptr<QTextDocument> load(const QByteArray& rtf)
{
    auto document = std::make_unique<QTextDocument>();
    rtf::read(rtf, *document);
    return document;
}

// Selects from the cell's first position to its last. A selection marks paragraph ends with
// U+2029, shown here as a bar: a cell of two paragraphs reads "first|second".
QString cellText(const QTextTableCell& cell)
{
    QTextCursor cursor = cell.firstCursorPosition();
    cursor.setPosition(cell.lastPosition(), QTextCursor::KeepAnchor);
    return cursor.selectedText().replace(u'\u2029', u'|');
}

// A style without a name here shows as its number, so it still appears in a failure message and
// cannot pass for one of the named ones.
QString borderStyleName(int style)
{
    switch (style) {
    case QTextFrameFormat::BorderStyle_Solid: return u"solid"_qs;
    case QTextFrameFormat::BorderStyle_Double: return u"double"_qs;
    case QTextFrameFormat::BorderStyle_Dotted: return u"dotted"_qs;
    case QTextFrameFormat::BorderStyle_Dashed: return u"dashed"_qs;
    default: return QString::number(style);
    }
}

// Declared ahead because describeFrame calls it before its definition.
void describeTable(const QTextTable* table, const QString& prefix, QStringList& facts);

// Looks at direct children alone. Tables inside cells are reached by describeTable, which knows
// the cell they stand in and can put it in the prefix.
void describeFrame(const QTextFrame* frame, const QString& prefix, QStringList& facts)
{
    for (QTextFrame* child : frame->childFrames()) {
        if (const auto* table = qobject_cast<const QTextTable*>(child))
            describeTable(table, prefix, facts);
    }
}

// Facts about a table as a reader sees it: its size, each cell's span and text, shading,
// alignment and borders (a side without one of its own shows the table's).
void describeTable(const QTextTable* table, const QString& prefix, QStringList& facts)
{
    const QTextTableFormat format = table->format();
    // Rows come first, then columns: "table 2x3" has two rows of three.
    facts << u"%1table %2x%3"_qs.arg(prefix).arg(table->rows()).arg(table->columns());
    QStringList widths;
    // Qt holds lengths in pixels and the rows give twips; at 96 pixels an inch one pixel is 15
    // twips. An edge at 2000 twips is 133.33 pixels, and rounding after the multiplication brings
    // back 2000.
    for (const QTextLength& width : format.columnWidthConstraints())
        widths << QString::number(qRound(width.rawValue() * 15));
    facts << prefix + u"widths "_qs + widths.join(u',');
    if (format.alignment() & Qt::AlignHCenter)
        facts << prefix + u"table centred"_qs;
    if (format.alignment() & Qt::AlignRight)
        facts << prefix + u"table right"_qs;
    facts << u"%1padding %2"_qs.arg(prefix).arg(qRound(format.cellPadding() * 15));
    facts << u"%1left %2"_qs.arg(prefix).arg(qRound(format.leftMargin() * 15));
    for (int r = 0; r < table->rows(); ++r) {
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            // cellAt gives the same merged cell for every grid place it covers. Going on only at
            // its top left corner reports it once: a cell of 1x2 at 0,0 is met again at 0,1 and
            // passed over there.
            if (cell.row() != r || cell.column() != c)
                continue;
            const QString at = u"%1cell %2,%3"_qs.arg(prefix).arg(r).arg(c);
            // The text is filled in last, so a "%1" inside a cell would not be taken for a place
            // marker.
            facts << u"%1 %2x%3 \"%4\""_qs.arg(at).arg(cell.rowSpan()).arg(cell.columnSpan()).arg(cellText(cell));
            const QTextTableCellFormat cf = cell.format().toTableCellFormat();
            // An unset brush still answers with a colour, black, so the property has to be asked
            // for first or every plain cell would seem to have a black background.
            if (cf.hasProperty(QTextFormat::BackgroundBrush))
                facts << at + u" background "_qs + cf.background().color().name();
            if (cf.verticalAlignment() == QTextCharFormat::AlignMiddle)
                facts << at + u" middle"_qs;
            if (cf.verticalAlignment() == QTextCharFormat::AlignBottom)
                facts << at + u" bottom"_qs;
            // Ties each side's name to the three properties that describe it, so that one loop can
            // treat the four sides alike.
            const struct {
                const char16_t* name;
                QTextFormat::Property width, style, brush;
            } sides[] = {
                {u"top", QTextFormat::TableCellTopBorder, QTextFormat::TableCellTopBorderStyle, QTextFormat::TableCellTopBorderBrush},
                {u"left", QTextFormat::TableCellLeftBorder, QTextFormat::TableCellLeftBorderStyle, QTextFormat::TableCellLeftBorderBrush},
                {u"bottom", QTextFormat::TableCellBottomBorder, QTextFormat::TableCellBottomBorderStyle, QTextFormat::TableCellBottomBorderBrush},
                {u"right", QTextFormat::TableCellRightBorder, QTextFormat::TableCellRightBorderStyle, QTextFormat::TableCellRightBorderBrush},
            };
            for (const auto& side : sides) {
                qreal width = format.border();
                int style = format.borderStyle();
                QColor color = format.borderBrush().color();
                // The width decides whether the side is the cell's own. If it is, style and colour
                // come from the cell too and are not mixed with the table's; a width with no style
                // then reads as style 0, which is BorderStyle_None, and gives no fact.
                if (cf.hasProperty(side.width)) {
                    width = cf.doubleProperty(side.width);
                    style = cf.intProperty(side.style);
                    color = cf.brushProperty(side.brush).color();
                }
                // A side that would not show gives no fact at all, which is what the "!" facts
                // about borders rely on.
                if (width > 0 && style != QTextFrameFormat::BorderStyle_None) {
                    facts << u"%1 border %2 %3 %4 %5"_qs.arg(at, QString::fromUtf16(side.name), borderStyleName(style))
                                 .arg(qRound(width * 15)).arg(color.name());
                }
            }
            // Walking a cell yields paragraphs and frames in turn. currentFrame is null at a
            // paragraph, and the cast then gives null as well. The prefix grows with each level,
            // as in "cell 0,0 > cell 0,1 1x1", so facts of inner and outer tables cannot be
            // confused.
            for (auto it = cell.begin(); it != cell.end(); ++it) {
                if (const auto* inner = qobject_cast<const QTextTable*>(it.currentFrame()))
                    describeTable(inner, at + u" > "_qs, facts);
            }
        }
    }
}

// Facts about paragraphs and runs: direction, shading, page breaks, tab stops, underlines
// and links, each named by its text.
void describeBlocks(const QTextDocument& document, QStringList& facts)
{
    // Made from the whole document before the walk, since a marker depends on the paragraphs
    // before it.
    const rtf::ListNumbering numbering(document);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // The text is the paragraph's only name in the facts, so paragraphs that a row wants to
        // tell apart need different texts.
        const QString at = u'"' + block.text() + u'"';
        const QTextBlockFormat format = block.blockFormat();
        // The direction the layout gives the paragraph, told or found from its text.
        if (block.textDirection() == Qt::RightToLeft)
            facts << at + u" right to left"_qs;
        // Where the text stands on the page, whichever the direction.
        const Qt::Alignment alignment = format.alignment();
        // In a right-to-left paragraph Qt swaps left and right unless AlignAbsolute is set.
        // Without this step the same place on the page would give different facts, depending on
        // which way the alignment is stored.
        const bool mirrored = format.layoutDirection() == Qt::RightToLeft && !(alignment & Qt::AlignAbsolute);
        const bool right = (alignment & Qt::AlignRight) || (alignment & Qt::AlignTrailing);
        // Left means that no other horizontal alignment is set, so a paragraph with no alignment
        // counts too. In a mirrored paragraph that is the right edge, which is why the test below
        // picks one or the other.
        const bool left = !(alignment & (Qt::AlignRight | Qt::AlignTrailing | Qt::AlignHCenter | Qt::AlignJustify));
        if (mirrored ? left : right)
            facts << at + u" flush right"_qs;
        if (format.hasProperty(QTextFormat::BackgroundBrush))
            facts << at + u" shading "_qs + format.background().color().name();
        if (format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
            facts << at + u" new page"_qs;
        // The order must match that of the array paragraphBorders returns, because the two are
        // paired by index. Its widths are printed without the factor 15 used for Qt's lengths:
        // \brdrw30 gives 30 as it stands.
        static const char16_t* const kSides[] = {u"top", u"left", u"bottom", u"right"};
        const rtf::ParagraphBorders borders = rtf::paragraphBorders(format);
        for (std::size_t side = 0; side < borders.size(); ++side) {
            if (borders[side].isPresent())
                facts << u"%1 border %2 %3 %4 %5"_qs.arg(at, QString::fromUtf16(kSides[side]), borderStyleName(borders[side].style))
                             .arg(borders[side].width).arg(borders[side].color.name());
        }
        // Qt numbers its bullet styles downwards, disc -1, circle -2 and square -3, so the range
        // runs from ListSquare up to ListDisc and a square shows as "bullet 3". For numbers, the
        // text comes from ListNumbering when the list is one it numbers, and from Qt's own
        // itemText otherwise.
        if (const QTextList* list = block.textList()) {
            const int style = rtf::listNumberStyle(list->format());
            const bool bullet = style >= QTextListFormat::ListSquare && style <= QTextListFormat::ListDisc;
            const QString number = rtf::isNumberedByUs(list->format()) ? numbering.markerText(block) : list->itemText(block);
            facts << at + u" marker "_qs + (bullet ? u"bullet %1"_qs.arg(-style) : number);
        }
        // Tells the position of a stop but not its alignment or leader; a row that cares about
        // those looks for the words in the saved file.
        for (const QTextOption::Tab& tab : format.tabPositions())
            facts << u"%1 tab %2"_qs.arg(at).arg(qRound(tab.position * 15));
        // A fragment is a stretch of text in one format, so its name includes spaces at its ends:
        // the text after a closed underline group is " once", not "once".
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat chr = it.fragment().charFormat();
            const QString run = u'"' + it.fragment().text() + u'"';
            if (chr.underlineStyle() != QTextCharFormat::NoUnderline)
                facts << run + u" underlined"_qs;
            if (chr.isAnchor())
                facts << run + u" link "_qs + chr.anchorHref();
            // Worded just like the fact for a paragraph's direction. A "!" fact with this wording
            // therefore rules out both the paragraph and a run of the same text.
            if (chr.boolProperty(rtf::kRightToLeftRun))
                facts << run + u" right to left"_qs;
            if (chr.isImageFormat())
                facts << u"image %1x%2"_qs.arg(qRound(chr.toImageFormat().width())).arg(qRound(chr.toImageFormat().height()));
        }
    }
}

// The order of the facts does not matter, since missing looks them up one by one. In the text
// fact, line breaks, paragraph ends and cell boundaries come out of toPlainText as newlines and so
// show as bars, as in "outer|in1|in2".
QStringList describe(const QTextDocument& document)
{
    QStringList facts;
    describeFrame(document.rootFrame(), QString(), facts);
    describeBlocks(document, facts);
    // Kept groups' anchors (U+FFFC) show nothing and take no room.
    facts << u"text \""_qs + document.toPlainText().replace(u'\n', u'|').remove(QChar::ObjectReplacementCharacter) + u'"';
    return facts;
}

// Gives an empty string when every expectation holds. Facts are compared whole, never in part, so
// a "!" fact has to be spelled exactly as the describe functions would write it; with any other
// spelling it would hold without testing anything.
QString missing(const QStringList& expected, const QStringList& facts)
{
    QStringList absent;
    for (const QString& fact : expected) {
        if (fact.startsWith(u'!') ? facts.contains(fact.mid(1)) : !facts.contains(fact))
            absent << fact;
    }
    if (absent.isEmpty())
        return {};
    // Lists every fact found, so that a failing row shows what the document holds instead.
    return u"not as expected: "_qs + absent.join(u"; "_qs) + u"\nfacts: "_qs + facts.join(u"; "_qs);
}

} // namespace

class tst_Structure final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs the function ending in _data first and then calls its partner once for each
    // row. The pairs are matched by name, so they must be renamed together.
    void tables_data();
    void tables();
    void text_data();
    void text();
    void bordersAreDrawnAsGiven();
};

// These bodies leave out the header and the last brace, which tables() adds around them.
void tst_Structure::tables_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("expected"); // facts; "!fact" must not hold

    // The two rows share a grid made of all their edges, 2000 and 4000. The first row has only the
    // edge at 4000, so its cell spans both columns.
    QTest::newRow("merge by cell edges")
        << QByteArray("\\trowd\\cellx4000\\pard\\intbl wide\\cell\\row"
                      "\\trowd\\cellx2000\\cellx4000\\pard\\intbl a\\cell b\\cell\\row\\pard after\\par")
        << QStringList{u"table 2x2"_qs, u"cell 0,0 1x2 \"wide\""_qs, u"cell 1,0 1x1 \"a\""_qs,
                       u"cell 1,1 1x1 \"b\""_qs, u"widths 2000,2000"_qs};
    // A covered cell still has its own \cell in the text. The second \cell here closes the empty
    // covered one, which is why "c" lands in column 2 and not in column 1.
    QTest::newRow("horizontal merge flags")
        << QByteArray("\\trowd\\clmgf\\cellx2000\\clmrg\\cellx4000\\cellx6000\\pard\\intbl ab\\cell\\cell c\\cell\\row"
                      "\\trowd\\cellx2000\\cellx4000\\cellx6000\\pard\\intbl d\\cell e\\cell f\\cell\\row\\pard after\\par")
        << QStringList{u"table 2x3"_qs, u"cell 0,0 1x2 \"ab\""_qs, u"cell 0,2 1x1 \"c\""_qs,
                       u"cell 1,1 1x1 \"e\""_qs};
    // The covered cell in the second row is present but empty, and "tall" takes it in. The third
    // row has no merge flag, so the span ends at two rows.
    QTest::newRow("vertical merge")
        << QByteArray("\\trowd\\clvmgf\\cellx2000\\cellx4000\\pard\\intbl tall\\cell a\\cell\\row"
                      "\\trowd\\clvmrg\\cellx2000\\cellx4000\\pard\\intbl\\cell b\\cell\\row"
                      "\\trowd\\cellx2000\\cellx4000\\pard\\intbl c\\cell d\\cell\\row\\pard after\\par")
        << QStringList{u"table 3x2"_qs, u"cell 0,0 2x1 \"tall\""_qs, u"cell 1,1 1x1 \"b\""_qs,
                       u"cell 2,0 1x1 \"c\""_qs};
    QTest::newRow("merged cell keeps its paragraph format")
        << QByteArray("\\trowd\\clmgf\\cellx2000\\clmrg\\cellx4000\\pard\\intbl\\qc centred\\cell\\pard\\intbl\\cell\\row"
                      "\\pard after\\par")
        << QStringList{u"cell 0,0 1x2 \"centred\""_qs};
    QTest::newRow("no borders when none")
        << QByteArray("\\trowd\\cellx2000\\cellx4000\\pard\\intbl a\\cell b\\cell\\row\\pard after\\par")
        << QStringList{u"table 1x2"_qs, u"!cell 0,0 border top solid 15 #000000"_qs,
                       u"!cell 0,1 border left solid 15 #000000"_qs};
    // The border words apply to the side named just before them, and the whole set to the next
    // \cellx. A border without \brdrcf is black, and sides not named must stay without one.
    QTest::newRow("cell borders as given")
        << QByteArray("\\trowd\\clbrdrt\\brdrs\\brdrw30\\brdrcf1\\clbrdrb\\brdrdb\\brdrw15\\cellx2000"
                      "\\clbrdrl\\brdrdot\\brdrw10\\cellx4000\\pard\\intbl a\\cell b\\cell\\row\\pard after\\par")
        << QStringList{u"cell 0,0 border top solid 30 #ff0000"_qs, u"cell 0,0 border bottom double 15 #000000"_qs,
                       u"!cell 0,0 border left solid 15 #000000"_qs, u"cell 0,1 border left dotted 10 #000000"_qs,
                       u"!cell 0,1 border top solid 15 #000000"_qs};
    // \trbrdrv is the line between columns and supplies the right side of cell 0,0, while \trbrdrr
    // is the outer edge and supplies that of cell 0,1.
    QTest::newRow("row borders")
        << QByteArray("\\trowd\\trbrdrt\\brdrs\\brdrw10\\trbrdrb\\brdrs\\brdrw10\\trbrdrl\\brdrs\\brdrw10"
                      "\\trbrdrr\\brdrs\\brdrw10\\trbrdrv\\brdrs\\brdrw10\\cellx2000\\cellx4000"
                      "\\pard\\intbl a\\cell b\\cell\\row\\pard after\\par")
        << QStringList{u"cell 0,0 border top solid 10 #000000"_qs, u"cell 0,0 border left solid 10 #000000"_qs,
                       u"cell 0,0 border right solid 10 #000000"_qs, u"cell 0,1 border right solid 10 #000000"_qs};
    QTest::newRow("shading and vertical alignment")
        << QByteArray("\\trowd\\clcbpat3\\clvertalc\\cellx2000\\clvertalb\\clcbpat2\\cellx4000"
                      "\\pard\\intbl a\\cell b\\cell\\row\\pard after\\par")
        << QStringList{u"cell 0,0 background #dddddd"_qs, u"cell 0,0 middle"_qs,
                       u"cell 0,1 background #0000ff"_qs, u"cell 0,1 bottom"_qs};
    // \cellx counts from the same origin as \trleft, so the first column is 2720 - 720 = 2000
    // wide.
    QTest::newRow("table alignment, gap and left edge")
        << QByteArray("\\trowd\\trqc\\trgaph108\\trleft720\\cellx2720\\pard\\intbl a\\cell\\row\\pard after\\par")
        << QStringList{u"table centred"_qs, u"padding 108"_qs, u"left 720"_qs, u"widths 2000"_qs};
    QTest::newRow("right-aligned table")
        << QByteArray("\\trowd\\trqr\\cellx2000\\pard\\intbl a\\cell\\row\\pard after\\par")
        << QStringList{u"table right"_qs};
    // Edges are running positions and widths the steps between them: 1000 and 3000 give 1000 and
    // 2000. \pard resets the paragraph but not the row definition, so the second row can use it
    // again.
    QTest::newRow("row without a definition repeats the one before")
        << QByteArray("\\trowd\\cellx1000\\cellx3000\\pard\\intbl a\\cell b\\cell\\row"
                      "\\pard\\intbl c\\cell d\\cell\\row\\pard after\\par")
        << QStringList{u"table 2x2"_qs, u"widths 1000,2000"_qs, u"cell 1,1 1x1 \"d\""_qs};
    // The cells are read before their edges are known, so the row can be laid out only when \row
    // arrives.
    QTest::newRow("definition after the cells")
        << QByteArray("\\pard\\intbl a\\cell b\\cell\\trowd\\cellx1000\\cellx3000\\row\\pard after\\par")
        << QStringList{u"table 1x2"_qs, u"widths 1000,2000"_qs, u"cell 0,1 1x1 \"b\""_qs};
    // The second cell has no edge of its own, yet its text must not be lost. The row sets no
    // expectation for the widths.
    QTest::newRow("more cells than edges")
        << QByteArray("\\trowd\\cellx1000\\pard\\intbl a\\cell b\\cell\\row\\pard after\\par")
        << QStringList{u"table 1x2"_qs, u"cell 0,1 1x1 \"b\""_qs};
    // Joined by mistake, the two would make one table of two rows. The differing sizes, 1x1 and
    // 1x2, show that they stay apart.
    QTest::newRow("two tables apart")
        << QByteArray("\\trowd\\cellx1000\\pard\\intbl a\\cell\\row\\pard between\\par"
                      "\\trowd\\cellx1000\\cellx2000\\pard\\intbl b\\cell c\\cell\\row\\pard after\\par")
        << QStringList{u"table 1x1"_qs, u"table 1x2"_qs, u"cell 0,1 1x1 \"c\""_qs};
}

void tst_Structure::tables()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, expected);
    // The first check tells a reader's mistake from a writer's: the facts must hold here before
    // anything is written, and only then again for the saved copy.
    const auto document = load(kHeader + body + '}');
    const QString read = missing(expected, describe(*document));
    QVERIFY2(read.isEmpty(), qPrintable(read));

    const QByteArray written = rtf::write(*document);
    const auto again = load(written);
    const QString back = missing(expected, describe(*again));
    QVERIFY2(back.isEmpty(), qPrintable(back + u"\n"_qs + QString::fromLatin1(written)));
    // Compares what the expected facts leave unmentioned, so a row need list only the facts it is
    // about.
    QCOMPARE(rtf::dump(*again), rtf::dump(*document));
}

void tst_Structure::text_data()
{
    QTest::addColumn<QByteArray>("rtf"); // a whole file: some rows need their own header
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QByteArray>("written"); // a word the saved file must hold, to say what Qt cannot show

    // Byte 93 is a curly quote in the Western code page but the first half of a two-byte character
    // in these four. The font's \fcharset0 must win over \ansicpg, or the quote would swallow the
    // letter after it.
    const QByteArray cjk = "{\\rtf1\\ansi\\ansicpg%1\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}}";
    for (const char* page : {"932", "936", "949", "950"}) {
        QTest::addRow("fcharset0 in a %s document", page)
            << QByteArray(cjk).replace("%1", page) + "\\'93yes\\'94 caf\\'e9}"
            << QStringList{u"text \"\u201cyes\u201d caf\u00e9\""_qs} << QByteArray();
    }
    // The bytes of one character arrive as separate escapes and have to be gathered before
    // decoding: e2 80 9c together make one opening quote.
    QTest::newRow("UTF-8 code page")
        << QByteArray("{\\rtf1\\ansi\\ansicpg65001\\deff0{\\fonttbl{\\f0 Arial;}}\\'e2\\'80\\'9cr\\'c3\\'a9sum\\'c3\\'a9\\'e2\\'80\\'9d}")
        << QStringList{u"text \"\u201cr\u00e9sum\u00e9\u201d\""_qs} << QByteArray();
    QTest::newRow("Mac Japanese code page")
        << QByteArray("{\\rtf1\\mac\\ansicpg10001\\deff0{\\fonttbl{\\f0 Osaka;}}\\'93\\'fa\\'96\\'7b}")
        << QStringList{u"text \"\u65e5\u672c\""_qs} << QByteArray();
    // No \f word comes before the text, so the charset has to be found through \deff0.
    QTest::newRow("Mac charset")
        << QByteArray("{\\rtf1\\mac\\deff0{\\fonttbl{\\f0\\fcharset89 Mac Cyrillic;}}\\'8f\\'f0\\'e8}")
        << QStringList{u"text \"\u041f\u0440\u0438\""_qs} << QByteArray();
    // The mark must be passed over for the opening brace to be found. Of the two spaces after \b0
    // the first ends the word and the second is text.
    QTest::newRow("UTF-8 byte-order mark")
        << QByteArray("\xEF\xBB\xBF{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\b bold\\b0  text}")
        << QStringList{u"text \"bold text\""_qs} << QByteArray();
    // A symbol font's bytes have no letters to map to, so they go to the private range at U+F000:
    // fc becomes U+F0FC. The Symbol font in the next row is the exception, where "a" is read as
    // alpha.
    QTest::newRow("Wingdings keeps its own characters")
        << QByteArray("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1\\fnil\\fcharset2 Wingdings;}}a{\\f1 \\'fc}b}")
        << QStringList{u"text \"a\uf0fcb\""_qs} << QByteArray();
    QTest::newRow("Symbol font still reads as Greek")
        << QByteArray("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1\\ftech\\fcharset2 Symbol;}}{\\f1 a}}")
        << QStringList{u"text \"\u03b1\""_qs} << QByteArray();
    QTest::newRow("Unicode in a font name")
        << QByteArray("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil \\u23435?\\u20307?;}}\\f0 x}")
        << QStringList{u"text \"x\""_qs} << QByteArray("\\u23435");
    QTest::newRow("upr takes the Unicode form")
        << QByteArray(kHeader + "{\\upr{ansi ?}{\\*\\ud{\\u1071?}}} end}")
        << QStringList{u"text \"\u042f end\""_qs} << QByteArray();
    // The first byte 83 waits for its second, which is the brace itself, 7B, written with a
    // backslash. In the expected text the escape takes four digits, so the final "a" is a letter
    // of its own.
    QTest::newRow("escaped trail byte")
        << QByteArray("{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fcharset128 MS Mincho;}}\\f0 \\'83\\{a}")
        << QStringList{u"text \"\u30dca\""_qs} << QByteArray();
    // The half character 82 has to survive \cf1 until a0 completes it.
    QTest::newRow("formatting word between a character's two bytes")
        << QByteArray("{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fcharset128 MS Mincho;}}{\\colortbl;\\red192\\green0\\blue0;}"
                      "\\f0 \\'91\\'4f\\'82\\cf1\\'a0\\'8c\\'e3}")
        << QStringList{u"text \"\u524d\u3042\u5f8c\""_qs} << QByteArray();
    // The star lacks its backslash and so counts as text, while \generator still opens a
    // destination whose content is not shown.
    QTest::newRow("text before a destination word")
        << QByteArray(kHeader + "{*\\generator Tool 1.0;}Report}") << QStringList{u"text \"*Report\""_qs}
        << QByteArray("{\\generator Tool 1.0;}");
    // The \pard and \sa0 inside the box must not reach the paragraph around it, which keeps its
    // tab stop and spacing after the box closes.
    QTest::newRow("text box in a paragraph")
        << QByteArray(kHeader + "\\pard\\sa160\\tx1000 Before {\\shp{\\*\\shpinst{\\sp{\\sn shapeType}{\\sv 202}}"
                                "{\\shptxt \\pard\\sa0 Inside.\\par}}} after.\\par\\pard Next.\\par}")
        << QStringList{u"\"Before Inside.\u2028\ufffc after.\" tab 1000"_qs} << QByteArray("\\sa160\\tx1000");
    QTest::newRow("row kept on one page, its cells' text in paragraphs")
        << QByteArray(kHeader + "\\trowd\\trgaph120\\cellx2880\\cellx5760\\trkeep\\pard\\intbl A\\par\\cell B\\cell\\row}")
        << QStringList{u"table 1x2"_qs} << QByteArray("\\trkeep");
    QTest::newRow("text after the closing brace")
        << QByteArray(kHeader + "kept}\r\nstray bytes") << QStringList{u"text \"kept\""_qs} << QByteArray();
    // In the field code a backslash is itself escaped, so "\\\\l" in this source is \\l in the
    // file and the switch \l to the reader.
    QTest::newRow("link to a bookmark")
        << QByteArray(kHeader + "{\\field{\\*\\fldinst HYPERLINK \"\" \\\\l \"part2\"}{\\fldrslt go}}}")
        << QStringList{u"\"go\" link #part2"_qs} << QByteArray();
    QTest::newRow("link with address and place")
        << QByteArray(kHeader + "{\\field{\\*\\fldinst HYPERLINK \"https://example.org/\" \\\\l \"top\" \\\\o \"tip\"}{\\fldrslt go}}}")
        << QStringList{u"\"go\" link https://example.org/#top"_qs} << QByteArray();
    // The flush right fact holds whichever way the reader stores the alignment, because
    // describeBlocks works out the place on the page.
    QTest::newRow("right-to-left paragraph")
        << QByteArray(kHeader + "\\pard\\rtlpar\\qr \\u1513?\\u1500?\\u1493?\\u1501?\\par\\pard\\ltrpar left\\par}")
        << QStringList{u"\"\u05e9\u05dc\u05d5\u05dd\" right to left"_qs, u"!\"left\" right to left"_qs,
                       u"\"\u05e9\u05dc\u05d5\u05dd\" flush right"_qs, u"!\"left\" flush right"_qs}
        << QByteArray("\\rtlpar");
    QTest::newRow("right-to-left text in a left-to-right paragraph")
        << QByteArray(kHeader + "\\pard \\u1513?\\u1500?\\u1493?\\u1501?\\par}")
        << QStringList{u"!\"\u05e9\u05dc\u05d5\u05dd\" right to left"_qs} << QByteArray();
    QTest::newRow("paragraph shading")
        << QByteArray(kHeader + "\\pard\\cbpat3 grey\\par\\pard plain\\par}")
        << QStringList{u"\"grey\" shading #dddddd"_qs, u"!\"plain\" shading #dddddd"_qs} << QByteArray("\\cbpat");
    // \shading counts hundredths of a percent, so 5000 is half. Half blue over white is (255 + 0)
    // / 2, rounded to 80 in hex, for red and green, with blue staying at ff. The blend is saved as
    // a plain background colour.
    QTest::newRow("shading percentage over a colour")
        << QByteArray(kHeader + "\\pard\\shading5000\\cfpat2 tinted\\par}")
        << QStringList{u"\"tinted\" shading #8080ff"_qs} << QByteArray("\\cbpat");
    // In the second group \ltrch comes after \rtlch, and the later word wins.
    QTest::newRow("right-to-left run")
        << QByteArray(kHeader + "\\pard {\\rtlch \\u1513?\\u1500?} {\\rtlch\\ltrch left}\\par}")
        << QStringList{u"\"\u05e9\u05dc\" right to left"_qs, u"!\"left\" right to left"_qs} << QByteArray("\\rtlch");
    // The sought word stops before the colour's number, so the row does not depend on how the
    // writer orders its colour table.
    QTest::newRow("paragraph border below")
        << QByteArray(kHeader + "\\pard\\brdrb\\brdrs\\brdrw30\\brdrcf2 ruled\\par\\pard plain\\par}")
        << QStringList{u"\"ruled\" border bottom solid 30 #0000ff"_qs, u"!\"plain\" border bottom solid 30 #0000ff"_qs}
        << QByteArray("\\brdrb\\brdrs\\brdrw30\\brdrcf");
    QTest::newRow("paragraph in a box")
        << QByteArray(kHeader + "\\pard\\box\\brdrdb\\brdrw15 boxed\\par}")
        << QStringList{u"\"boxed\" border top double 15 #000000"_qs, u"\"boxed\" border left double 15 #000000"_qs,
                       u"\"boxed\" border bottom double 15 #000000"_qs, u"\"boxed\" border right double 15 #000000"_qs}
        << QByteArray("\\brdrt\\brdrdb\\brdrw15");
    // The same \brdr words serve cells and paragraphs, and the side word before them tells which
    // is meant. No \brdrw is given for the paragraph, so its width is 0 and it still counts as
    // present.
    QTest::newRow("paragraph border in a cell with borders of its own")
        << QByteArray(kHeader + "\\trowd\\clbrdrb\\brdrs\\brdrw20\\cellx2000\\pard\\intbl\\brdrt\\brdrdot para\\cell\\row}")
        << QStringList{u"cell 0,0 border bottom solid 20 #000000"_qs, u"!cell 0,0 border top dotted 20 #000000"_qs,
                       u"\"para\" border top dotted 0 #000000"_qs, u"!\"para\" border bottom solid 20 #000000"_qs}
        << QByteArray("\\brdrt\\brdrdot");
    QTest::newRow("section break starts a page")
        << QByteArray(kHeader + "one\\sect two\\par}")
        << QStringList{u"\"two\" new page"_qs, u"text \"one|two\""_qs} << QByteArray();
    // Qt has no double underline style, so the facts can say no more than "underlined" and the
    // saved word carries the rest.
    QTest::newRow("double underline")
        << QByteArray(kHeader + "{\\uldb twice} once}")
        << QStringList{u"\"twice\" underlined"_qs, u"!\" once\" underlined"_qs} << QByteArray("\\uldb");
    // A level text begins with its length, and the bytes 00 and 01 in it stand for the numbers of
    // those levels: length 4 with 00, a dot, 01 and a dot gives "1.2.". The \levelnumbers give the
    // places of those bytes. List 2 is a bullet and list 3 starts at 5; \ls1 to \ls3 point to them
    // in order.
    const QByteArray lists =
        "{\\*\\listtable{\\list\\listtemplateid1"
        "{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}}"
        "{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'04\\'00.\\'01.;}{\\levelnumbers\\'01\\'03;}}\\listid1}"
        "{\\list\\listtemplateid2{\\listlevel\\levelnfc23{\\leveltext\\'01\\u9642 ?;}{\\levelnumbers;}}\\listid2}"
        "{\\list\\listtemplateid3{\\listlevel\\levelnfc0\\levelstartat5{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}}\\listid3}}"
        "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}"
        "{\\listoverride\\listid2\\listoverridecount0\\ls2}{\\listoverride\\listid3\\listoverridecount0\\ls3}}";
    QTest::newRow("sub-levels restart under a new item")
        << QByteArray(kHeader + lists + "\\pard\\ls1 one\\par\\pard\\ls1\\ilvl1 x\\par\\pard\\ls1\\ilvl1 y\\par"
                      "\\pard\\ls1 two\\par\\pard\\ls1\\ilvl1 z\\par\\pard after\\par}")
        << QStringList{u"\"one\" marker 1."_qs, u"\"x\" marker 1.1."_qs, u"\"y\" marker 1.2."_qs,
                       u"\"two\" marker 2."_qs, u"\"z\" marker 2.1."_qs}
        << QByteArray("{\\listtext\\pard\\plain 2.1.\\tab}");
    QByteArray longList = kHeader + lists;
    for (int i = 1; i <= 150; ++i)
        longList += "\\pard\\ls1 item " + QByteArray::number(i) + "\\par";
    // The sub-item's marker includes its parent's number, so it is right only if the count has
    // held through all 150 items.
    QTest::newRow("long list counts on")
        << QByteArray(longList + "\\pard\\ls1\\ilvl1 sub\\par}")
        << QStringList{u"\"item 65\" marker 65."_qs, u"\"item 150\" marker 150."_qs, u"\"sub\" marker 150.1."_qs}
        << QByteArray("{\\listtext\\pard\\plain 150.1.\\tab}");
    QTest::newRow("bullet given as a Unicode character")
        << QByteArray(kHeader + lists + "\\pard\\ls2 square\\par}")
        << QStringList{u"\"square\" marker bullet 3"_qs} << QByteArray();
    QTest::newRow("level that starts at five")
        << QByteArray(kHeader + lists + "\\pard\\ls3 five\\par\\pard\\ls3 six\\par}")
        << QStringList{u"\"five\" marker 5."_qs, u"\"six\" marker 6."_qs} << QByteArray("{\\listtext\\pard\\plain 6.\\tab}");
    // There is no list table to define \ls7, so the marker can only come from the \listtext the
    // file carries.
    QTest::newRow("undefined list keeps its own numbers")
        << QByteArray(kHeader + "\\pard{\\listtext 10.\\tab}\\ls7 ten\\par\\pard{\\listtext 11.\\tab}\\ls7 eleven\\par}")
        << QStringList{u"\"ten\" marker 10."_qs, u"\"eleven\" marker 11."_qs} << QByteArray("{\\listtext\\pard\\plain 11.\\tab}");
    // Both paragraphs say \pnstart3, yet the second is 4: the start applies to the list's first
    // item and not to each paragraph.
    QTest::newRow("older numbering with start and text after")
        << QByteArray(kHeader + "\\pard{\\*\\pn\\pnlvlbody\\pndec\\pnstart3{\\pntxta )}}three\\par"
                      "\\pard{\\*\\pn\\pnlvlbody\\pndec\\pnstart3{\\pntxta )}}four\\par}")
        << QStringList{u"\"three\" marker 3)"_qs, u"\"four\" marker 4)"_qs} << QByteArray("{\\listtext\\pard\\plain 4)\\tab}");
    // The continued paragraph neither shows a number nor uses one up, so "two" is 2 and not 3.
    QTest::newRow("continuation paragraph has no number")
        << QByteArray(kHeader + lists + "\\pard\\ls1 one\\par\\pard{\\*\\pn\\pnlvlcont}\\ls1 more\\par\\pard\\ls1 two\\par}")
        << QStringList{u"\"one\" marker 1."_qs, u"!\"more\" marker 2."_qs, u"\"two\" marker 2."_qs}
        << QByteArray();
    QTest::newRow("cell of two paragraphs keeps its shading")
        << QByteArray(kHeader + "\\trowd\\clcbpat3\\cellx3000\\pard\\intbl {\\fs40 first}\\par second\\cell\\row}")
        << QStringList{u"cell 0,0 1x1 \"first|second\""_qs, u"cell 0,0 background #dddddd"_qs} << QByteArray("\\clcbpat3");
    // A nested row's definition follows its cells, inside \nesttableprops. The \nonesttables group
    // is for readers without nested tables and must be skipped, or extra paragraphs would show in
    // the text fact. The second row's \trowd clears the first one's shading.
    QTest::newRow("nested table inside a cell")
        << QByteArray(kHeader + "\\trowd\\cellx3000\\pard\\intbl outer\\par\\pard\\intbl\\itap2 in1\\nestcell in2\\nestcell"
                      "{\\*\\nesttableprops\\trowd\\clcbpat3\\cellx1000\\clbrdrb\\brdrs\\brdrw20\\cellx2000\\nestrow}{\\nonesttables\\par}"
                      "\\pard\\intbl\\itap2 in3\\nestcell in4\\nestcell{\\*\\nesttableprops\\trowd\\cellx1000\\cellx2000\\nestrow}"
                      "{\\nonesttables\\par}\\pard\\intbl tail\\cell\\row\\pard end\\par}")
        << QStringList{u"table 1x1"_qs, u"cell 0,0 > table 2x2"_qs, u"cell 0,0 > widths 1000,1000"_qs,
                       u"cell 0,0 > cell 0,0 1x1 \"in1\""_qs, u"cell 0,0 > cell 0,1 1x1 \"in2\""_qs,
                       u"cell 0,0 > cell 1,0 1x1 \"in3\""_qs, u"cell 0,0 > cell 1,1 1x1 \"in4\""_qs,
                       u"cell 0,0 > cell 0,0 background #dddddd"_qs, u"!cell 0,0 > cell 1,0 background #dddddd"_qs,
                       u"cell 0,0 > cell 0,1 border bottom solid 20 #000000"_qs, u"text \"|outer|in1|in2|in3|in4|tail|end\""_qs}
        << QByteArray("\\nestrow}{\\nonesttables\\par}");
    QTest::newRow("table inside a table inside a cell")
        << QByteArray(kHeader + "\\trowd\\cellx4000\\pard\\intbl a\\par\\pard\\intbl\\itap2 b\\par"
                      "\\pard\\intbl\\itap3 c\\nestcell{\\*\\nesttableprops\\trowd\\cellx1000\\nestrow}{\\nonesttables\\par}"
                      "\\pard\\intbl\\itap2 d\\nestcell{\\*\\nesttableprops\\trowd\\cellx3000\\nestrow}{\\nonesttables\\par}"
                      "\\pard\\intbl e\\cell\\row\\pard end\\par}")
        << QStringList{u"cell 0,0 > table 1x1"_qs, u"cell 0,0 > cell 0,0 > table 1x1"_qs,
                       u"cell 0,0 > cell 0,0 > cell 0,0 1x1 \"c\""_qs, u"text \"|a|b|c|d|e|end\""_qs}
        << QByteArray("\\itap3");
    // A 4x2 pixel PNG, shown in a shape of 1500 by 750 twips (100 by 50 pixels).
    const QByteArray png = "89504e470d0a1a0a0000000d4948445200000004000000020802000000f0caea340000001049444154789c63f8cfc000470cc81c006faa07f980dc00280000000049454e44ae426082";
    // The shape's corners set the size, (2500 - 1000) / 15 = 100 pixels wide, and the picture's
    // own 4 by 2 does not.
    QTest::newRow("picture in a shape at the shape's size")
        << QByteArray(kHeader + "a{\\shp{\\*\\shpinst\\shpleft1000\\shptop0\\shpright2500\\shpbottom750"
                      "{\\sp{\\sn pib}{\\sv {\\pict\\pngblip\\picw4\\pich2 " + png + "}}}}}b}")
        << QStringList{u"image 100x50"_qs} << QByteArray();
    QTest::newRow("text box shows its text")
        << QByteArray(kHeader + "before {\\shp{\\*\\shpinst\\shpleft0\\shpright2000\\shptop0\\shpbottom1000"
                      "{\\sp{\\sn shapeType}{\\sv 202}}{\\shptxt boxed words\\par}}}after}")
        << QStringList{u"text \"before boxed words|after\""_qs} << QByteArray();
    // \tldot and \tqr belong to the next \tx and not to the one after it. The facts show positions
    // alone, so the saved words check the leader and alignment.
    QTest::newRow("tab leaders")
        << QByteArray(kHeader + "\\pard\\tldot\\tqr\\tx5000\\tx6000 a\\tab b\\par}")
        << QStringList{u"\"a\tb\" tab 5000"_qs, u"\"a\tb\" tab 6000"_qs} << QByteArray("\\tldot\\tqr\\tx5000\\tx6000");
}

void tst_Structure::text()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QStringList, expected);
    QFETCH(QByteArray, written);
    // Unlike the table bodies, these rows are complete files and go to the reader untouched.
    const auto document = load(rtf);
    const QString read = missing(expected, describe(*document));
    QVERIFY2(read.isEmpty(), qPrintable(read));

    const QByteArray saved = rtf::write(*document);
    const auto again = load(saved);
    const QString back = missing(expected, describe(*again));
    QVERIFY2(back.isEmpty(), qPrintable(back + u"\n"_qs + QString::fromLatin1(saved)));
    QCOMPARE(rtf::dump(*again), rtf::dump(*document));
    // Line breaks and word delimiters aside, as a reader sees them.
    const auto bare = [](QByteArray bytes) { return bytes.replace('\n', "").replace(' ', ""); };
    if (!written.isEmpty())
        QVERIFY2(bare(saved).contains(bare(written)), saved.constData());
}

void tst_Structure::bordersAreDrawnAsGiven()
{
    // Empty cells: whatever dark pixels the page shows are borders.
    const auto darkPixels = [](const QByteArray& row) {
        // The paragraph after the row ends the table, and the row is read through the same header
        // as the other tests.
        const auto document = load(kHeader + row + "\\pard\\par}");
        QImage image(400, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        document->drawContents(&painter);
        // Painting must be finished before the image's pixels are read.
        painter.end();
        int dark = 0;
        for (int y = 0; y < image.height(); ++y) {
            // White is 255 and black 0, so the middle separates the lines from the page even where
            // their edges are softened.
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 128;
        }
        return dark;
    };
    QCOMPARE(darkPixels("\\trowd\\cellx2000\\cellx4000\\pard\\intbl\\cell\\cell\\row"), 0);
    const int top = darkPixels("\\trowd\\clbrdrt\\brdrs\\brdrw15\\cellx2000\\cellx4000\\pard\\intbl\\cell\\cell\\row");
    // The cell is 2000 / 15, about 133 pixels wide, and 15 twips is one pixel thick. Running on
    // over the second cell, or being drawn twice as thick, would give about 266 and break the
    // upper limit.
    QVERIFY2(top > 50 && top < 200, qPrintable(QString::number(top))); // one line of one cell
    const int all = darkPixels("\\trowd\\trbrdrt\\brdrs\\trbrdrb\\brdrs\\trbrdrl\\brdrs\\trbrdrr\\brdrs\\trbrdrv\\brdrs"
                               "\\cellx2000\\cellx4000\\pard\\intbl\\cell\\cell\\row");
    // Top and bottom run over both cells, about four times the single line, before the upright
    // lines are added. These borders have no \brdrw and must show all the same.
    QVERIFY2(all > 2 * top, qPrintable(QString::number(all)));
}

QTEST_MAIN(tst_Structure)
#include "tst_structure.moc"
