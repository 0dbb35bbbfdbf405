// Hostile and broken input: the reader must finish, keep its output in proportion to
// the input and, where a sound reading exists, give it.
#include "support/MetafileBytes.h"
#include "rtf/Codec.h"
#include "rtf/ListNumbering.h"
#include "support/Watchdog.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTextBlock>
#include <QTextList>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

using namespace quillstow;

namespace {

QByteArray repeated(const QByteArray& piece, int times) { return piece.repeated(times); }

QByteArray document(const QByteArray& body) { return "{\\rtf1 " + body + "}"; }

QByteArray metafilePicture(const MetafileBytes& file)
{
    return document("{\\pict\\wmetafile8\\picwgoal30000\\pichgoal30000 " + file.hex() + "}");
}

// Metafiles that would make a careless player draw for ever, read past its data or
// allocate without end.
MetafileBytes coveredAgainAndAgain()
{
    MetafileBytes file;
    file.record(0x020c, {100, 100}).record(0x02fc, {0, 0xff, 0, 0}).record(0x012d, {0});
    for (int i = 0; i < 100000; ++i)
        file.record(0x041b, {100, 100, 0, 0});
    return file;
}

MetafileBytes pointsPastTheRecord()
{
    MetafileBytes file;
    return file.record(0x0324, {0x7fff, 1, 2}).record(0x0538, {0x7fff, 0x7fff}).record(0x0521, {0x7fff});
}

MetafileBytes hugeBitmap()
{
    QByteArray blit;
    for (const int word : {0x0020, 0x00cc, 2, 2, 0, 0, 100, 100, 0, 0, 40, 0, 0x7fff, 0x7fff, 0x7fff, 0x7fff, 1, 32})
        MetafileBytes::put16(blit, word);
    MetafileBytes file;
    return file.raw(0x0b41, blit);
}

MetafileBytes objectsBeyondTheTable()
{
    MetafileBytes file(0xffff);
    for (int i = 0; i < 20000; ++i)
        file.record(0x02fc, {0, 0, 0, 0});
    return file.record(0x012d, {0xfffe}).record(0x01f0, {0xffff});
}

void checkBounded(const QByteArray& input, const QTextDocument& document)
{
    // Every character and block comes from at least one byte of input.
    QVERIFY2(document.characterCount() <= input.size() + 8,
             qPrintable(QStringLiteral("%1 characters from %2 bytes")
                            .arg(document.characterCount()).arg(input.size())));
    QVERIFY(document.blockCount() <= input.size() + 8);
}

} // namespace

class tst_Pathological final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hostile_data();
    void hostile();
    void longStructuresKeepTheirShape();
    void pasteOfHostileInput();
    void collidingFormats_data();
    void collidingFormats();
    void regressions_data();
    void regressions();
};

void tst_Pathological::hostile_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("expected"); // null: only a clean, bounded finish is checked

    const QString any;
    QTest::newRow("100000 nested groups")
        << document(repeated("{", 100000) + "deep" + repeated("}", 100000) + " after") << u"deep after"_qs;
    QTest::newRow("100000 unclosed groups") << document(repeated("{\\b ", 100000) + "x") << u"x"_qs;
    // The document ends at its closing brace: what follows is not read.
    QTest::newRow("extra closers") << QByteArray("{\\rtf1 a}}}}} b}") << u"a"_qs;
    QTest::newRow("unbalanced at end") << QByteArray("{\\rtf1 {\\b a{\\i b") << u"ab"_qs;
    QTest::newRow("truncated in word") << QByteArray("{\\rtf1 a\\b") << u"a"_qs;
    QTest::newRow("truncated after backslash") << QByteArray("{\\rtf1 a\\") << u"a"_qs;
    QTest::newRow("truncated hex") << QByteArray("{\\rtf1 a\\'4") << u"a"_qs;
    QTest::newRow("truncated in unicode fallback") << QByteArray("{\\rtf1 \\uc5\\u233 ab") << u"\u00E9"_qs;
    QTest::newRow("invalid hex") << QByteArray("{\\rtf1 a\\'zzb\\'4gc}") << u"azzbgc"_qs;
    QTest::newRow("long run of invalid hex") << document(repeated("\\'", 200000) + "x") << u"x"_qs;
    QTest::newRow("absurd word") << document("a\\" + repeated("b", 100000) + " c") << u"ac"_qs;
    QTest::newRow("absurd number") << document("\\fs" + repeated("9", 100000) + " x") << u"x"_qs;
    QTest::newRow("absurd negative number") << document("\\li-" + repeated("9", 50) + " x") << u"x"_qs;
    QTest::newRow("bin beyond the end") << document("a\\bin999999999 xyz") << u"a"_qs;
    QTest::newRow("bin negative") << document("a\\bin-5 b") << u"ab"_qs;
    QTest::newRow("bin with braces") << document("a{\\*\\q\\bin4 }}{{}b") << u"ab"_qs;
    QTest::newRow("unknown code page") << QByteArray("{\\rtf1\\ansi\\ansicpg99999 caf\\'e9}") << u"caf\u00E9"_qs;
    QTest::newRow("unknown font charset")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset250\\cpg77777 X;}}\\f0 \\'e9}") << u"\u00E9"_qs;
    QTest::newRow("double-byte lead at end") << QByteArray("{\\rtf1\\ansicpg932 a\\'82}") << any;
    QTest::newRow("huge uc") << document("\\uc999999999 \\u233 abcdefghijk") << u"\u00E9ijk"_qs;
    QTest::newRow("unicode out of range") << document("\\u99999999 ab\\u-99999999 cd") << u"bd"_qs;
    QTest::newRow("lone surrogates") << document("\\u55357 a\\u56832 b") << any;
    QTest::newRow("control characters as text") << QByteArray("{\\rtf1 a\0b\x01\x1f c}", 15) << u"ab c"_qs;
    QTest::newRow("structural characters as unicode")
        << document("a\\u8233?b\\u-560?c\\u-559?d\\u-4?e\\u10?f") << u"abcdef"_qs;
    QTest::newRow("structural characters as hex")
        << QByteArray("{\\rtf1 a\\'0ab\\'0dc\\'00d}") << u"abcd"_qs;
    QTest::newRow("cells without a table") << document(repeated("x\\cell ", 1000)) << any;
    QTest::newRow("rows without cells") << document(repeated("\\row ", 1000) + "x") << u"x"_qs;
    QTest::newRow("too many columns")
        << document("\\trowd" + repeated("\\cellx100", 5000) + "\\intbl" + repeated("c\\cell ", 200) + "\\row")
        << any;
    QTest::newRow("many rows") << document(repeated("\\trowd\\cellx100\\intbl r\\cell\\row ", 2000)) << any;
    QTest::newRow("table interrupted by groups")
        << document("{\\intbl a\\cell}{\\pard b\\par}{\\intbl c\\row}d") << any;
    QTest::newRow("nested tables deeper than real")
        << document(repeated("\\intbl\\itap50 x\\nestcell\\nestrow", 500)) << any;
    QTest::newRow("many fonts") << document("{\\fonttbl" + repeated("\\f1 n;", 50000) + "}x") << u"x"_qs;
    QTest::newRow("many colours") << document("{\\colortbl" + repeated(";", 50000) + "}\\cf40000 x")
                                  << u"x"_qs;
    QTest::newRow("list words out of range")
        << document("\\ls-5\\ilvl999 a\\par\\ls2147483647\\ilvl-3 b\\par") << u"a\nb"_qs;
    QTest::newRow("list table nonsense")
        << document("{\\*\\listtable{\\list" + repeated("{\\listlevel{\\leveltext\\'ff\\'00\\'00;}}", 100)
                    + "\\listid1}}{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}\\ls1 a\\par")
        << u"a"_qs;
    QTest::newRow("pictures nested") << document(repeated("{\\pict\\pngblip ", 1000) + "89") << any;
    QTest::newRow("picture of absurd size")
        << document("{\\pict\\pngblip\\picwgoal2147483647\\pichgoal-5\\picscalex99999 00}") << any;
    QTest::newRow("fields nested") << document(repeated("{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt ", 2000) + "t")
                                   << u"t"_qs;
    QTest::newRow("field instruction unterminated")
        << document("{\\field{\\*\\fldinst HYPERLINK \"" + repeated("a", 10000) + "}{\\fldrslt r}}") << u"r"_qs;
    QTest::newRow("old list nested") << document(repeated("{\\*\\pn\\pnlvlblt ", 3000) + "x") << any;
    QTest::newRow("shape inside shape") << document(repeated("{\\shp{\\*\\shpinst{\\sp{\\sn pib}{\\sv ", 500)) << any;
    QTest::newRow("only an opening") << QByteArray("{\\rtf") << QString();
    QTest::newRow("metafile drawn over and over") << metafilePicture(coveredAgainAndAgain()) << any;
    QTest::newRow("metafile points past its record") << metafilePicture(pointsPastTheRecord()) << any;
    QTest::newRow("metafile with a huge bitmap") << metafilePicture(hugeBitmap()) << any;
    QTest::newRow("metafile objects beyond its table") << metafilePicture(objectsBeyondTheTable()) << any;
    QByteArray longRecord = MetafileBytes().record(0x041b, {1, 1, 0, 0}).bytes();
    longRecord[18] = '\xff', longRecord[19] = '\xff', longRecord[20] = '\xff', longRecord[21] = '\x7f';
    QTest::newRow("metafile record longer than the file")
        << document("{\\pict\\wmetafile8 " + longRecord.toHex() + "}") << any;
    QTest::newRow("page breaks") << document(repeated("\\page", 1000)) << any;
    QTest::newRow("long list") << document("\\ls1 " + repeated("i\\par ", 5000)) << any;
    QTest::newRow("long old-style list") << document(repeated("{\\*\\pn\\pnlvlbody\\pndec}i\\par ", 5000)) << any;
    QTest::newRow("long table") << document("\\trowd\\cellx100" + repeated("\\intbl c\\cell\\row ", 5000)) << any;
}

void tst_Pathological::hostile()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, expected);
    QTextDocument doc;
    rtf::read(input, doc);
    checkBounded(input, doc);
    if (!expected.isNull()) {
        QString text = rtf::shownText(doc);
        QCOMPARE(text, expected);
    }
}

void tst_Pathological::longStructuresKeepTheirShape()
{
    QTextDocument doc;
    rtf::read(document("\\ls1 " + repeated("i\\par ", 1200) + "\\pard\\trowd\\cellx100"
                       + repeated("\\intbl c\\cell\\row ", 1500) + "\\pard end"), doc);
    int items = 0;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (block.text() == u"i") {
            QVERIFY(block.textList());
            QCOMPARE(rtf::listNumberStyle(block.textList()->format()), QTextListFormat::ListDisc);
            ++items;
        }
    }
    QCOMPARE(items, 1200);
    QTextTable* table = QTextCursor(doc.findBlock(doc.find(u"c"_qs).position())).currentTable();
    QVERIFY(table);
    QCOMPARE(table->rows(), 1500); // rows made ahead in batches are gone again
    QCOMPARE(doc.lastBlock().text(), u"end"_qs);
}

void tst_Pathological::pasteOfHostileInput()
{
    // A paste into a table cell with tables and lists of its own keeps the host intact.
    QTextDocument doc;
    QTextCursor cursor(&doc);
    QTextTable* host = cursor.insertTable(2, 2);
    cursor = host->cellAt(0, 1).firstCursorPosition();
    rtf::insert(document("\\trowd\\cellx100\\intbl a\\cell\\row\\pard\\ls1 b\\par{\\b\\intbl c\\cell"), cursor);
    QCOMPARE(host->rows(), 2);
    QCOMPARE(host->columns(), 2);
    const QString text = rtf::shownText(doc);
    for (const char* part : {"a", "b", "c"})
        QVERIFY2(text.contains(QLatin1String(part)), part);
}

void tst_Pathological::regressions_data()
{
    QTest::addColumn<QString>("path");
    const QDir dir(QFINDTESTDATA("fixtures/regressions"));
    const QStringList names = dir.entryList({u"*.rtf"_qs}, QDir::Files, QDir::Name);
    QVERIFY(!names.isEmpty());
    for (const QString& name : names)
        QTest::newRow(qPrintable(name)) << dir.filePath(name);
}

void tst_Pathological::regressions()
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray input = file.readAll();
    QTextDocument doc;
    rtf::read(input, doc);
    checkBounded(input, doc);
    // A regression file that names its expected text in a .txt beside it must give it.
    QFile expected(path.chopped(4) + u".txt"_qs);
    if (expected.open(QIODevice::ReadOnly))
        QCOMPARE(rtf::shownText(doc), QString::fromUtf8(expected.readAll()));
}

// Rows that each have their own cell widths (formats that differ only in a list-valued
// property, which the document's format collection once hashed alike) and a wide table
// just past a batch of rows once made reading and pasting quadratic: the old reader took
// minutes for each. The watchdog ends the run far beyond what a linear reading needs,
// even under the sanitizers.
void tst_Pathological::collidingFormats_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("blocks"); // paragraphs, or table cells, the file holds

    QByteArray widths;
    for (int i = 1; i <= 60000; ++i)
        widths += "\\trowd\\cellx" + QByteArray::number(1000 + i) + "\\intbl r\\cell\\row ";
    QTest::newRow("rows with their own cell widths") << document(widths) << 60000;

    QByteArray row = "\\trowd";
    for (int c = 1; c <= 63; ++c)
        row += "\\cellx" + QByteArray::number(100 * c);
    row += "\\intbl" + repeated(" c\\cell", 63) + "\\row ";
    QTest::newRow("63 columns, just past a power of two rows") << document(repeated(row, 4097)) << 4097 * 63;
}

void tst_Pathological::collidingFormats()
{
    QFETCH(QByteArray, input);
    QFETCH(int, blocks);
    {
        const quillstow::testing::Watchdog watchdog("reading colliding formats", std::chrono::seconds(60));
        QTextDocument read;
        rtf::read(input, read);
        QVERIFY2(read.blockCount() >= blocks, qPrintable(QString::number(read.blockCount())));
    }
    {
        const quillstow::testing::Watchdog watchdog("pasting colliding formats", std::chrono::seconds(60));
        QTextDocument pasted;
        QTextCursor cursor(&pasted);
        rtf::insert(input, cursor);
        QVERIFY2(pasted.blockCount() >= blocks, qPrintable(QString::number(pasted.blockCount())));
    }
}

QTEST_GUILESS_MAIN(tst_Pathological)
#include "tst_pathological.moc"
