// A large document is parsed on a thread of its own while the calling thread builds it.
// Whatever the file holds, the document must come out as one thread makes it: the same
// content and formats (the dump), the same HTML and the same RTF written back, kept
// groups and pictures included.

#include "rtf/Codec.h"
#include "rtf/WriterDump.h"

#include <QDirIterator>
#include <QFile>
#include <QTest>
#include <QTextDocument>

using namespace quillstow;

namespace {

struct Read {
    QByteArray dump;
    QString html;
    QByteArray rtf;
};

Read readWith(const QByteArray& bytes, rtf::ReadThreads threads)
{
    QTextDocument document;
    rtf::read(bytes, document, threads);
    return {rtf::dump(document), document.toHtml(), rtf::write(document)};
}

// A body that repeats, each time with other numbers, every construct whose building
// depends on more than the text: lists numbered by their \listtext marker alone, old
// \pn lists, a table planned ahead with a merged cell and a table inside a cell, fields,
// bookmarks and notes (the parser asks where the build stands), a picture, hidden text,
// and a colour and a font added to the tables halfway through.
QByteArray mixedDocument(int repeats)
{
    QByteArray body;
    for (int i = 0; i < repeats; ++i) {
        const QByteArray n = QByteArray::number(i);
        body += "\\pard\\plain Paragraph " + n + " {\\b bold} {\\i\\cf1 italic} \\u8364? end.\\par\n";
        body += "{\\listtext " + n + ".\\tab}\\pard\\ls7\\ilvl0 marker item " + n + "\\par\n";
        body += "{\\pntext\\f0 " + n + ")\\tab}{\\*\\pn\\pnlvlbody\\pndec\\pnstart" + n
            + "{\\pntxta )}}\\pard old list " + n + "\\par\n";
        body += "\\pard\\trowd\\trgaph108\\clmgf\\cellx2000\\clmrg\\cellx4000\\cellx6000"
                "\\pard\\intbl merged " + n + "\\cell\\cell right\\cell\\row\n";
        body += "\\trowd\\cellx3000\\cellx6000\\pard\\intbl outer {\\*\\nesttableprops"
                "\\trowd\\cellx1000\\cellx2000\\nestrow}\\itap2 in\\nestcell two\\nestcell"
                "{\\*\\nesttableprops\\trowd\\cellx1000\\cellx2000\\nestrow}\\itap1\\cell b\\cell\\row\n";
        body += "\\pard A {\\field{\\*\\fldinst HYPERLINK \"https://example.org/" + n
            + "\"}{\\fldrslt link " + n + "}} and {\\*\\bkmkstart m" + n + "}mark{\\*\\bkmkend m" + n + "}.";
        body += "{\\super\\chftn}{\\footnote\\pard\\plain{\\super\\chftn} Note " + n + ".}\\par\n";
        body += "{\\v hidden " + n + "}{\\*\\unknowndest kept " + n + "}shown\\par\n";
        if (i % 50 == 0)
            body += "{\\pict\\pngblip\\picw1\\pich1\\picwgoal300\\pichgoal300 "
                    "89504e470d0a1a0a0000000d4948445200000001000000010806000000"
                    "1f15c4890000000d4944415478da63f8cfc0f01f0005000200a0b9e2e60000000049454e44ae426082}\\par\n";
        if (i == repeats / 2) {
            // The first text in a colour and a font that the change defines.
            body += "\\pard{\\f3\\cf2\\strike before the change}\\par\n";
            body += "{\\colortbl;\\red200\\green0\\blue0;\\red0\\green0\\blue200;}";
            body += "{\\fonttbl{\\f0 Times New Roman;}{\\f3 Courier New;}}";
            body += "\\deftab1080 ";
        }
        body += "\\pard{\\f3\\cf2 after the change " + n + "}\\par\n";
    }
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}"
           "{\\colortbl;\\red0\\green128\\blue0;}\n" + body + "}";
}

// Paragraphs of runs in a few formats and nothing the parser waits for: steps fill their
// pieces to the brim, so text and states cross from one piece to the next at every place.
QByteArray runsDocument(int paragraphs)
{
    QByteArray body;
    for (int i = 0; i < paragraphs; ++i) {
        const QByteArray n = QByteArray::number(i);
        body += "\\pard\\plain\\li" + QByteArray::number(i % 7 * 120) + " run " + n + " {\\b bold " + n
            + "}{\\i\\cf1 italic}\\u8364? {\\fs" + QByteArray::number(20 + i % 5 * 2) + " sized} tail\\par\n";
    }
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}{\\colortbl;\\red0\\green128\\blue0;}\n" + body
        + "}";
}

} // namespace

class tst_ReaderThreads : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sameDocumentEitherWay_data();
    void sameDocumentEitherWay();
};

void tst_ReaderThreads::sameDocumentEitherWay_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Many steps, so that they travel in many pieces, with the parser waiting for the
    // builder to catch up many times over.
    QTest::newRow("mixed, long") << mixedDocument(600);
    QTest::newRow("mixed, short") << mixedDocument(2);
    QTest::newRow("runs only, long") << runsDocument(5000);
    int files = 0;
    QDirIterator it(QFINDTESTDATA("fixtures"), {u"*.rtf"_qs}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QTest::newRow(qPrintable(path.section(u'/', -2))) << file.readAll();
        ++files;
    }
    QVERIFY(files >= 40);
}

void tst_ReaderThreads::sameDocumentEitherWay()
{
    QFETCH(QByteArray, bytes);
    const Read one = readWith(bytes, rtf::ReadThreads::One);
    const Read two = readWith(bytes, rtf::ReadThreads::Two);
    QCOMPARE(two.dump, one.dump);
    QCOMPARE(two.html, one.html);
    QCOMPARE(two.rtf, one.rtf);
}

QTEST_MAIN(tst_ReaderThreads)
#include "tst_reader_threads.moc"
