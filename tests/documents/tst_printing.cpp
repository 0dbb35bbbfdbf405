#include "documents/DocumentCommands.h"
#include "documents/frmDocument.h"
#include "platform/FontLineGaps.h"
#include "platform/RichTextBox.h"
#include "support/DocumentArea.h"
#include "support/PdfPages.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMdiArea>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;
using quillstow::documents::DocumentCommands;
using quillstow::documents::frmDocument;
using quillstow::testing::DialogScript;

namespace {

using Word = quillstow::testing::PdfWord;
using Page = quillstow::testing::PdfPage;
using quillstow::testing::pdfPages;

void requireTool(const QString& program)
{
    if (QStandardPaths::findExecutable(program).isEmpty())
        QFAIL(qPrintable(program + u" is not installed"_s));
}

const Word* findWord(const Page& page, const QString& text)
{
    for (const Word& word : page.words) {
        if (word.text == text)
            return &word;
    }
    return nullptr;
}

// The first word of every line of every page.
QList<QList<Word>> linesOf(const QList<Page>& pages)
{
    QList<QList<Word>> lines;
    for (const Page& page : pages) {
        lines.append(QList<Word>());
        double lastY = -1000;
        for (const Word& word : page.words) {
            if (qAbs(word.y - lastY) > 3) // a new line
                lines.last().append(word);
            lastY = word.y;
        }
    }
    return lines;
}

// Where the lines and the pages break: the first word of every line, and a mark where each
// page begins.
QStringList lineStarts(const QList<QList<Word>>& lines)
{
    QStringList starts;
    for (qsizetype page = 0; page < lines.size(); ++page) {
        starts.append(u"(page %1)"_s.arg(page + 1));
        for (const Word& line : lines[page])
            starts.append(line.text);
    }
    return starts;
}

// The runs of lines of one font and size, as both sides set them: how far each run's last
// line stands below its first, in points, with the run's first word and number of lines.
struct Run {
    QString first;
    int lines = 0;
    double ours = 0;
    double theirs = 0;
};

QList<Run> runsOf(const QList<QList<Word>>& ours, const QList<QList<Word>>& theirs)
{
    QList<Run> runs;
    for (qsizetype page = 0; page < ours.size() && page < theirs.size(); ++page) {
        const QList<Word>& a = ours[page];
        const QList<Word>& b = theirs[page];
        qsizetype start = 0;
        for (qsizetype line = 1; line <= a.size() && line <= b.size(); ++line) {
            const bool sameRun = line < a.size() && line < b.size()
                && qAbs(a[line].height - a[line - 1].height) < 0.01
                && qAbs(b[line].height - b[line - 1].height) < 0.01;
            if (sameRun)
                continue;
            if (line - start > 1)
                runs.append({a[start].text, int(line - start), a[line - 1].y - a[start].y, b[line - 1].y - b[start].y});
            start = line;
        }
    }
    return runs;
}

QByteArray rtfWith(const QByteArray& pageWords, const QByteArray& body)
{
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss Arial;}"
           "{\\f2\\fswiss Calibri;}{\\f3\\froman Cambria;}{\\f4\\fmodern Courier New;}{\\f5\\fswiss Helvetica;}"
           "{\\f6\\fmodern Courier;}{\\f7\\froman Times;}}"
        + pageWords + "\\f0\\fs24 " + body + "}";
}

} // namespace

class tst_Printing final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void indentsAndMarginsOnPaper_data();
    void indentsAndMarginsOnPaper();
    void chosenPagesInChosenOrder_data();
    void chosenPagesInChosenOrder();
    void linesBreakAsInLibreOffice_data();
    void linesBreakAsInLibreOffice();
    void furnitureFillingThePage();
    void sectionsStartPagesAsTheySay_data();
    void sectionsStartPagesAsTheySay();
    void pageNumbersBySection_data();
    void pageNumbersBySection();
    void noteWrittenInACellRunsAcrossThePage();
    void printingTimeGrowsWithTheText();
    void noSpaceBesideParagraphsOfTheSameStyle();
    void rowsBreakUnlessKeptTogether_data();
    void rowsBreakUnlessKeptTogether();
    void headerRowsOnEveryPageOfTheirTable();
    void headerRowsTallerThanHalfAPageShownOnce();
    void footnoteTallerThanThePageGoesOn();

private:
    frmDocument* openDocument(const QByteArray& rtf);
    QList<Page> print(const std::function<void(QPrinter&)>& choose, double top = 0, double bottom = 0);

    std::optional<quillstow::testing::DocumentArea> m_documents;
    QTemporaryDir m_folder;
};

void tst_Printing::initTestCase()
{
    requireTool(u"pdftotext"_s);
    // As the program does at start-up.
    quillstow::platform::useWordProcessorLineGaps();
}

void tst_Printing::init()
{
    m_documents.emplace();
}

void tst_Printing::cleanup()
{
    m_documents.reset();
}

// Through File > Open, as a user opens a file.
frmDocument* tst_Printing::openDocument(const QByteArray& rtf)
{
    const QString path = m_folder.filePath(u"document.rtf"_s);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return nullptr;
    file.write(rtf);
    file.close();
    DialogScript& dialogs = m_documents->dialogs();
    dialogs.answers = QStringList{path};
    m_documents->commands()->fileOpen();
    return m_documents->commands()->activeDocument();
}

// File > Print, with the print dialog accepted after `choose` has set it up as a user
// would; the pages that came out.
QList<Page> tst_Printing::print(const std::function<void(QPrinter&)>& choose, double top, double bottom)
{
    const QString pdf = m_folder.filePath(u"printed.pdf"_s);
    QFile::remove(pdf);
    DialogScript& dialogs = m_documents->dialogs();
    dialogs.answers = QStringList{u"print"_s};
    dialogs.setUpPrinter = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        if (choose)
            choose(printer);
    };
    m_documents->commands()->filePrint();
    return QFile::exists(pdf) ? pdfPages(pdf, top, bottom) : QList<Page>();
}

void tst_Printing::indentsAndMarginsOnPaper_data()
{
    QTest::addColumn<QByteArray>("pageWords");
    QTest::addColumn<QSizeF>("paper");      // points
    QTest::addColumn<QPointF>("marginCorner"); // left and top margin, points
    QTest::newRow("letter, inch margins")
        << QByteArray("\\paperw12240\\paperh15840\\margl1440\\margr1440\\margt1440\\margb1440")
        << QSizeF(612, 792) << QPointF(72, 72);
    QTest::newRow("A4 across, 2 cm margins")
        << QByteArray("\\paperw16838\\paperh11906\\margl1134\\margr1134\\margt1134\\margb1134\\landscape")
        << QSizeF(841.9, 595.3) << QPointF(56.7, 56.7);
    QTest::newRow("wide left margin") << QByteArray("\\paperw12240\\paperh15840\\margl2880\\margt720")
                                      << QSizeF(612, 792) << QPointF(144, 36);
    // A file without a page setup: the chosen paper, with an inch all round, as
    // LibreOffice prints it.
    QTest::newRow("no page setup") << QByteArray() << QSizeF(612, 792) << QPointF(72, 72);
}

// Indents and margins measured on the printed page: a 0.25 in first-line indent, a 0.5 in
// left indent and a 0.25 in hanging indent, from the document's own left margin.
void tst_Printing::indentsAndMarginsOnPaper()
{
    QFETCH(QByteArray, pageWords);
    QFETCH(QSizeF, paper);
    QFETCH(QPointF, marginCorner);
    QVERIFY(openDocument(rtfWith(pageWords, "\\pard Margin words\\par\\pard\\fi360 First line\\par"
                                            "\\pard\\li720 Indented text\\par\\pard\\li720\\fi-360 Hanging text\\par")));
    const QList<Page> pages = print([](QPrinter& printer) {
        printer.setPageSize(QPageSize(QPageSize::Letter));
        printer.setPageOrientation(QPageLayout::Portrait);
    });
    QCOMPARE(pages.size(), 1);
    const Page& page = pages.first();
    QCOMPARE(qRound(page.width), qRound(paper.width()));
    QCOMPARE(qRound(page.height), qRound(paper.height()));
    const struct {
        const char16_t* word;
        double indent; // points
    } expected[] = {{u"Margin", 0}, {u"First", 18}, {u"Indented", 36}, {u"Hanging", 18}};
    for (const auto& [text, indent] : expected) {
        const Word* word = findWord(page, QString::fromUtf16(text));
        QVERIFY2(word, qPrintable(QString::fromUtf16(text)));
        QVERIFY2(qAbs(word->x - (marginCorner.x() + indent)) < 1.0,
                 qPrintable(u"%1 at %2 pt, not %3"_s.arg(QString::fromUtf16(text)).arg(word->x).arg(marginCorner.x() + indent)));
    }
    // The first line's top sits on the top margin, within its line's leading.
    const double top = findWord(page, u"Margin"_s)->y;
    QVERIFY2(top >= marginCorner.y() - 0.5 && top < marginCorner.y() + 6, qPrintable(QString::number(top)));
}

void tst_Printing::chosenPagesInChosenOrder_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<int>("copies");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("all") << 0 << 0 << false << 1 << QStringList{u"Alpha"_s, u"Bravo"_s, u"Charlie"_s, u"Delta"_s};
    QTest::newRow("pages 2 to 3") << 2 << 3 << false << 1 << QStringList{u"Bravo"_s, u"Charlie"_s};
    QTest::newRow("reverse") << 0 << 0 << true << 1 << QStringList{u"Delta"_s, u"Charlie"_s, u"Bravo"_s, u"Alpha"_s};
    QTest::newRow("pages 2 to 3, reverse") << 2 << 3 << true << 1 << QStringList{u"Charlie"_s, u"Bravo"_s};
    QTest::newRow("page 4 to past the end") << 4 << 9 << false << 1 << QStringList{u"Delta"_s};
    QTest::newRow("past the end") << 5 << 9 << false << 1 << QStringList{};
    QTest::newRow("two copies of 1 to 2, reverse")
        << 1 << 2 << true << 2 << QStringList{u"Bravo"_s, u"Alpha"_s, u"Bravo"_s, u"Alpha"_s};
}

// "Pages from ... to", Reverse and copies, as the print dialog offers them.
void tst_Printing::chosenPagesInChosenOrder()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, reverse);
    QFETCH(int, copies);
    QFETCH(QStringList, expected);
    QVERIFY(openDocument(rtfWith({}, "\\pard Alpha\\page Bravo\\page Charlie\\page Delta\\par")));
    const QList<Page> pages = print([&](QPrinter& printer) {
        if (from > 0) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(from, to);
        }
        printer.setPageOrder(reverse ? QPrinter::LastPageFirst : QPrinter::FirstPageFirst);
        printer.setCopyCount(copies);
        printer.setCollateCopies(true);
    });
    QStringList printed;
    for (const Page& page : pages)
        printed.append(page.firstWord());
    QCOMPARE(printed, expected);
}

// Printed text breaks its lines at the same words and its pages at the same lines as
// LibreOffice's print of the same file, its lines as far apart, with the document's fonts
// resolved to the same metric-compatible faces, in sizes that do and do not come to whole
// pixels on a screen. Among them: Calibri, whose face's two ascents differ, and a Courier
// New line of exactly as many characters as the line holds.
void tst_Printing::linesBreakAsInLibreOffice_data()
{
    QTest::addColumn<QByteArray>("paragraphs");
    const QByteArray words =
        "The quick brown fox jumps over the lazy dog while seven wizards quietly judge boxing "
        "matches, and a jovial mayor of the town reads aloud from a weathered almanac of "
        "forgotten harvests, measuring each sentence against the patience of his listeners. ";
    // At 10 points its first line of 72 characters fills the six inches between the margins.
    const QByteArray fixedPitch = "The quick brown fox jumps over the lazy dogs while seven wizards quietly judge "
                                  "boxing matches, and a jovial mayor of the town reads aloud. ";
    QTest::newRow("the common document fonts")
        << QByteArray("\\pard\\sa120 " + words + words + words + "\\par\\pard\\sa120\\fi720\\f1\\fs22 " + words
                      + words + "\\par\\pard\\li1440\\ri720\\f0\\fs28 " + words + words + "\\par\\pard\\sa120\\f2\\fs22 "
                      + words + words + "\\par\\pard\\fi-360\\li360\\f3\\fs21 " + words + words + "\\par\\pard\\f4\\fs22 "
                      + words + "\\par\\pard\\f4\\fs20 " + fixedPitch + fixedPitch + "\\par\\pard\\f0\\fs24 ");
    // As converters such as pandoc name them.
    QTest::newRow("PostScript fonts")
        << QByteArray("\\pard\\sa180\\f5\\fs24 " + words + words + words + "\\par\\pard\\sa180\\f6\\fs20 " + fixedPitch
                      + fixedPitch + "\\par\\pard\\sa180\\f7\\fs24 " + words + words + words + "\\par\\pard\\f5\\fs28 "
                      + words + words + "\\par\\pard\\f0\\fs24 ");
}

void tst_Printing::linesBreakAsInLibreOffice()
{
    const QString soffice = QStandardPaths::findExecutable(u"soffice"_s);
    if (soffice.isEmpty()) {
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("soffice is not installed; it is needed in CI");
        QSKIP("soffice is not installed");
    }
    QFETCH(QByteArray, paragraphs);
    // Long enough to go on to a second page.
    const QByteArray body = paragraphs + paragraphs + "\\par";
    const QByteArray rtf = rtfWith("\\paperw12240\\paperh15840\\margl1800\\margr1800\\margt1440\\margb1440", body);
    QVERIFY(openDocument(rtf));
    const QList<Page> ours = print({}, 72, 72);

    const QString profile = u"-env:UserInstallation="_s + QUrl::fromLocalFile(m_folder.filePath(u"profile"_s)).toString();
    const QString outDir = m_folder.filePath(u"theirs"_s);
    QProcess office;
    office.start(soffice, {profile, u"--headless"_s, u"--convert-to"_s, u"pdf"_s, u"--outdir"_s, outDir,
                           m_folder.filePath(u"document.rtf"_s)});
    QVERIFY(office.waitForFinished(120000));
    const QList<Page> theirs = pdfPages(outDir + u"/document.pdf"_s, 72, 72);
    QVERIFY(!theirs.isEmpty());
    const QList<QList<Word>> ourLines = linesOf(ours);
    const QList<QList<Word>> theirLines = linesOf(theirs);
    QCOMPARE(lineStarts(ourLines), lineStarts(theirLines));
    // Each side rounds a line's height to its own units, so a twip (0.05 pt) a line may
    // part them, and LibreOffice places its lines to a tenth of a point.
    for (const Run& run : runsOf(ourLines, theirLines)) {
        QVERIFY2(qAbs(run.ours - run.theirs) <= 0.15 + 0.05 * (run.lines - 1),
                 qPrintable(u"%1 lines from \"%2\" span %3 pt, in LibreOffice %4 pt"_s.arg(run.lines)
                                .arg(run.first)
                                .arg(run.ours)
                                .arg(run.theirs)));
    }
}

// A header taller than the paper leaves the text no room: the text still prints, a little
// on each page, and the pages stay few.
void tst_Printing::furnitureFillingThePage()
{
    QByteArray header = "{\\header\\pard\\fs48 ";
    for (int line = 0; line < 60; ++line)
        header += "Letterhead line\\par ";
    header += "}";
    QByteArray body;
    for (int line = 0; line < 40; ++line)
        body += "\\pard Body line " + QByteArray::number(line) + "\\par ";
    QVERIFY(openDocument(rtfWith("\\paperw12240\\paperh15840" + header, body)));
    const QList<Page> pages = print({});
    QVERIFY(!pages.isEmpty());
    QVERIFY2(pages.size() <= 40, qPrintable(QString::number(pages.size())));
    QStringList seen;
    for (const Page& page : pages) {
        for (const Word& word : page.words) {
            if (word.text == u"Body")
                seen.append(word.text);
        }
    }
    QCOMPARE(seen.size(), 40);
}

void tst_Printing::sectionsStartPagesAsTheySay_data()
{
    QTest::addColumn<QByteArray>("breakWords"); // the second section's
    QTest::addColumn<int>("pages");
    QTest::newRow("a new page, as sections start by default") << QByteArray() << 2;
    QTest::newRow("a new page, said") << QByteArray("\\sbkpage") << 2;
    QTest::newRow("running on") << QByteArray("\\sbknone") << 1;
    QTest::newRow("in the next column") << QByteArray("\\sbkcol") << 1;
}

// Two short sections: on one page when the second runs on, else each on its own.
void tst_Printing::sectionsStartPagesAsTheySay()
{
    QFETCH(QByteArray, breakWords);
    QFETCH(int, pages);
    QVERIFY(openDocument(rtfWith("\\paperw12240\\paperh15840", "\\pard First section\\par\\sect\\sectd" + breakWords
                                 + "\\pard Second section\\par\\sect\\sectd\\sbknone\\pard Third section\\par")));
    const QList<Page> printed = print({});
    QCOMPARE(printed.size(), pages);
    QVERIFY(findWord(printed.last(), u"Third"_s));
}

void tst_Printing::pageNumbersBySection_data()
{
    QTest::addColumn<QByteArray>("sectionWords"); // the second section's
    QTest::addColumn<QStringList>("footers");     // each page's
    QTest::newRow("numbered on") << QByteArray()
                                 << QStringList{u"No 1 of 3 here 1"_s, u"No 2 of 3 here 2"_s, u"No 3 of 3 here 2"_s};
    QTest::newRow("numbered again from a given number")
        << QByteArray("\\pgnrestart\\pgnstarts7")
        << QStringList{u"No 1 of 3 here 1"_s, u"No 7 of 3 here 2"_s, u"No 8 of 3 here 2"_s};
    QTest::newRow("margins past the paper's edges, which the first section's stand in for")
        << QByteArray("\\marglsxn30000\\margrsxn30000\\margtsxn30000")
        << QStringList{u"No 1 of 3 here 1"_s, u"No 2 of 3 here 2"_s, u"No 3 of 3 here 2"_s};
    QTest::newRow("numbered again in capital roman numbers")
        << QByteArray("\\pgnrestart\\pgnucrm")
        << QStringList{u"No 1 of 3 here 1"_s, u"No I of 3 here 2"_s, u"No II of 3 here 2"_s};
    QTest::newRow("on an odd page, after a blank one")
        << QByteArray("\\sbkodd")
        << QStringList{u"No 1 of 4 here 2"_s, QString(), u"No 3 of 4 here 2"_s, u"No 4 of 4 here 2"_s};
    QTest::newRow("on an even page, which it is")
        << QByteArray("\\sbkeven") << QStringList{u"No 1 of 3 here 1"_s, u"No 2 of 3 here 2"_s, u"No 3 of 3 here 2"_s};
    QTest::newRow("a start without a restart numbers on")
        << QByteArray("\\pgnstarts7") << QStringList{u"No 1 of 3 here 1"_s, u"No 2 of 3 here 2"_s, u"No 3 of 3 here 2"_s};
}

// PAGE counts on through the sections unless one starts over; NUMPAGES counts the pages,
// SECTIONPAGES those of the page's own section.
void tst_Printing::pageNumbersBySection()
{
    QFETCH(QByteArray, sectionWords);
    QFETCH(QStringList, footers);
    const QByteArray footer = "{\\footer\\pard No {\\field{\\*\\fldinst PAGE}{\\fldrslt 9}} of {\\field{\\*\\fldinst "
                              "NUMPAGES}{\\fldrslt 9}} here {\\field{\\*\\fldinst SECTIONPAGES}{\\fldrslt 9}}\\par}";
    QVERIFY(openDocument(rtfWith("\\paperw12240\\paperh15840", "\\sectd" + footer + "\\pard Opening\\par\\sect\\sectd"
                                 + sectionWords + "\\pard Middle\\page Closing\\par")));
    const QList<Page> pages = print({});
    QStringList seen;
    for (const Page& page : pages) {
        QStringList words;
        for (const Word& word : page.words) {
            if (word.y > 700) // the footer's line, under the text
                words.append(word.text);
        }
        seen.append(words.join(u' '));
    }
    QCOMPARE(seen, footers);
}

// A footnote that a converter wrote with the table words of the cell it stands in: its text
// at the foot of the page, across the text's width, not in a column of its own.
void tst_Printing::noteWrittenInACellRunsAcrossThePage()
{
    QVERIFY(openDocument(rtfWith("\\paperw12240\\paperh15840",
        "\\trowd\\trgaph120\\cellx1500\\cellx9000\\pard\\intbl Kernel{\\super\\chftn}{\\*\\footnote\\chftn\\~\\plain"
        "\\pard\\intbl {\\pard\\intbl\\sa180 Older kernel versions may work as well as this one does.\\par}}\\cell"
        "\\pard\\intbl Tier one\\cell\\row\\pard After the table.\\par")));
    const QList<Page> pages = print({});
    QCOMPARE(pages.size(), 1);
    const Word* older = findWord(pages.first(), u"Older"_s);
    const Word* one = findWord(pages.first(), u"does."_s);
    QVERIFY(older && one);
    QCOMPARE(one->y, older->y); // one line
    QVERIFY2(older->y > findWord(pages.first(), u"After"_s)->y, "the note stands at the page's foot");
}

// Laying a document out to print is made ready before it is laid out: a text four times as
// long takes about four times as long, not sixteen (it once took minutes for 300 pages).
void tst_Printing::printingTimeGrowsWithTheText()
{
    const auto timeFor = [this](int paragraphs) {
        QByteArray body;
        for (int i = 0; i < paragraphs; ++i)
            body += "\\pard\\fi360\\sa120\\keepn Paragraph " + QByteArray::number(i)
                + " with an indent, some space after it and {\\f4 fixed pitch words} in it.\\par"
                  "\\pard\\li720\\box\\brdrs\\brsp40 Boxed " + QByteArray::number(i) + "\\par";
        if (!openDocument(rtfWith("\\paperw12240\\paperh15840", body)))
            return qint64(-1);
        QElapsedTimer timer;
        timer.start();
        const QList<Page> pages = print({});
        return pages.isEmpty() ? qint64(-1) : std::max<qint64>(timer.elapsed(), 1);
    };
    timeFor(50); // fonts and the printer engine warmed up
    const qint64 small = timeFor(400);
    const qint64 large = timeFor(1600);
    QVERIFY(small > 0 && large > 0);
    QVERIFY2(large <= 6 * small + 200, qPrintable(u"%1 ms for 400 paragraph pairs, %2 ms for 1600"_s.arg(small).arg(large)));
}

// Paragraphs of one style that ask for it (\\contextualspace, as list items in other word
// processors' files do) take no space between them; the one of another style after them does.
void tst_Printing::noSpaceBesideParagraphsOfTheSameStyle()
{
    const QByteArray item = "\\pard\\s34\\li720\\sa320\\contextualspace ";
    QVERIFY(openDocument(rtfWith("\\paperw12240\\paperh15840",
                                 item + "Alpha item\\par" + item + "Bravo item\\par" + item + "Charlie item\\par"
                                     + "\\pard\\s0\\sa320 Delta body\\par\\pard\\s0 Echo body\\par")));
    const QList<Page> pages = print({});
    QCOMPARE(pages.size(), 1);
    const auto top = [&](const char16_t* text) { return findWord(pages.first(), QString::fromUtf16(text))->y; };
    const double line = top(u"Bravo") - top(u"Alpha");
    QVERIFY2(qAbs(line - 13.8) < 0.5, qPrintable(QString::number(line)));
    QVERIFY(qAbs(top(u"Charlie") - top(u"Bravo") - line) < 0.2);
    // The last item's space after stands before a paragraph of another style: 16 points.
    QVERIFY2(qAbs(top(u"Delta") - top(u"Charlie") - line - 16) < 0.5, qPrintable(QString::number(top(u"Delta") - top(u"Charlie"))));
    QVERIFY(qAbs(top(u"Echo") - top(u"Delta") - line - 16) < 0.5);
}

void tst_Printing::rowsBreakUnlessKeptTogether_data()
{
    QTest::addColumn<QByteArray>("rowWords");
    QTest::addColumn<bool>("broken");
    QTest::newRow("a row breaks between its lines") << QByteArray() << true;
    QTest::newRow("a row the file keeps together") << QByteArray("\\trkeep") << false;
}

// A tall row at the foot of a page: its first lines there and the rest on the next page, or
// all of it on the next when the file keeps it together; its cells' lines never cut.
void tst_Printing::rowsBreakUnlessKeptTogether()
{
    QFETCH(QByteArray, rowWords);
    QFETCH(bool, broken);
    QByteArray body;
    for (int line = 0; line < 40; ++line)
        body += "\\pard Filler line " + QByteArray::number(line) + "\\par";
    QByteArray cell;
    for (int line = 0; line < 12; ++line)
        cell += "Cell line " + QByteArray::number(line) + "\\par ";
    body += "\\trowd" + rowWords + "\\cellx4000\\cellx8000\\pard\\intbl " + cell + "end\\cell\\pard\\intbl Beside\\cell\\row"
        + "\\pard After the table.\\par";
    QVERIFY(openDocument(rtfWith("\\paperw12240\\paperh15840\\margt1440\\margb1440", body)));
    const QList<Page> pages = print({});
    QCOMPARE(pages.size(), 2);
    QCOMPARE(bool(findWord(pages.first(), u"Cell"_s)), broken);
    QVERIFY(findWord(pages.last(), u"end"_s));
    int lines = 0;
    for (const Page& page : pages)
        for (const Word& word : page.words)
            lines += word.text == u"Cell" ? 1 : 0;
    QCOMPARE(lines, 12); // each line once: none cut, none on both pages
}

// A long table's header rows (\\trhdr) head each page it goes on to, its other rows printed
// once each; the text after the table does not repeat them.
void tst_Printing::headerRowsOnEveryPageOfTheirTable()
{
    const QByteArray rowWords = "\\trgaph108\\trbrdrt\\brdrs\\brdrw10\\trbrdrb\\brdrs\\brdrw10\\trbrdrh\\brdrs\\brdrw10"
                                "\\cellx3000\\cellx6000";
    QByteArray body = "\\pard Before the table.\\par\\trowd\\trhdr" + rowWords
        + "\\pard\\intbl Station\\cell\\pard\\intbl Depth\\cell\\row";
    for (int row = 0; row < 100; ++row)
        body += "\\trowd" + rowWords + "\\pard\\intbl Post " + QByteArray::number(row) + "\\cell\\pard\\intbl "
            + QByteArray::number(row * 3) + " m\\cell\\row";
    for (int line = 0; line < 60; ++line)
        body += "\\pard After the table " + QByteArray::number(line) + "\\par";
    QVERIFY(openDocument(rtfWith("\\paperw12240\\paperh15840", body)));
    const QList<Page> pages = print({});
    QVERIFY(pages.size() >= 3);
    int posts = 0;
    for (qsizetype page = 0; page < pages.size(); ++page) {
        const QList<Word>& words = pages[page].words;
        QVERIFY(!words.isEmpty());
        const Word* header = findWord(pages[page], u"Station"_s);
        const bool tableGoesOn = page > 0 && findWord(pages[page], u"Post"_s) && !findWord(pages[page - 1], u"After"_s);
        if (page > 0)
            QCOMPARE(bool(header), tableGoesOn);
        if (header) // above every row of the page
            for (const Word& word : words)
                QVERIFY(word.text != u"Post" || word.y > header->y + 5);
        for (const Word& word : words)
            posts += word.text == u"Post" ? 1 : 0;
    }
    QCOMPARE(posts, 100);
}

// Header rows that would leave a page little room for anything else head only their first.
void tst_Printing::headerRowsTallerThanHalfAPageShownOnce()
{
    QByteArray header;
    for (int line = 0; line < 30; ++line)
        header += "Heading line\\par ";
    QByteArray body = "\\trowd\\trhdr\\cellx3000\\pard\\intbl " + header + "\\cell\\row";
    for (int row = 0; row < 120; ++row)
        body += "\\trowd\\cellx3000\\pard\\intbl Post " + QByteArray::number(row) + "\\cell\\row";
    QVERIFY(openDocument(rtfWith("\\paperw12240\\paperh15840", body + "\\pard After.\\par")));
    const QList<Page> pages = print({});
    int headings = 0;
    for (const Page& page : pages)
        for (const Word& word : page.words)
            headings += word.text == u"Heading" ? 1 : 0;
    QCOMPARE(headings, 30);
    QVERIFY2(pages.size() <= 4, qPrintable(QString::number(pages.size())));
}

// A footnote taller than its page's foot: its first lines under the text of its reference's
// page, the rest at the foot of the pages after, every line once and below that page's text.
void tst_Printing::footnoteTallerThanThePageGoesOn()
{
    QByteArray note;
    for (int line = 0; line < 140; ++line)
        note += "Note line " + QByteArray::number(line) + " with words enough to make it long. ";
    QByteArray body;
    for (int line = 0; line < 5; ++line)
        body += "\\pard Body line before " + QByteArray::number(line) + "\\par";
    body += "\\pard The reference stands here{\\super\\chftn}{\\*\\footnote\\pard\\plain{\\super\\chftn} " + note + "}.\\par";
    for (int line = 0; line < 60; ++line)
        body += "\\pard Body line after " + QByteArray::number(line) + "\\par";
    QVERIFY(openDocument(rtfWith("\\paperw12240\\paperh15840", body)));
    const QList<Page> pages = print({});
    QVERIFY(pages.size() >= 2);
    QVERIFY(findWord(pages.first(), u"reference"_s));
    QSet<QString> seen;
    int lines = 0;
    for (const Page& page : pages) {
        double lowestBody = 0;
        double highestNote = page.height;
        for (qsizetype i = 0; i < page.words.size(); ++i) {
            const Word& word = page.words[i];
            if (word.text == u"Body")
                lowestBody = std::max(lowestBody, word.y);
            if (word.text == u"Note" && i + 2 < page.words.size()) {
                highestNote = std::min(highestNote, word.y);
                seen.insert(page.words[i + 2].text);
                ++lines;
            }
        }
        QVERIFY2(lowestBody < highestNote, "a note line stands among the text");
    }
    QCOMPARE(lines, 140);
    QCOMPARE(seen.size(), 140); // each once
    QVERIFY(findWord(pages.first(), u"Note"_s));
}

QTEST_MAIN(tst_Printing)
#include "tst_printing.moc"
