#include "rtf/Codec.h"
#include "rtf/VisibleText.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QTest>
#include <QTextDocument>

#include <algorithm>
#include <limits>

using namespace quillstow;

namespace {

const QByteArray kLists =
    "{\\*\\listtable"
    "{\\list\\listtemplateid1{\\listlevel\\levelnfc0\\levelstartat5{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}}"
    "{\\listlevel\\levelnfc0{\\leveltext\\'04\\'00.\\'01.;}{\\levelnumbers\\'01\\'03;}}\\listid1}"
    "{\\list\\listtemplateid2{\\listlevel\\levelnfc23{\\leveltext\\'01\\u8226 ?;}{\\levelnumbers;}}"
    "{\\listlevel\\levelnfc23{\\leveltext\\'01o;}{\\levelnumbers;}}"
    "{\\listlevel\\levelnfc23{\\leveltext\\'01\\u9642 ?;}{\\levelnumbers;}}\\listid2}"
    "{\\list\\listtemplateid3{\\listlevel\\levelnfc255{\\leveltext\\'00;}{\\levelnumbers;}}\\listid3}}"
    "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}"
    "{\\listoverride\\listid2\\listoverridecount0\\ls2}{\\listoverride\\listid3\\listoverridecount0\\ls3}}";

QByteArray document(const QByteArray& body)
{
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}" + kLists + body + "}";
}

QByteArray pictureGroup()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return "{\\pict\\pngblip\\picw4\\pich4 " + png.toHex() + "}";
}

} // namespace

class tst_VisibleText final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void text_data();
    void text();
    void htmlLinearInTheNotes();
};

void tst_VisibleText::text_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");

    QTest::newRow("paragraphs and a line break")
        << document("\\pard one\\par\\pard two\\line half\\par\\pard\\par\\pard last\\par")
        << u"one\ntwo\nhalf\n\nlast\n"_qs;
    QTest::newRow("empty document") << document("") << u"\n"_qs;
    QTest::newRow("plain text: the last line's end opens no paragraph")
        << QByteArray("one\ntwo\n\n") << u"one\ntwo\n\n"_qs;
    QTest::newRow("plain text without a last line end") << QByteArray("one") << u"one\n"_qs;
    QTest::newRow("numbers from five, levels below, a level text with the number above")
        << document("\\pard\\ls1\\ilvl0 five\\par\\pard\\ls1\\ilvl1 below\\par\\pard\\ls1\\ilvl1 again\\par"
                    "\\pard\\ls1\\ilvl0 six\\par\\pard\\ls1\\ilvl1 restarted\\par\\pard after\\par")
        << u"    5. five\n        5.1. below\n        5.2. again\n    6. six\n        6.1. restarted\nafter\n"_qs;
    QTest::newRow("bullets as drawn")
        << document("\\pard\\ls2\\ilvl0 disc\\par\\pard\\ls2\\ilvl1 circle\\par\\pard\\ls2\\ilvl2 square\\par")
        << u"    \u2022 disc\n        \u25E6 circle\n            \u25AA square\n"_qs;
    QTest::newRow("a list level that shows no marker")
        << document("\\pard\\ls3\\ilvl0 heading\\par\\pard body\\par") << u"heading\nbody\n"_qs;
    QTest::newRow("old-style numbered paragraphs")
        << document("\\pard{\\pntext 3.\\tab}{\\*\\pn\\pnlvlbody\\pndec\\pnstart3{\\pntxta .}}a\\par"
                    "\\pard{\\pntext 4.\\tab}{\\*\\pn\\pnlvlbody\\pndec\\pnstart3{\\pntxta .}}b\\par")
        << u"    3. a\n    4. b\n"_qs;
    QTest::newRow("table rows with cells apart by tabs")
        << document("\\pard before\\par\\trowd\\cellx2000\\cellx4000\\cellx6000\\pard\\intbl a\\cell\\cell c\\cell\\row"
                    "\\trowd\\cellx2000\\cellx4000\\cellx6000\\pard\\intbl d\\cell e\\cell f\\cell\\row\\pard after\\par")
        << u"before\na\t\tc\nd\te\tf\nafter\n"_qs;
    QTest::newRow("merged cells keep the columns")
        << document("\\trowd\\clmgf\\cellx2000\\clmrg\\cellx4000\\cellx6000\\pard\\intbl wide\\cell\\cell c\\cell\\row"
                    "\\trowd\\clvmgf\\cellx2000\\cellx4000\\cellx6000\\pard\\intbl tall\\cell e\\cell f\\cell\\row"
                    "\\trowd\\clvmrg\\cellx2000\\cellx4000\\cellx6000\\pard\\intbl\\cell h\\cell i\\cell\\row"
                    "\\pard after\\par")
        << u"wide\t\tc\ntall\te\tf\n\th\ti\nafter\n"_qs;
    QTest::newRow("a cell's paragraphs, breaks, tabs and list on its one line")
        << document("\\trowd\\cellx3000\\cellx6000\\pard\\intbl first\\par\\pard\\intbl\\par\\pard\\intbl second\\line "
                    "third\\tab fourth\\par\\pard\\intbl\\ls1\\ilvl0 item\\cell\\pard\\intbl b\\cell\\row\\pard after\\par")
        << u"first second third fourth 5. item\tb\nafter\n"_qs;
    QTest::newRow("a table in a cell")
        << document("\\trowd\\cellx3000\\cellx6000\\pard\\intbl outer\\par\\pard\\intbl\\itap2 in1\\nestcell in2\\nestcell"
                    "{\\*\\nesttableprops\\trowd\\cellx1000\\cellx2000\\nestrow}{\\nonesttables\\par}"
                    "\\pard\\intbl\\itap1 end\\cell right\\cell\\row\\pard after\\par")
        << u"outer in1 in2 end\tright\nafter\n"_qs;
    QTest::newRow("hidden text and kept groups left out")
        << document("\\pard shown {\\v hidden }words{\\*\\bkmkstart mark}{\\*\\bkmkend mark}.\\par"
                    "{\\header\\pard head\\par}\\pard more\\par")
        << u"shown words.\nmore\n"_qs;
    QTest::newRow("pictures left out")
        << document("\\pard before " + pictureGroup() + " after\\par") << u"before  after\n"_qs;
    QTest::newRow("a link shows its text")
        << document("\\pard see {\\field{\\*\\fldinst HYPERLINK \"https://example.org/\"}{\\fldrslt the site}}.\\par")
        << u"see the site.\n"_qs;
    QTest::newRow("notes after the text, in the order of their marks, a table's too")
        << document("\\pard one{\\super\\chftn{\\*\\footnote\\pard{\\super\\chftn} First note.}} and"
                    "{\\super\\chftn{\\*\\footnote\\pard{\\super\\chftn} Second\\par note.}}\\par"
                    "\\trowd\\cellx3000\\pard\\intbl cell{\\super\\chftn{\\*\\footnote\\pard{\\super\\chftn} Third.}}"
                    "\\cell\\row\\pard last\\par")
        << u"one1 and2\ncell3\nlast\n\n1  First note.\n2  Second note.\n3  Third.\n"_qs;
}

void tst_VisibleText::text()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    QTextDocument document;
    rtf::read(rtf, document);
    QCOMPARE(rtf::visibleText(document), expected);
}

void tst_VisibleText::htmlLinearInTheNotes()
{
    // One paragraph of many notes, whose anchors the page leaves out: taking each out once
    // laid the whole paragraph out again.
    const auto fastest = [](int notes) {
        QByteArray body = "\\pard ";
        for (int i = 0; i < notes; ++i)
            body += "word{\\super\\chftn{\\*\\footnote\\pard{\\super\\chftn} note " + QByteArray::number(i) + "}} ";
        const QByteArray rtf = document(body + "\\par");
        qint64 best = std::numeric_limits<qint64>::max();
        for (int run = 0; run < 3; ++run) {
            QTextDocument loaded;
            rtf::read(rtf, loaded);
            QElapsedTimer timer;
            timer.start();
            const QByteArray html = rtf::visibleHtml(loaded);
            best = std::min(best, timer.nsecsElapsed());
            const QByteArray last = "note " + QByteArray::number(notes - 1);
            if (!html.contains(last) || html.contains("\xEF\xBF\xBC")) // every note, no anchor
                return qint64(-1);
        }
        return best;
    };
    const qint64 small = fastest(500);
    const qint64 large = fastest(2000);
    QVERIFY(small > 0 && large > 0);
    QVERIFY2(double(large) / double(small) < 8,
             qPrintable(u"%1 us for 500 notes, %2 us for 2000"_qs.arg(small / 1000).arg(large / 1000)));
}

QTEST_MAIN(tst_VisibleText)
#include "tst_visibletext.moc"
