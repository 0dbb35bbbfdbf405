#include "documents/DocumentCommands.h"
#include "documents/frmDocument.h"
#include "platform/CommonDialog.h"
#include "platform/RichTextBox.h"
#include "platform/core/FileRead.h"
#include "support/DocumentArea.h"
#include "support/FileSystemFixtures.h"
#include "support/Watchdog.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>

#include <csignal>
#include <optional>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using quillstow::documents::DocumentCommands;
using quillstow::documents::frmDocument;
using quillstow::platform::CommonDialog;
using quillstow::testing::DialogScript;
using quillstow::testing::AsUser;
using quillstow::testing::MessageRecorder;
using quillstow::testing::Watchdog;
using Kind = CommonDialog::Kind;

namespace {

const QByteArray kFileRtf = QByteArrayLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 from {\\b file}\\par}");

QString writeFile(const QTemporaryDir& folder, const QString& name, const QByteArray& bytes)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString pdfText(const QString& path)
{
    QProcess process;
    process.start(u"pdftotext"_qs, {path, u"-"_qs});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput()).simplified();
}

// Writes beyond `bytes` fail as on a full disk, for this process, while it lives.
class FileSizeLimit final {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_saved); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved{};
};

// What is no document: a named pipe nobody writes to, a socket, a picture, a file past
// the size limit.
// Returns the path made for `kind`, or a device's own path.
QString makeHostile(const QTemporaryDir& folder, const QString& kind)
{
    if (QDir::isAbsolutePath(kind))
        return kind;
    const QString path = folder.filePath(kind);
    if (kind == u"pipe")
        quillstow::testing::makePipe(path);
    else if (kind == u"socket")
        quillstow::testing::makeSocket(path);
    else if (kind == u"x.png")
        quillstow::testing::writeBytes(path, QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16));
    else if (kind == u"huge") {
        QFile file(path); // sparse: costs no disk
        if (file.open(QIODevice::WriteOnly))
            file.resize(quillstow::platform::kMaxDocumentFileBytes + 1);
    } else if (kind == u"folder")
        QDir(folder.path()).mkdir(kind);
    else
        return kind;
    return path;
}

} // namespace

class tst_FileCommands final : public QObject {
    Q_OBJECT
public:
    static void initMain() { s_privateMounts = quillstow::testing::usePrivateMounts(); }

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
    void openRefusesWhatIsNoDocument_data();
    void openRefusesWhatIsNoDocument();
    void textSavedWithoutAnEditIsUnchanged();
    void characterTheEncodingLacksIsNeverDropped();
    void saveAsOverAFileKeepsItsLinksAndAttributes();
    void saveAsRefusesPipesAndSockets_data();
    void saveAsRefusesPipesAndSockets();
    void saveInReadOnlyFolder();
    void saveFailures_data();
    void saveFailures();
    void fullDiskKeepsOldFile_data();
    void fullDiskKeepsOldFile();
    void browserPaneActive();
    void noChildOpen();
    void printFlagsAndCancel();
    void printToPdf_data();
    void printToPdf();
    void pageSetup();

private:

    static inline bool s_privateMounts = false;
    std::optional<quillstow::testing::DocumentArea> m_documents;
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
    frmDocument* other = m_documents->commands()->CreateDocumentWindow();
    frmDocument* document = m_documents->commands()->CreateDocumentWindow();
    m_documents->commands()->fileOpen();
    QCOMPARE(dialogs.requests.size(), 1);
    QCOMPARE(dialogs.requests[0].kind, Kind::Open);
    QCOMPARE(dialogs.requests[0].title, u"Open"_qs);
    QCOMPARE(dialogs.requests[0].nameFilters, QStringList{u"All Files (*.*) (*)"_qs});
    QCOMPARE(document->rtfText().toPlainText(), u"from file"_qs);
    QCOMPARE(document->Caption(), path);
    QVERIFY(!document->isModified());
    QCOMPARE(other->Caption(), u"Document 1"_qs);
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
    messages.setAnswer(quillstow::platform::SaveChoice::Cancel);
    DialogScript& dialogs = m_documents->dialogs();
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
    document->setCaption(u"/somewhere/before.rtf"_qs);
    QTextCursor(document->rtfText().document()).insertText(u"before"_qs);
    document->rtfText().document()->setModified(false);
    m_documents->commands()->fileOpen();
    QCOMPARE(messages.messages.size(), 1);
    QVERIFY(messages.messages[0].text.contains(missing));
    QVERIFY(messages.messages[0].text.contains(u"No such file"_qs));
    QCOMPARE(document->Caption(), u"/somewhere/before.rtf"_qs);
    QCOMPARE(document->rtfText().toPlainText(), u"before"_qs);
}

void tst_FileCommands::openNonRtfAsPlainText()
{
    const QString path = writeFile(m_folder, u"notes.txt"_qs, "line one\nline two");
    DialogScript& dialogs = m_documents->dialogs();
    dialogs.answers = QStringList{path};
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
    m_documents->commands()->fileSave();
    QCOMPARE(dialogs.requests.size(), 1);
    QCOMPARE(dialogs.requests[0].kind, Kind::Save);
    QCOMPARE(dialogs.requests[0].title, u"Save"_qs);
    QCOMPARE(document->Caption(), path);
    QVERIFY(!document->isModified());
    QVERIFY(readFile(path).startsWith("{\\rtf"));

    // The next Save writes there without asking.
    QTextCursor(document->rtfText().document()).insertText(u"more "_qs);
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
    QFile::remove(path);
    m_documents->commands()->fileSave();
    QCOMPARE(dialogs.requests.size(), 1);
    QVERIFY(readFile(path).contains("content"));

    // What another word processor reads back.
    QProcess unrtf;
    unrtf.start(u"unrtf"_qs, {u"--text"_qs, path});
    QVERIFY(unrtf.waitForFinished(30000));
    QVERIFY(unrtf.readAllStandardOutput().contains("content"));
}

void tst_FileCommands::saveAsCancelled()
{
    DialogScript& dialogs = m_documents->dialogs();
    frmDocument* document = m_documents->documentWith(u"content"_qs);
    m_documents->commands()->fileSaveAs();
    m_documents->commands()->fileSave();
    QCOMPARE(dialogs.requests.size(), 2);
    QCOMPARE(document->Caption(), u"Document 1"_qs);
    QVERIFY(document->isModified());
}

void tst_FileCommands::openRefusesWhatIsNoDocument_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("named pipe without a writer") << u"pipe"_qs << u"named pipe"_qs;
    QTest::newRow("endless device") << u"/dev/zero"_qs << u"device"_qs;
    QTest::newRow("random device") << u"/dev/urandom"_qs << u"device"_qs;
    QTest::newRow("socket") << u"socket"_qs << u"\n\nIt is a socket, not a file."_qs;
    QTest::newRow("past the size limit") << u"huge"_qs << u"larger than"_qs;
    QTest::newRow("folder") << u"folder"_qs << u"folder"_qs;
    QTest::newRow("picture") << u"x.png"_qs << u"\n\nx.png is a PNG image, not a document."_qs;
}

// Each of these once hung the window, filled the memory or tried to read gigabytes.
void tst_FileCommands::openRefusesWhatIsNoDocument()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const QTemporaryDir folder;
    const QString path = makeHostile(folder, kind);
    MessageRecorder& messages = m_documents->messages();
    DialogScript& dialogs = m_documents->dialogs();
    dialogs.answers = QStringList{path};
    frmDocument* document = m_documents->documentWith(u"before"_qs);
    document->rtfText().document()->setModified(false);
    {
        const Watchdog watchdog("Open of something that is no document");
        m_documents->commands()->fileOpen();
    }
    QCOMPARE(messages.messages.size(), 1);
    QVERIFY2(messages.messages[0].text.contains(path), qPrintable(messages.messages[0].text));
    QVERIFY2(messages.messages[0].text.contains(reason), qPrintable(messages.messages[0].text));
    QCOMPARE(document->Caption(), u"Document 1"_qs);
    QCOMPARE(document->rtfText().toPlainText(), u"before"_qs);
}

// Open and Save as a user does them, with no edit between: not a byte changes.
void tst_FileCommands::textSavedWithoutAnEditIsUnchanged()
{
    const QString text = u"\uFEFFLine one €\r\nLine two\nLine three\r"_qs;
    const QByteArray bytes(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    const QString path = writeFile(m_folder, u"utf16.txt"_qs, bytes);
    m_documents->dialogs().answers = QStringList{path};
    m_documents->commands()->fileOpen();
    frmDocument* document = m_documents->commands()->activeDocument();
    QCOMPARE(document->rtfText().toPlainText(), u"Line one €\nLine two\nLine three\n"_qs);
    QVERIFY(QFile::remove(path));
    m_documents->commands()->fileSave();
    QCOMPARE(readFile(path), bytes);
    QVERIFY(m_documents->messages().messages.isEmpty());
}

void tst_FileCommands::characterTheEncodingLacksIsNeverDropped()
{
    const QByteArray old("caf\xE9\r\n");
    const QString path = writeFile(m_folder, u"latin.txt"_qs, old);
    MessageRecorder& messages = m_documents->messages();
    m_documents->dialogs().answers = QStringList{path};
    m_documents->commands()->fileOpen();
    frmDocument* document = m_documents->commands()->activeDocument();
    QTextCursor(document->rtfText().document()).insertText(u"Ω "_qs);

    messages.setConfirmation(false);
    m_documents->commands()->fileSave();
    QCOMPARE(messages.questions.size(), 1);
    QCOMPARE(messages.questions[0].text,
             u"\"latin.txt\" is a text file in Windows-1252, which has no place for Ω.\n\n"
             "Save it in UTF-8 instead, which holds every character?"_qs);
    QCOMPARE(readFile(path), old);
    QVERIFY(document->isModified());
    QVERIFY(messages.messages.isEmpty());

    messages.setConfirmation(true);
    m_documents->commands()->fileSave();
    QCOMPARE(readFile(path), QByteArray("\xEF\xBB\xBF") + u"Ω café\r\n"_qs.toUtf8());
    QVERIFY(!document->isModified());
    QTextCursor(document->rtfText().document()).insertText(u"Ω"_qs);
    m_documents->commands()->fileSave();
    QCOMPARE(messages.questions.size(), 2); // UTF-8 now holds whatever is typed
    QCOMPARE(readFile(path), QByteArray("\xEF\xBB\xBF") + u"ΩΩ café\r\n"_qs.toUtf8());
}

// Another name for the same file sees the new content, and the file keeps its owner and
// its attributes.
void tst_FileCommands::saveAsOverAFileKeepsItsLinksAndAttributes()
{
    const QString path = writeFile(m_folder, u"shared.rtf"_qs, "{\\rtf1 old}");
    const QString other = m_folder.filePath(u"shared too.rtf"_qs);
    QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()) == 0);
    QVERIFY(quillstow::testing::setAttribute(path, "user.project", "letters"));
    if (geteuid() == 0)
        QVERIFY(chown(QFile::encodeName(path).constData(), quillstow::testing::uidOf("nobody"),
                      quillstow::testing::gidOf("nobody")) == 0);
    const struct stat before = *quillstow::testing::statOf(path);
    m_documents->dialogs().answers = QStringList{path};
    m_documents->documentWith(u"new words"_qs);
    m_documents->commands()->fileSaveAs();
    QVERIFY(m_documents->messages().messages.isEmpty());
    QVERIFY(readFile(other).contains("new words"));
    const struct stat after = *quillstow::testing::statOf(path);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(quillstow::testing::attribute(path, "user.project"), QByteArray("letters"));
}

void tst_FileCommands::saveAsRefusesPipesAndSockets_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("named pipe without a reader") << u"pipe"_qs << u"named pipe"_qs;
    QTest::newRow("socket") << u"socket"_qs << u"socket"_qs;
}

void tst_FileCommands::saveAsRefusesPipesAndSockets()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const QTemporaryDir folder;
    const QString path = makeHostile(folder, kind);
    struct stat before {};
    ::stat(QFile::encodeName(path).constData(), &before);
    MessageRecorder& messages = m_documents->messages();
    DialogScript& dialogs = m_documents->dialogs();
    dialogs.answers = QStringList{path};
    frmDocument* document = m_documents->documentWith(u"words"_qs);
    {
        const Watchdog watchdog("Save As onto a pipe or socket");
        m_documents->commands()->fileSaveAs();
    }
    QCOMPARE(messages.messages.size(), 1);
    QVERIFY2(messages.messages[0].text.contains(reason), qPrintable(messages.messages[0].text));
    QVERIFY(document->isModified());
    struct stat after {};
    ::stat(QFile::encodeName(path).constData(), &after);
    QCOMPARE(after.st_mode, before.st_mode); // still what it was, not a file put in its place
}

// A file the user may write, in a folder that takes no new files: saved in place. Root
// ignores permissions, so the save runs as the unprivileged "nobody".
void tst_FileCommands::saveInReadOnlyFolder()
{
    const QTemporaryDir root;
    const QString folder = root.filePath(u"locked"_qs);
    QVERIFY(QDir().mkdir(folder));
    const QString path = writeFile(root, u"locked/doc.rtf"_qs, "{\\rtf1 old}");
    MessageRecorder& messages = m_documents->messages();
    DialogScript& dialogs = m_documents->dialogs();
    dialogs.answers = QStringList{path};
    m_documents->documentWith(u"new words"_qs);
    if (geteuid() == 0) {
        const passwd* nobody = getpwnam("nobody");
        QVERIFY(nobody);
        QVERIFY(chown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid) == 0);
    }
    chmod(QFile::encodeName(root.path()).constData(), 0755);
    chmod(QFile::encodeName(folder).constData(), 0555);
    {
        const AsUser nobody("nobody");
        QVERIFY2(euidaccess(QFile::encodeName(folder).constData(), W_OK) != 0,
                 "the folder must refuse new files to whoever runs the save");
        m_documents->commands()->fileSaveAs();
    }
    chmod(QFile::encodeName(folder).constData(), 0755);
    QVERIFY2(messages.messages.isEmpty(),
             qPrintable(messages.messages.value(0).text));
    QVERIFY(readFile(path).contains("new words"));
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{u"doc.rtf"_qs});
}

void tst_FileCommands::saveFailures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("saveAs");
    QTest::addColumn<QString>("reason");
    // Root writes into read-only folders, so the unwritable places are ones that cannot
    // hold a file at all.
    QTest::newRow("under a regular file") << u"blocker/doc.rtf"_qs << true << u"Not a directory"_qs;
    QTest::newRow("under /proc") << u"/proc/quillstow/doc.rtf"_qs << true
                                 << u"No such file or directory"_qs;
    QTest::newRow("a folder") << u"."_qs << false << u"It is a folder, not a file."_qs;
    QTest::newRow("full device") << u"/dev/full"_qs << true << u"No space left on device"_qs;
}

void tst_FileCommands::saveFailures()
{
    QFETCH(QString, path);
    QFETCH(bool, saveAs);
    QFETCH(QString, reason);
    writeFile(m_folder, u"blocker"_qs, "a file");
    const QString target = QDir(m_folder.path()).absoluteFilePath(path);
    MessageRecorder& messages = m_documents->messages();
    DialogScript& dialogs = m_documents->dialogs();
    dialogs.answers = QStringList{target};
    frmDocument* document = m_documents->documentWith(u"words"_qs);
    if (saveAs)
        m_documents->commands()->fileSaveAs();
    else
        m_documents->commands()->fileSave();
    QCOMPARE(messages.messages.size(), 1);
    QVERIFY2(messages.messages[0].text.contains(QDir::toNativeSeparators(target)),
             qPrintable(messages.messages[0].text));
    QVERIFY2(messages.messages[0].text.endsWith(u"\n\n"_qs + reason), qPrintable(messages.messages[0].text));
    QCOMPARE(document->Caption(), u"Document 1"_qs);
    QVERIFY(document->isModified());
    QFileInfo device(u"/dev/full"_qs);
    QVERIFY(device.exists() && !device.isFile()); // never replaced by a regular file
}

void tst_FileCommands::fullDiskKeepsOldFile_data()
{
    QTest::addColumn<bool>("inPlace");
    QTest::addColumn<QString>("reason");
    QTest::newRow("replaced by a finished copy") << false << u"File too large"_qs;
    QTest::newRow("rewritten in place, in a folder that takes no new files") << true
                                                                             << u"No space left on device"_qs;
}

// Save As onto a file on a disk that has no room for the new content: the message says
// why and that the old file is intact, and it is, byte for byte.
void tst_FileCommands::fullDiskKeepsOldFile()
{
    QFETCH(bool, inPlace);
    QFETCH(QString, reason);
    if (inPlace && !s_privateMounts)
        QSKIP("a small disk of the test's own needs root");
    std::optional<quillstow::testing::SmallDisk> disk;
    std::optional<QTemporaryDir> temporary;
    QString folder;
    if (inPlace) {
        disk.emplace(256 * 1024);
        QVERIFY(disk->isMounted());
        folder = disk->filePath(u"letters"_qs);
        QVERIFY(QDir().mkdir(folder));
    } else {
        temporary.emplace();
        folder = temporary->path();
    }
    const QByteArray old = QByteArray(10000, 'o');
    const QString path = folder + u"/old.rtf"_qs;
    QVERIFY(quillstow::testing::writeBytes(path, old));
    MessageRecorder& messages = m_documents->messages();
    m_documents->dialogs().answers = QStringList{path};
    m_documents->documentWith(QString(QString(79, u'x') + u'\n').repeated(4000)); // 320 kB in short lines
    if (inPlace) {
        QVERIFY(chown(QFile::encodeName(path).constData(), quillstow::testing::uidOf("nobody"),
                      quillstow::testing::gidOf("nobody")) == 0);
        QVERIFY(chmod(QFile::encodeName(folder).constData(), 0555) == 0);
        QVERIFY(disk->fillLeaving(8192));
        const AsUser nobody("nobody");
        m_documents->commands()->fileSaveAs();
    } else {
        FileSizeLimit full(4096);
        m_documents->commands()->fileSaveAs();
    }
    QCOMPARE(messages.messages.size(), 1);
    QCOMPARE(messages.messages[0].text, u"Could not save \"%1\".\n\n%2\n\nThe file is as it was before the save."_qs
                                            .arg(path, reason));
    QCOMPARE(quillstow::testing::readBytes(path), old);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{u"old.rtf"_qs});
}

void tst_FileCommands::browserPaneActive()
{
    const QString path = writeFile(m_folder, u"in.rtf"_qs, kFileRtf);
    DialogScript& dialogs = m_documents->dialogs();
    m_documents->documentWith(u"document"_qs);
    auto* pane = new QLineEdit(u"pane"_qs);
    pane->setWindowTitle(u"c:\\"_qs);
    QMdiSubWindow* paneWindow = m_documents->area()->addSubWindow(pane);
    paneWindow->show();
    m_documents->area()->setActiveSubWindow(paneWindow);
    QCOMPARE(m_documents->commands()->activeDocument(), nullptr);

    m_documents->commands()->fileSave();
    m_documents->commands()->fileSaveAs();
    m_documents->commands()->filePrint();
    QVERIFY(dialogs.requests.isEmpty());
    QCOMPARE(pane->windowTitle(), u"c:\\"_qs);

    // Open puts the file into a new document window of its own.
    dialogs.answers = QStringList{path};
    m_documents->commands()->fileOpen();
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
    m_documents->commands()->filePageSetup();
    QCOMPARE(dialogs.requests.size(), 1);
    QVERIFY(m_documents->area()->subWindowList().isEmpty());
}

void tst_FileCommands::printFlagsAndCancel()
{
    DialogScript& dialogs = m_documents->dialogs(); // every print dialog cancelled
    int printed = 0;
    dialogs.setUpPrinter = [&printed](QPrinter&) { ++printed; };
    frmDocument* document = m_documents->documentWith(u"some words"_qs);
    m_documents->commands()->filePrint();
    QTextCursor cursor(document->rtfText().document());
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
    QFile::remove(pdf);
    DialogScript& dialogs = m_documents->dialogs();
    dialogs.answers = QStringList{u"print"_qs};
    dialogs.setUpPrinter = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setCopyCount(copies);
        printer.setPrintRange(chooseSelection ? QPrinter::Selection : QPrinter::AllPages);
    };
    frmDocument* document = m_documents->documentWith(u"alpha\nbravo"_qs);
    if (selectSecond) {
        QTextCursor cursor(document->rtfText().document());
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
    QCOMPARE(dialogs.requests[0].flags, 265);
    QVERIFY(m_documents->commands()->dialog().CancelError);
}

QTEST_MAIN(tst_FileCommands)
#include "tst_filecommands.moc"
