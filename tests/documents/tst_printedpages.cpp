#include "documents/DocumentCommands.h"
#include "platform/FontLineGaps.h"
#include "support/DialogScript.h"
#include "support/DocumentArea.h"
#include "support/PdfPages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

private:
    QList<Lines> printOurs(const QString& rtf);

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

void tst_PrintedPages::sameAsLibreOffice_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("phrases"); // each on the same page on both sides
    QTest::addColumn<QStringList>("columns"); // words of one line, at the same places
    QTest::newRow("letter: letterhead, page footer, two footnotes")
        << u"letter"_s
        << QStringList{u"Marrowby Shipping Company"_s, u"harbour accounts of the last quarter."_s,
                       u"Copper prices as quoted"_s, u"Tobias Ledgerwood"_s}
        << QStringList();
    QTest::newRow("page fields, a first page header of its own")
        << u"page-fields"_s << QStringList{u"Title page head"_s, u"Sheet 1 of 4"_s, u"Sheet 4 of 4"_s}
        << QStringList();
    QTest::newRow("footnotes on several pages, endnotes")
        << u"notes"_s
        << QStringList{u"Footnote 1:"_s, u"Footnote 3:"_s, u"Footnote 4:"_s, u"Footnote 6:"_s, u"Footnote 7:"_s,
                       u"Endnote text 4"_s, u"Endnote text 22"_s}
        << QStringList();
}

// The same pages: as many, each starting with the same words (its header, then its text),
// ending with the same footer, the phrases on the same pages and the columns in place.
void tst_PrintedPages::sameAsLibreOffice()
{
    QFETCH(QString, file);
    QFETCH(QStringList, phrases);
    QFETCH(QStringList, columns);
    const QList<Lines> ours = printOurs(QFINDTESTDATA(u"fixtures/pages/"_s + file + u".rtf"_s));
    QList<Lines> theirs;
    for (const PdfPage& page : quillstow::testing::pdfPages(m_theirs + u'/' + file + u".pdf"_s))
        theirs.append(quillstow::testing::linesByPosition(page));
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
    }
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
            QVERIFY2(qAbs(a->at(i) - b->at(i)) < 1.0,
                     qPrintable(u"%1 at %2 pt, in LibreOffice %3 pt"_s.arg(columns[i]).arg(a->at(i)).arg(b->at(i))));
    }
}

QTEST_MAIN(tst_PrintedPages)
#include "tst_printedpages.moc"
