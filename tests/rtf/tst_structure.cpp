// The structure real documents carry, one construct a row: what the reader shows, given as
// facts about the document, and the round trip (read, write, read again: the same facts
// and the same dump).
#include "rtf/Codec.h"
#include "rtf/WriterDump.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

using namespace quillstow;

namespace {

const QByteArray kHeader =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}}"
    "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;\\red221\\green221\\blue221;}";

std::unique_ptr<QTextDocument> load(const QByteArray& rtf)
{
    auto document = std::make_unique<QTextDocument>();
    rtf::read(rtf, *document);
    return document;
}

QString cellText(const QTextTableCell& cell)
{
    QTextCursor cursor = cell.firstCursorPosition();
    cursor.setPosition(cell.lastPosition(), QTextCursor::KeepAnchor);
    return cursor.selectedText().replace(u'\u2029', u'|');
}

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

void describeTable(const QTextTable* table, const QString& prefix, QStringList& facts);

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
    facts << u"%1table %2x%3"_qs.arg(prefix).arg(table->rows()).arg(table->columns());
    QStringList widths;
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
            if (cell.row() != r || cell.column() != c)
                continue;
            const QString at = u"%1cell %2,%3"_qs.arg(prefix).arg(r).arg(c);
            facts << u"%1 %2x%3 \"%4\""_qs.arg(at).arg(cell.rowSpan()).arg(cell.columnSpan()).arg(cellText(cell));
            const QTextTableCellFormat cf = cell.format().toTableCellFormat();
            if (cf.hasProperty(QTextFormat::BackgroundBrush))
                facts << at + u" background "_qs + cf.background().color().name();
            if (cf.verticalAlignment() == QTextCharFormat::AlignMiddle)
                facts << at + u" middle"_qs;
            if (cf.verticalAlignment() == QTextCharFormat::AlignBottom)
                facts << at + u" bottom"_qs;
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
                if (cf.hasProperty(side.width)) {
                    width = cf.doubleProperty(side.width);
                    style = cf.intProperty(side.style);
                    color = cf.brushProperty(side.brush).color();
                }
                if (width > 0 && style != QTextFrameFormat::BorderStyle_None) {
                    facts << u"%1 border %2 %3 %4 %5"_qs.arg(at, QString::fromUtf16(side.name), borderStyleName(style))
                                 .arg(qRound(width * 15)).arg(color.name());
                }
            }
            for (auto it = cell.begin(); it != cell.end(); ++it) {
                if (const auto* inner = qobject_cast<const QTextTable*>(it.currentFrame()))
                    describeTable(inner, at + u" > "_qs, facts);
            }
        }
    }
}

QStringList describe(const QTextDocument& document)
{
    QStringList facts;
    describeFrame(document.rootFrame(), QString(), facts);
    return facts;
}

QString missing(const QStringList& expected, const QStringList& facts)
{
    QStringList absent;
    for (const QString& fact : expected) {
        if (fact.startsWith(u'!') ? facts.contains(fact.mid(1)) : !facts.contains(fact))
            absent << fact;
    }
    if (absent.isEmpty())
        return {};
    return u"not as expected: "_qs + absent.join(u"; "_qs) + u"\nfacts: "_qs + facts.join(u"; "_qs);
}

} // namespace

class TestStructure final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tables_data();
    void tables();
    void bordersAreDrawnAsGiven();
};

void TestStructure::tables_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("expected"); // facts; "!fact" must not hold

    QTest::newRow("merge by cell edges")
        << QByteArray("\\trowd\\cellx4000\\pard\\intbl wide\\cell\\row"
                      "\\trowd\\cellx2000\\cellx4000\\pard\\intbl a\\cell b\\cell\\row\\pard after\\par")
        << QStringList{u"table 2x2"_qs, u"cell 0,0 1x2 \"wide\""_qs, u"cell 1,0 1x1 \"a\""_qs,
                       u"cell 1,1 1x1 \"b\""_qs, u"widths 2000,2000"_qs};
    QTest::newRow("horizontal merge flags")
        << QByteArray("\\trowd\\clmgf\\cellx2000\\clmrg\\cellx4000\\cellx6000\\pard\\intbl ab\\cell\\cell c\\cell\\row"
                      "\\trowd\\cellx2000\\cellx4000\\cellx6000\\pard\\intbl d\\cell e\\cell f\\cell\\row\\pard after\\par")
        << QStringList{u"table 2x3"_qs, u"cell 0,0 1x2 \"ab\""_qs, u"cell 0,2 1x1 \"c\""_qs,
                       u"cell 1,1 1x1 \"e\""_qs};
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
    QTest::newRow("cell borders as given")
        << QByteArray("\\trowd\\clbrdrt\\brdrs\\brdrw30\\brdrcf1\\clbrdrb\\brdrdb\\brdrw15\\cellx2000"
                      "\\clbrdrl\\brdrdot\\brdrw10\\cellx4000\\pard\\intbl a\\cell b\\cell\\row\\pard after\\par")
        << QStringList{u"cell 0,0 border top solid 30 #ff0000"_qs, u"cell 0,0 border bottom double 15 #000000"_qs,
                       u"!cell 0,0 border left solid 15 #000000"_qs, u"cell 0,1 border left dotted 10 #000000"_qs,
                       u"!cell 0,1 border top solid 15 #000000"_qs};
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
    QTest::newRow("table alignment, gap and left edge")
        << QByteArray("\\trowd\\trqc\\trgaph108\\trleft720\\cellx2720\\pard\\intbl a\\cell\\row\\pard after\\par")
        << QStringList{u"table centred"_qs, u"padding 108"_qs, u"left 720"_qs, u"widths 2000"_qs};
    QTest::newRow("right-aligned table")
        << QByteArray("\\trowd\\trqr\\cellx2000\\pard\\intbl a\\cell\\row\\pard after\\par")
        << QStringList{u"table right"_qs};
    QTest::newRow("row without a definition repeats the one before")
        << QByteArray("\\trowd\\cellx1000\\cellx3000\\pard\\intbl a\\cell b\\cell\\row"
                      "\\pard\\intbl c\\cell d\\cell\\row\\pard after\\par")
        << QStringList{u"table 2x2"_qs, u"widths 1000,2000"_qs, u"cell 1,1 1x1 \"d\""_qs};
    QTest::newRow("definition after the cells")
        << QByteArray("\\pard\\intbl a\\cell b\\cell\\trowd\\cellx1000\\cellx3000\\row\\pard after\\par")
        << QStringList{u"table 1x2"_qs, u"widths 1000,2000"_qs, u"cell 0,1 1x1 \"b\""_qs};
    QTest::newRow("more cells than edges")
        << QByteArray("\\trowd\\cellx1000\\pard\\intbl a\\cell b\\cell\\row\\pard after\\par")
        << QStringList{u"table 1x2"_qs, u"cell 0,1 1x1 \"b\""_qs};
    QTest::newRow("two tables apart")
        << QByteArray("\\trowd\\cellx1000\\pard\\intbl a\\cell\\row\\pard between\\par"
                      "\\trowd\\cellx1000\\cellx2000\\pard\\intbl b\\cell c\\cell\\row\\pard after\\par")
        << QStringList{u"table 1x1"_qs, u"table 1x2"_qs, u"cell 0,1 1x1 \"c\""_qs};
}

void TestStructure::tables()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, expected);
    const auto document = load(kHeader + body + '}');
    const QString read = missing(expected, describe(*document));
    QVERIFY2(read.isEmpty(), qPrintable(read));

    const QByteArray written = rtf::write(*document);
    const auto again = load(written);
    const QString back = missing(expected, describe(*again));
    QVERIFY2(back.isEmpty(), qPrintable(back + u"\n"_qs + QString::fromLatin1(written)));
    QCOMPARE(rtf::dump(*again), rtf::dump(*document));
}

void TestStructure::bordersAreDrawnAsGiven()
{
    // Empty cells: whatever dark pixels the page shows are borders.
    const auto darkPixels = [](const QByteArray& row) {
        const auto document = load(kHeader + row + "\\pard\\par}");
        QImage image(400, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        document->drawContents(&painter);
        painter.end();
        int dark = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 128;
        }
        return dark;
    };
    QCOMPARE(darkPixels("\\trowd\\cellx2000\\cellx4000\\pard\\intbl\\cell\\cell\\row"), 0);
    const int top = darkPixels("\\trowd\\clbrdrt\\brdrs\\brdrw15\\cellx2000\\cellx4000\\pard\\intbl\\cell\\cell\\row");
    QVERIFY2(top > 50 && top < 200, qPrintable(QString::number(top))); // one line of one cell
    const int all = darkPixels("\\trowd\\trbrdrt\\brdrs\\trbrdrb\\brdrs\\trbrdrl\\brdrs\\trbrdrr\\brdrs\\trbrdrv\\brdrs"
                               "\\cellx2000\\cellx4000\\pard\\intbl\\cell\\cell\\row");
    QVERIFY2(all > 2 * top, qPrintable(QString::number(all)));
}

QTEST_MAIN(TestStructure)
#include "tst_structure.moc"
