/*
 * Drives Open, Save, Save As, Print and Page Setup with scripted dialogs in place of real ones. A
 * test queues answers in the DialogScript, runs a command, then checks the recorded requests and
 * messages, the document's caption, text and modified state, or the bytes on disk. A dialog that
 * finds no answer counts as cancelled. Once a document has been opened from or saved to a file,
 * its caption is the path, and a later Save goes there without asking. The windows are renewed for
 * each test or data row, while the folder with the files lasts for the whole run.
 */
#include "documents/DocumentCommands.h"
#include "documents/frmDocument.h"
#include "platform/CommonDialog.h"
#include "platform/RichTextBox.h"
#include "support/DocumentArea.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>

#include <optional>

using quillstow::documents::DocumentCommands;
using quillstow::documents::frmDocument;
using quillstow::platform::CommonDialog;
using quillstow::testing::DialogScript;
using quillstow::testing::MessageRecorder;
using Kind = CommonDialog::Kind;

namespace {

// The word "file" is bold and the paragraph is closed by \par, yet the tests expect "from file"
// with no newline after it: the last paragraph end must not add an empty line.
const QByteArray kFileRtf = QByteArrayLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 from {\\b file}\\par}");

QString writeFile(const QTemporaryDir& folder, const QString& name, const QByteArray& bytes)
{
    // The path is returned whether or not the file could be written; a failed write shows up in
    // the caller's check of the opened text.
    const QString path = folder.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, so the callers' startsWith() and contains()
    // checks fail without a separate test for existence.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString pdfText(const QString& path)
{
    QProcess process;
    // The "-" makes pdftotext write to standard output, where the next lines collect it.
    process.start(u"pdftotext"_qs, {path, u"-"_qs});
    // Waits 30 seconds at most. If the tool cannot be started, the result is an empty string and
    // the caller's comparison fails.
    process.waitForFinished(30000);
    // simplified() folds line ends and page breaks into single spaces, so "alpha" above "bravo"
    // reads "alpha bravo", and a second copy simply follows on the same line.
    return QString::fromUtf8(process.readAllStandardOutput()).simplified();
}

} // namespace

class tst_FileCommands final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void openIntoActiveDocument();
    void openCancelledChangesNothing();
    void openAsksBeforeReplacingTypedText();
    void failedOpenKeepsWindow();
    void openNonRtfAsPlainText();
    void saveUntitledTitlesIt();
    void saveAsThenSave();
    void saveAsCancelled();
    void browserPaneActive();
    void noChildOpen();
    void printFlagsAndCancel();
    void printToPdf_data();
    void printToPdf();
    void pageSetup();

private:
    std::optional<quillstow::testing::DocumentArea> m_documents;
    // Lives as long as the test object, so files stay from one test or row to the next. Tests
    // therefore use a name of their own, write the file anew, or remove it first as printToPdf()
    // does.
    QTemporaryDir m_folder;
};

void tst_FileCommands::init()
{
    m_documents.emplace();
}

void tst_FileCommands::cleanup()
{
    m_documents.reset();
}

void tst_FileCommands::openIntoActiveDocument()
{
    const QString path = writeFile(m_folder, u"in.rtf"_qs, kFileRtf);
    MessageRecorder& messages = m_documents->messages();
    DialogScript& dialogs = m_documents->dialogs();
    dialogs.answers = QStringList{path};
    // The window made last is the active one, so the file goes into the second document; this
    // first one is there to show that its caption stays.
    frmDocument* other = m_documents->commands()->CreateDocumentWindow();
    frmDocument* document = m_documents->commands()->CreateDocumentWindow();
    m_documents->commands()->fileOpen();
    QCOMPARE(dialogs.requests.size(), 1);
    QCOMPARE(dialogs.requests[0].kind, Kind::Open);
    QCOMPARE(dialogs.requests[0].title, u"Open"_qs);
    QCOMPARE(dialogs.requests[0].nameFilters, QStringList{u"All Files (*.*) (*)"_qs});
    QCOMPARE(document->rtfText().toPlainText(), u"from file"_qs);
    QCOMPARE(document->Caption(), path);
    // Loading changes the whole text but does not count as an edit, or closing a file just opened
    // would ask about saving.
    QVERIFY(!document->isModified());
    QCOMPARE(other->Caption(), u"Document 1"_qs);
    // Still two windows: the file took the place of the active document's content instead of
    // getting a third window.
    QCOMPARE(m_documents->area()->subWindowList().size(), 2);
    QVERIFY(messages.messages.isEmpty());
}

void tst_FileCommands::openCancelledChangesNothing()
{
    DialogScript& dialogs = m_documents->dialogs();
    frmDocument* document = m_documents->documentWith(u"typed"_qs);
    m_documents->commands()->fileOpen();
    QCOMPARE(dialogs.requests.size(), 1); // answered with a cancel
    QCOMPARE(document->rtfText().toPlainText(), u"typed"_qs);
    QCOMPARE(document->Caption(), u"Document 1"_qs);
}

void tst_FileCommands::openAsksBeforeReplacingTypedText()
{
    const QString path = writeFile(m_folder, u"in.rtf"_qs, kFileRtf);
    MessageRecorder& messages = m_documents->messages();
    // Answers the question about the unsaved text, which gives up the Open. The later Discard lets
    // the same Open go through.
    messages.setAnswer(quillstow::platform::SaveChoice::Cancel);
    DialogScript& dialogs = m_documents->dialogs();
    // Enough for both Opens, whether or not the refused one got as far as the file dialog.
    dialogs.answers = QStringList{path, path};
    frmDocument* document = m_documents->documentWith(u"typed"_qs);
    m_documents->commands()->fileOpen();
    QCOMPARE(messages.questions.size(), 1);
    QCOMPARE(document->rtfText().toPlainText(), u"typed"_qs);
    messages.setAnswer(quillstow::platform::SaveChoice::Discard);
    m_documents->commands()->fileOpen();
    QCOMPARE(document->rtfText().toPlainText(), u"from file"_qs);
}

void tst_FileCommands::failedOpenKeepsWindow()
{
    MessageRecorder& messages = m_documents->messages();
    DialogScript& dialogs = m_documents->dialogs();
    const QString missing = m_folder.filePath(u"gone.rtf"_qs);
    dialogs.answers = QStringList{missing};
    frmDocument* document = m_documents->commands()->CreateDocumentWindow();
    // Sets up what looks like a loaded file with no pending edit. Open then has nothing to ask,
    // and the single message expected below is the failure itself.
    document->setCaption(u"/somewhere/before.rtf"_qs);
    QTextCursor(document->rtfText().document()).insertText(u"before"_qs);
    document->rtfText().document()->setModified(false);
    m_documents->commands()->fileOpen();
    QCOMPARE(messages.messages.size(), 1);
    QVERIFY(messages.messages[0].text.contains(missing));
    QVERIFY(messages.messages[0].text.contains(u"No such file"_qs));
    // Caption and text must both survive, so the document may not be cleared or retitled before
    // the file has been read.
    QCOMPARE(document->Caption(), u"/somewhere/before.rtf"_qs);
    QCOMPARE(document->rtfText().toPlainText(), u"before"_qs);
}

void tst_FileCommands::openNonRtfAsPlainText()
{
    // There is no RTF header here, so the content is taken as plain text and its line end becomes
    // a paragraph break.
    const QString path = writeFile(m_folder, u"notes.txt"_qs, "line one\nline two");
    DialogScript& dialogs = m_documents->dialogs();
    dialogs.answers = QStringList{path};
    // No window exists yet, so Open has to make one. The pointer is checked before use because
    // activeDocument() can be null, as browserPaneActive() shows.
    m_documents->commands()->fileOpen();
    frmDocument* document = m_documents->commands()->activeDocument();
    QVERIFY(document);
    QCOMPARE(document->rtfText().toPlainText(), u"line one\nline two"_qs);
    QCOMPARE(document->Caption(), path);
}

void tst_FileCommands::saveUntitledTitlesIt()
{
    const QString path = m_folder.filePath(u"first.rtf"_qs);
    DialogScript& dialogs = m_documents->dialogs();
    dialogs.answers = QStringList{path};
    frmDocument* document = m_documents->documentWith(u"hello"_qs);
    // An untitled document has no path to write to, so Save has to ask, though under its own
    // dialog title and not that of Save As.
    m_documents->commands()->fileSave();
    QCOMPARE(dialogs.requests.size(), 1);
    QCOMPARE(dialogs.requests[0].kind, Kind::Save);
    QCOMPARE(dialogs.requests[0].title, u"Save"_qs);
    QCOMPARE(document->Caption(), path);
    QVERIFY(!document->isModified());
    QVERIFY(readFile(path).startsWith("{\\rtf"));

    // The next Save writes there without asking.
    QTextCursor(document->rtfText().document()).insertText(u"more "_qs);
    // The words went in at position 0, so the file must now hold "more hello", while the number of
    // dialogs stays at one.
    m_documents->commands()->fileSave();
    QCOMPARE(dialogs.requests.size(), 1);
    QVERIFY(readFile(path).contains("more hello"));
}

void tst_FileCommands::saveAsThenSave()
{
    const QString path = m_folder.filePath(u"as.rtf"_qs);
    DialogScript& dialogs = m_documents->dialogs();
    dialogs.answers = QStringList{path};
    frmDocument* document = m_documents->documentWith(u"content"_qs);
    m_documents->commands()->fileSaveAs();
    QCOMPARE(dialogs.requests[0].title, u"Save As"_qs);
    QCOMPARE(document->Caption(), path);
    // With the file gone, finding the content again proves that Save wrote it. The document has
    // had no edit since Save As, so Save must write an unmodified document too.
    QFile::remove(path);
    m_documents->commands()->fileSave();
    QCOMPARE(dialogs.requests.size(), 1);
    QVERIFY(readFile(path).contains("content"));

    // What another word processor reads back.
    QProcess unrtf;
    unrtf.start(u"unrtf"_qs, {u"--text"_qs, path});
    // This is also false when unrtf cannot be started, so the test needs the tool installed.
    QVERIFY(unrtf.waitForFinished(30000));
    QVERIFY(unrtf.readAllStandardOutput().contains("content"));
}

void tst_FileCommands::saveAsCancelled()
{
    DialogScript& dialogs = m_documents->dialogs();
    frmDocument* document = m_documents->documentWith(u"content"_qs);
    // Both dialogs are cancelled for want of an answer. If the cancelled Save As had given the
    // document a path, Save would not ask and the count would be 1.
    m_documents->commands()->fileSaveAs();
    m_documents->commands()->fileSave();
    QCOMPARE(dialogs.requests.size(), 2);
    QCOMPARE(document->Caption(), u"Document 1"_qs);
    QVERIFY(document->isModified());
}

void tst_FileCommands::browserPaneActive()
{
    const QString path = writeFile(m_folder, u"in.rtf"_qs, kFileRtf);
    DialogScript& dialogs = m_documents->dialogs();
    m_documents->documentWith(u"document"_qs);
    // A bare line edit serves as the window's content. It is active but no document, so
    // activeDocument() is null even though a document is open beside it.
    auto* pane = new QLineEdit(u"pane"_qs);
    pane->setWindowTitle(u"c:\\"_qs);
    QMdiSubWindow* paneWindow = m_documents->area()->addSubWindow(pane);
    paneWindow->show();
    m_documents->area()->setActiveSubWindow(paneWindow);
    QCOMPARE(m_documents->commands()->activeDocument(), nullptr);

    // These three must stop before they show a dialog, and must not fall back on the document
    // behind the pane.
    m_documents->commands()->fileSave();
    m_documents->commands()->fileSaveAs();
    m_documents->commands()->filePrint();
    QVERIFY(dialogs.requests.isEmpty());
    QCOMPARE(pane->windowTitle(), u"c:\\"_qs);

    // Open puts the file into a new document window of its own.
    dialogs.answers = QStringList{path};
    m_documents->commands()->fileOpen();
    // The document, the pane and the new window for the file.
    QCOMPARE(m_documents->area()->subWindowList().size(), 3);
    QCOMPARE(m_documents->commands()->activeDocument()->Caption(), path);
    QCOMPARE(m_documents->commands()->activeDocument()->rtfText().toPlainText(), u"from file"_qs);
}

void tst_FileCommands::noChildOpen()
{
    DialogScript& dialogs = m_documents->dialogs();
    m_documents->commands()->fileSave();
    m_documents->commands()->fileSaveAs();
    m_documents->commands()->filePrint();
    QVERIFY(dialogs.requests.isEmpty());
    QVERIFY(m_documents->area()->subWindowList().isEmpty());
    // Page Setup needs no document, so unlike the three commands above it still shows its dialog,
    // and it opens no window for that.
    m_documents->commands()->filePageSetup();
    QCOMPARE(dialogs.requests.size(), 1);
    QVERIFY(m_documents->area()->subWindowList().isEmpty());
}

void tst_FileCommands::printFlagsAndCancel()
{
    DialogScript& dialogs = m_documents->dialogs(); // every print dialog cancelled
    int printed = 0;
    // The script calls this for an accepted print dialog, so the count must stay 0 when both are
    // cancelled.
    dialogs.setUpPrinter = [&printed](QPrinter&) { ++printed; };
    frmDocument* document = m_documents->documentWith(u"some words"_qs);
    m_documents->commands()->filePrint();
    QTextCursor cursor(document->rtfText().document());
    // Selects "some", positions 0 to 4. The selection is what separates the two requests: 264
    // without it, 265 with it.
    cursor.setPosition(0);
    cursor.setPosition(4, QTextCursor::KeepAnchor);
    document->rtfText().setTextCursor(cursor);
    m_documents->commands()->filePrint();
    QCOMPARE(dialogs.requests.size(), 2);
    QCOMPARE(dialogs.requests[0].kind, Kind::Printer);
    QCOMPARE(dialogs.requests[0].title, u"Print"_qs);
    QCOMPARE(dialogs.requests[0].flags, 264);
    QCOMPARE(dialogs.requests[1].flags, 265);
    QCOMPARE(printed, 0);
    QVERIFY(!m_documents->commands()->dialog().ShowPrinter()); // cancel-as-error stays on
}

void tst_FileCommands::printToPdf_data()
{
    // selectSecond is the state of the document, chooseSelection the range picked in the dialog.
    // In the third row they disagree, and the dialog's choice has to win: the whole text is
    // printed despite the selection.
    QTest::addColumn<bool>("selectSecond");
    QTest::addColumn<bool>("chooseSelection");
    QTest::addColumn<int>("copies");
    QTest::addColumn<QString>("expected");
    QTest::newRow("nothing selected") << false << false << 1 << u"alpha bravo"_qs;
    QTest::newRow("selection chosen") << true << true << 1 << u"bravo"_qs;
    QTest::newRow("all pages chosen over a selection") << true << false << 1 << u"alpha bravo"_qs;
    QTest::newRow("two copies") << false << false << 2 << u"alpha bravo alpha bravo"_qs;
}

void tst_FileCommands::printToPdf()
{
    QFETCH(bool, selectSecond);
    QFETCH(bool, chooseSelection);
    QFETCH(int, copies);
    QFETCH(QString, expected);
    const QString pdf = m_folder.filePath(u"out.pdf"_qs);
    // The folder is shared by the rows, so a PDF left by the row before could pass for this one's
    // output.
    QFile::remove(pdf);
    DialogScript& dialogs = m_documents->dialogs();
    // No path this time: the answer just makes the scripted print dialog accept, so that
    // setUpPrinter gets to run.
    dialogs.answers = QStringList{u"print"_qs};
    // Stands in for the user's choices in the dialog. It refers to locals of this function, so it
    // may run no later than the filePrint() below.
    dialogs.setUpPrinter = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setCopyCount(copies);
        printer.setPrintRange(chooseSelection ? QPrinter::Selection : QPrinter::AllPages);
    };
    frmDocument* document = m_documents->documentWith(u"alpha\nbravo"_qs);
    if (selectSecond) {
        QTextCursor cursor(document->rtfText().document());
        // The paragraph break takes one position: "alpha" spans 0 to 5 and the break 5 to 6, so
        // "bravo" runs from 6 to the end.
        cursor.setPosition(6);
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        document->rtfText().setTextCursor(cursor);
    }
    m_documents->commands()->filePrint();
    QCOMPARE(pdfText(pdf), expected);
}

void tst_FileCommands::pageSetup()
{
    DialogScript& dialogs = m_documents->dialogs();
    m_documents->commands()->dialog().Flags = 265; // left by an earlier Print
    m_documents->commands()->CreateDocumentWindow();
    m_documents->commands()->filePageSetup();
    QCOMPARE(dialogs.requests.size(), 1);
    QCOMPARE(dialogs.requests[0].title, u"Page Setup"_qs);
    // Page Setup hands on the flags it finds and leaves CancelError set, since the print command
    // works with the same dialog object.
    QCOMPARE(dialogs.requests[0].flags, 265);
    QVERIFY(m_documents->commands()->dialog().CancelError);
}

QTEST_MAIN(tst_FileCommands)
#include "tst_filecommands.moc"
