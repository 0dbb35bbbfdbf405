#include "documents/DocumentCommands.h"
#include "platform/FontLineGaps.h"
#include "support/DialogScript.h"
#include "support/DocumentArea.h"
#include "support/PdfPages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <optional>

using namespace Qt::StringLiterals;
using quillstow::testing::DialogScript;
using quillstow::testing::PdfPage;
using quillstow::testing::PdfWord;

namespace {

using Lines = QList<QList<PdfWord>>;

// A line's text, a note's number joined to the word after it: word processors set it
// close to the note's text or a tab away.
QString readLine(const QList<PdfWord>& line)
{
    static const QRegularExpression mark(u"^([0-9]+|[ivxlc]+)$"_s);
    QStringList words;
    for (const PdfWord& word : line)
        words.append(word.text);
    if (words.size() > 1 && mark.match(words[0]).hasMatch() && words[1].front().isUpper()) {
        words[1].prepend(words[0]);
        words.removeFirst();
    }
    return words.join(u' ');
}

QString firstWord(const QList<PdfWord>& line)
{
    return readLine(line).section(u' ', 0, 0);
}

// The page (from 1) whose lines hold `phrase`, 0 when none does.
int pageOf(const QList<Lines>& pages, const QString& phrase)
{
    for (qsizetype page = 0; page < pages.size(); ++page) {
        for (const QList<PdfWord>& line : pages[page]) {
            if (readLine(line).contains(phrase))
                return int(page + 1);
        }
    }
    return 0;
}

// The list markers of the pages, in order, each with where it stands (its line's first
// word, when that is a number, a letter or roman number with its dot or bracket, or a bullet).
QList<std::pair<QString, double>> markersOf(const QList<Lines>& pages)
{
    static const QRegularExpression marker(u"^([0-9]+(\\.[0-9]+)*\\.?|[a-z]\\)|[ivxlc]+\\.|[\u2022\u25e6\u25aa])$"_s);
    QList<std::pair<QString, double>> markers;
    for (const Lines& lines : pages) {
        for (const QList<PdfWord>& line : lines) {
            if (line.size() > 1 && marker.match(line.first().text).hasMatch())
                markers.append({line.first().text, line.first().x});
        }
    }
    return markers;
}

QList<Lines> linesOfPdf(const QString& pdf)
{
    QList<Lines> pages;
    for (const PdfPage& page : quillstow::testing::pdfPages(pdf))
        pages.append(quillstow::testing::linesByPosition(page));
    return pages;
}

// The same markers in the same order, each at the same place within a point.
void compareMarkers(const QList<Lines>& ours, const QList<Lines>& theirs)
{
    const QList<std::pair<QString, double>> a = markersOf(ours);
    const QList<std::pair<QString, double>> b = markersOf(theirs);
    QVERIFY2(!b.isEmpty(), "LibreOffice's print shows no list markers");
    QCOMPARE(a.size(), b.size());
    for (qsizetype i = 0; i < a.size(); ++i) {
        QCOMPARE(a[i].first, b[i].first);
        QVERIFY2(qAbs(a[i].second - b[i].second) < 1.0,
                 qPrintable(u"marker %1 (\"%2\") at %3 pt, in LibreOffice %4 pt"_s.arg(i + 1)
                                .arg(a[i].first)
                                .arg(a[i].second)
                                .arg(b[i].second)));
    }
}

// Each line of one page that both sides set with the same words stands as high on both,
// within `tolerance` points: paragraphs, their spacing and table rows take the same room.
void compareHeights(const Lines& ours, const Lines& theirs, double tolerance, int page)
{
    QHash<QString, double> tops;
    for (const QList<PdfWord>& line : theirs)
        tops.insert(readLine(line), line.first().y);
    int compared = 0;
    for (const QList<PdfWord>& line : ours) {
        const auto their = tops.constFind(readLine(line));
        if (their == tops.cend())
            continue;
        ++compared;
        QVERIFY2(qAbs(line.first().y - *their) <= tolerance,
                 qPrintable(u"page %1: \"%2\" at %3 pt, in LibreOffice %4 pt"_s.arg(page)
                                .arg(readLine(line).left(40))
                                .arg(line.first().y)
                                .arg(*their)));
    }
    QVERIFY2(compared * 2 >= theirs.size(), qPrintable(u"page %1: few lines alike"_s.arg(page)));
}

const PdfWord* wordOf(const QList<Lines>& pages, const QString& text)
{
    for (const Lines& lines : pages)
        for (const QList<PdfWord>& line : lines)
            for (const PdfWord& word : line)
                if (word.text == text)
                    return &word;
    return nullptr;
}

// A word drawn turned, up or down the page: taller than wide, where LibreOffice puts it.
void compareTurned(const QList<Lines>& ours, const QList<Lines>& theirs, const QString& text)
{
    const PdfWord* a = wordOf(ours, text);
    const PdfWord* b = wordOf(theirs, text);
    QVERIFY2(b && b->height > b->width, qPrintable(text + u" is not turned in LibreOffice's print"_s));
    QVERIFY2(a, qPrintable(text + u" is not printed"_s));
    QVERIFY2(a->height > a->width, qPrintable(u"%1 runs across: %2 by %3 pt"_s.arg(text).arg(a->width).arg(a->height)));
    QVERIFY2(qAbs(a->x - b->x) < 2 && qAbs(a->y - b->y) < 2,
             qPrintable(u"%1 at %2, %3 pt, in LibreOffice %4, %5 pt"_s.arg(text).arg(a->x).arg(a->y).arg(b->x).arg(b->y)));
}

// The words of `phrase`, left to right on one line, and where each begins.
std::optional<QList<double>> columnsOf(const QList<Lines>& pages, const QStringList& phrase)
{
    for (const Lines& lines : pages) {
        for (const QList<PdfWord>& line : lines) {
            QList<double> found;
            for (const PdfWord& word : line) {
                if (found.size() < phrase.size() && word.text == phrase[found.size()])
                    found.append(word.x);
            }
            if (found.size() == phrase.size())
                return found;
        }
    }
    return std::nullopt;
}

} // namespace

// Files built in LibreOffice, printed by us and by LibreOffice, read back from the PDFs as
// another program reads them.
class tst_PrintedPages final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void sameAsLibreOffice_data();
    void sameAsLibreOffice();
    void savedFilesPrintAsTheyDid_data();
    void savedFilesPrintAsTheyDid();

private:
    QList<Lines> printOurs(const QString& rtf);
    QList<Lines> printTheirs(const QString& rtf);

    std::optional<quillstow::testing::DocumentArea> m_documents;
    QTemporaryDir m_folder;
    QString m_theirs; // LibreOffice's PDFs of the fixtures
};

void tst_PrintedPages::initTestCase()
{
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        QFAIL("pdftotext is not installed");
    const QString soffice = QStandardPaths::findExecutable(u"soffice"_s);
    if (soffice.isEmpty()) {
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("soffice is not installed; it is needed in CI");
        QSKIP("soffice is not installed");
    }
    quillstow::platform::useWordProcessorLineGaps(); // as the program does at start-up
    // One LibreOffice for all the files: it takes seconds to start.
    const QDir fixtures(QFINDTESTDATA("fixtures/pages"));
    QStringList files;
    for (const QString& name : fixtures.entryList({u"*.rtf"_s}))
        files.append(fixtures.filePath(name));
    m_theirs = m_folder.filePath(u"theirs"_s);
    QProcess office;
    office.start(soffice, QStringList{u"-env:UserInstallation="_s
                                          + QUrl::fromLocalFile(m_folder.filePath(u"profile"_s)).toString(),
                                      u"--headless"_s, u"--convert-to"_s, u"pdf"_s, u"--outdir"_s, m_theirs}
                              + files);
    QVERIFY(office.waitForFinished(240000));
}

void tst_PrintedPages::init()
{
    m_documents.emplace();
}

void tst_PrintedPages::cleanup()
{
    m_documents.reset();
}

// File > Open, then File > Print to a PDF, as a user prints it.
QList<Lines> tst_PrintedPages::printOurs(const QString& rtf)
{
    m_documents->dialogs().answers = QStringList{rtf};
    m_documents->commands()->fileOpen();
    const QString pdf = m_folder.filePath(u"ours.pdf"_s);
    QFile::remove(pdf);
    DialogScript& dialogs = m_documents->dialogs();
    dialogs.answers = QStringList{u"print"_s};
    dialogs.setUpPrinter = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
    };
    m_documents->commands()->filePrint();
    if (const QString keep = qEnvironmentVariable("QUILLSTOW_KEEP_PRINTS"); !keep.isEmpty()) {
        const QString copy = keep + u'/' + QFileInfo(rtf).completeBaseName() + u".pdf"_s;
        QFile::remove(copy);
        QFile::copy(pdf, copy);
    }
    QList<Lines> pages;
    for (const PdfPage& page : quillstow::testing::pdfPages(pdf))
        pages.append(quillstow::testing::linesByPosition(page));
    return pages;
}

// LibreOffice's print of another file, made now.
QList<Lines> tst_PrintedPages::printTheirs(const QString& rtf)
{
    const QString out = m_folder.filePath(u"theirs-now"_s);
    QProcess office;
    office.start(QStandardPaths::findExecutable(u"soffice"_s),
                 {u"-env:UserInstallation="_s + QUrl::fromLocalFile(m_folder.filePath(u"profile"_s)).toString(),
                  u"--headless"_s, u"--convert-to"_s, u"pdf"_s, u"--outdir"_s, out, rtf});
    if (!office.waitForFinished(120000))
        return {};
    return linesOfPdf(out + u'/' + QFileInfo(rtf).completeBaseName() + u".pdf"_s);
}

void tst_PrintedPages::sameAsLibreOffice_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("phrases"); // each on the same page on both sides
    QTest::addColumn<QStringList>("columns"); // words of one line, in the same order
    QTest::addColumn<double>("places");       // each where LibreOffice puts it, within so many points
    QTest::addColumn<bool>("markers");        // every list marker in the same place
    QTest::addColumn<double>("heights");      // lines of the same words as high within so many points
    QTest::addColumn<QStringList>("turned");  // words that run up or down the page, where LibreOffice puts them
    QTest::newRow("letter: letterhead, page footer, two footnotes")
        << u"letter"_s
        << QStringList{u"Marrowby Shipping Company"_s, u"harbour accounts of the last quarter."_s,
                       u"Copper prices as quoted"_s, u"Tobias Ledgerwood"_s}
        << QStringList() << 0.0 << false << 0.0 << QStringList();
    QTest::newRow("page fields, a first page header of its own")
        << u"page-fields"_s << QStringList{u"Title page head"_s, u"Sheet 1 of 4"_s, u"Sheet 4 of 4"_s}
        << QStringList() << 0.0 << false << 0.0 << QStringList();
    QTest::newRow("footnotes on several pages, endnotes")
        << u"notes"_s
        << QStringList{u"Footnote 1:"_s, u"Footnote 3:"_s, u"Footnote 4:"_s, u"Footnote 6:"_s, u"Footnote 7:"_s,
                       u"Endnote text 4"_s, u"Endnote text 22"_s}
        << QStringList() << 0.0 << false << 0.0 << QStringList();
    QTest::newRow("tables: merged rows and columns, text up and down its cells")
        << u"tables"_s << QStringList{u"Quarterly harbour ledger"_s, u"Falmouth 96 and"_s}
        << QStringList{u"Region"_s, u"Spring"_s, u"Summer"_s, u"Autumn"_s} << 1.0 << false << 1.0
        << QStringList{u"Upward"_s};
    QTest::newRow("tables: wider than the margins")
        << u"tables"_s << QStringList{u"Farside"_s}
        << QStringList{u"Westward"_s, u"Northward"_s, u"Eastward"_s, u"Southward"_s} << 1.0 << false << 1.0
        << QStringList();
    QTest::newRow("tables: equal edges and zero-width merged cells, as other word processors write them")
        << u"tables-merged-by-edges"_s << QStringList{u"Title spanning the whole table"_s, u"Golf wide"_s}
        << QStringList{u"Echo"_s, u"Foxtrot"_s, u"Golf"_s} << 12.0 << false << 1.0 << QStringList();
    QTest::newRow("lists at several indents")
        << u"lists"_s << QStringList{u"Outline inner"_s, u"Hanging"_s} << QStringList() << 0.0 << true << 1.0
        << QStringList();
    QTest::newRow("empty paragraphs of several sizes and spacings, before a table too")
        << u"empty-paragraphs"_s << QStringList{u"After empty Double paragraphs 4."_s, u"Cell 11"_s} << QStringList()
        << 0.0 << false << 1.0 << QStringList();
    QTest::newRow("sections with headers of their own, the second's first page its own")
        << u"sections-by-hand"_s << QStringList{u"Second part opening head"_s, u"Third part paragraph 29"_s}
        << QStringList() << 0.0 << false << 1.0 << QStringList();
    QTest::newRow("a section of another page, its numbers from 1, notes in table cells")
        << u"sections"_s
        << QStringList{u"Cell note: soundings"_s, u"Cell note: the second"_s, u"Body note after"_s,
                       u"Closing chapter head"_s, u"Closing page 1"_s, u"Closing note on its own"_s,
                       u"Last words of the closing chapter."_s}
        << QStringList{u"Port"_s, u"Remarks"_s} << 1.0 << false << 1.0 << QStringList();
    QTest::newRow("a section on turned paper, a table across it")
        << u"turned-section"_s << QStringList{u"Turned ledger"_s, u"Harbour 15"_s, u"Turned page 3"_s, u"Upright closing"_s}
        << QStringList{u"Harbour"_s, u"Tonnage"_s, u"Vessels"_s, u"Season"_s, u"Remarks"_s} << 1.0 << false << 1.0
        << QStringList();
    QTest::newRow("the larger of two paragraphs' spacings between them, as for web pages")
        << u"spacing-as-web-pages"_s << QStringList{u"Spacing chapter 4"_s, u"Spacing chapter 6"_s} << QStringList()
        << 0.0 << false << 1.0 << QStringList();
    QTest::newRow("shaded and boxed headings")
        << u"shading"_s << QStringList{u"Soundings at station 3"_s} << QStringList() << 0.0 << false << 1.0
        << QStringList();
}

// The same pages: as many, each starting with the same words (its header, then its text),
// ending with the same footer, the phrases on the same pages and the columns in place.
void tst_PrintedPages::sameAsLibreOffice()
{
    QFETCH(QString, file);
    QFETCH(QStringList, phrases);
    QFETCH(QStringList, columns);
    QFETCH(double, places);
    QFETCH(bool, markers);
    QFETCH(double, heights);
    QFETCH(QStringList, turned);
    const QList<Lines> ours = printOurs(QFINDTESTDATA(u"fixtures/pages/"_s + file + u".rtf"_s));
    const QList<Lines> theirs = linesOfPdf(m_theirs + u'/' + file + u".pdf"_s);
    QVERIFY(!theirs.isEmpty());
    QCOMPARE(ours.size(), theirs.size());
    for (qsizetype page = 0; page < ours.size(); ++page) {
        const Lines& a = ours[page];
        const Lines& b = theirs[page];
        QVERIFY2(!a.isEmpty() && !b.isEmpty(), qPrintable(u"page %1 is empty"_s.arg(page + 1)));
        // The header's lines and the first of the text.
        for (qsizetype line = 0; line < 3 && line < b.size(); ++line) {
            QVERIFY2(line < a.size(), qPrintable(u"page %1 has %2 lines"_s.arg(page + 1).arg(a.size())));
            QCOMPARE(firstWord(a[line]), firstWord(b[line]));
        }
        QCOMPARE(readLine(a.last()), readLine(b.last())); // the footer, or the last note
        if (heights > 0)
            compareHeights(a, b, heights, int(page + 1));
    }
    if (markers)
        compareMarkers(ours, theirs);
    for (const QString& word : std::as_const(turned))
        compareTurned(ours, theirs, word);
    for (const QString& phrase : std::as_const(phrases)) {
        QVERIFY2(pageOf(theirs, phrase) > 0, qPrintable(phrase));
        QCOMPARE(pageOf(ours, phrase), pageOf(theirs, phrase));
    }
    if (!columns.isEmpty()) {
        const std::optional<QList<double>> a = columnsOf(ours, columns);
        const std::optional<QList<double>> b = columnsOf(theirs, columns);
        QVERIFY2(b, "LibreOffice's print has no such line");
        QVERIFY2(a, qPrintable(u"no line holds "_s + columns.join(u' ')));
        for (qsizetype i = 0; i < columns.size(); ++i)
            QVERIFY2(qAbs(a->at(i) - b->at(i)) < places,
                     qPrintable(u"%1 at %2 pt, in LibreOffice %3 pt"_s.arg(columns[i]).arg(a->at(i)).arg(b->at(i))));
    }
}

void tst_PrintedPages::savedFilesPrintAsTheyDid_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("markers");       // every list marker where it was
    QTest::addColumn<QStringList>("turned"); // words that run up or down where they did
    QTest::newRow("lists at several indents") << u"lists"_s << true << QStringList();
    QTest::newRow("tables with text up and down their cells") << u"tables"_s << false << QStringList{u"Upward"_s};
}

// A file saved by us, printed by LibreOffice: its list items stand where LibreOffice puts
// those of the file it came from, and its turned cells run as they did.
void tst_PrintedPages::savedFilesPrintAsTheyDid()
{
    QFETCH(QString, file);
    QFETCH(bool, markers);
    QFETCH(QStringList, turned);
    m_documents->dialogs().answers = QStringList{QFINDTESTDATA(u"fixtures/pages/"_s + file + u".rtf"_s)};
    m_documents->commands()->fileOpen();
    const QString saved = m_folder.filePath(u"saved-"_s + file + u".rtf"_s);
    m_documents->dialogs().answers = QStringList{saved};
    m_documents->commands()->fileSaveAs();
    QVERIFY(QFile::exists(saved));
    const QList<Lines> theirs = linesOfPdf(m_theirs + u'/' + file + u".pdf"_s);
    const QList<Lines> ofOurs = printTheirs(saved);
    QCOMPARE(ofOurs.size(), theirs.size());
    if (markers)
        compareMarkers(ofOurs, theirs);
    for (const QString& word : std::as_const(turned))
        compareTurned(ofOurs, theirs, word);
}

QTEST_MAIN(tst_PrintedPages)
#include "tst_printedpages.moc"
