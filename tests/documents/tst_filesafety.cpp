// File > Open and Save as a hostile disk meets them: what is no document is refused with
// what it is, a save with no edit changes no byte, and a failed save never costs the file
// it replaces.
#include "documents/DocumentCommands.h"
#include "documents/frmDocument.h"
#include "platform/RichTextBox.h"
#include "platform/core/FileRead.h"
#include "support/DocumentArea.h"
#include "support/FileSystemFixtures.h"
#include "support/Watchdog.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>

#include <csignal>
#include <optional>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using quillstow::documents::frmDocument;
using quillstow::testing::AsUser;
using quillstow::testing::DialogScript;
using quillstow::testing::MessageRecorder;
using quillstow::testing::Watchdog;
using quillstow::testing::readBytes;

namespace {

// A file of `bytes` in `folder`; its path.
QString writeFile(const QTemporaryDir& folder, const QString& name, const QByteArray& bytes)
{
    const QString path = folder.filePath(name);
    quillstow::testing::writeBytes(path, bytes);
    return path;
}

// Writes beyond `bytes` fail as on a full disk, for this process, while it lives.
class FileSizeLimit final {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // By default this signal ends the process when a write passes the limit. Ignored, the
        // write fails with "File too large" instead, which is the error the test looks for. The
        // signal stays ignored after the object is gone; the destructor puts back just the limit.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit limit = m_saved;
        // Only the soft limit is lowered. The hard limit keeps its saved value, so the destructor
        // can raise the soft one again without privileges.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_saved); }
    // A copy would restore the limit a second time, at the end of its own life, possibly while
    // another object still relies on it.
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
    // Device rows such as "/dev/zero" give a full path, which is used as it stands; nothing is
    // created for them.
    if (QDir::isAbsolutePath(kind))
        return kind;
    // The kind doubles as the file name, so messages can be checked for it. The picture's bytes
    // contain zeros, so their length of 16 is given outright; without it the array would end at
    // the first zero.
    const QString path = folder.filePath(kind);
    if (kind == u"pipe")
        quillstow::testing::makePipe(path);
    else if (kind == u"socket")
        quillstow::testing::makeSocket(path);
    else if (kind == u"x.png")
        quillstow::testing::writeBytes(path, QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16));
    else if (kind == u"huge") {
        // One byte more than the limit is the smallest size that has to be refused.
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

// Each test or row gets fresh windows, while m_folder is kept for the whole run. Tests that make
// special files or change permissions use a temporary folder of their own, so nothing odd is left
// for the others.
class tst_FileSafety final : public QObject {
    Q_OBJECT
public:
    // Qt Test calls initMain() before the application object is made, and as a static function, so
    // its result has to go into a static member.
    static void initMain() { s_privateMounts = quillstow::testing::usePrivateMounts(); }

private Q_SLOTS:
    void init() { m_documents.emplace(); }
    void cleanup() { m_documents.reset(); }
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

private:
    // Stays false where private mounts cannot be had; fullDiskKeepsOldFile() then skips its row
    // that needs a small disk.
    static inline bool s_privateMounts = false;
    std::optional<quillstow::testing::DocumentArea> m_documents;
    QTemporaryDir m_folder;
};

void tst_FileSafety::openRefusesWhatIsNoDocument_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("named pipe without a writer") << u"pipe"_qs << u"named pipe"_qs;
    QTest::newRow("endless device") << u"/dev/zero"_qs << u"device"_qs;
    QTest::newRow("random device") << u"/dev/urandom"_qs << u"device"_qs;
    // The blank line in front is part of the check: the reason has to stand as a paragraph of its
    // own, below the path.
    QTest::newRow("socket") << u"socket"_qs << u"\n\nIt is a socket, not a file."_qs;
    QTest::newRow("past the size limit") << u"huge"_qs << u"larger than"_qs;
    QTest::newRow("folder") << u"folder"_qs << u"folder"_qs;
    QTest::newRow("picture") << u"x.png"_qs << u"\n\nx.png is a PNG image, not a document."_qs;
}

// Each of these once hung the window, filled the memory or tried to read gigabytes.
void tst_FileSafety::openRefusesWhatIsNoDocument()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const QTemporaryDir folder;
    const QString path = makeHostile(folder, kind);
    MessageRecorder& messages = m_documents->messages();
    DialogScript& dialogs = m_documents->dialogs();
    dialogs.answers = QStringList{path};
    frmDocument* document = m_documents->documentWith(u"before"_qs);
    // Without this the typed text would count as unsaved, and Open would ask about it before it
    // came to the file.
    document->rtfText().document()->setModified(false);
    {
        // The inner block ends the watch right after the command, so time spent in the checks does
        // not count. Opening a pipe for reading can wait for a writer without end, and a device
        // like /dev/zero has no last byte.
        const Watchdog watchdog("Open of something that is no document");
        m_documents->commands()->fileOpen();
    }
    // Exactly one message, naming both the path and the reason, and the document below it
    // unchanged: the refusal has to come before the old content is given up.
    QCOMPARE(messages.messages.size(), 1);
    QVERIFY2(messages.messages[0].text.contains(path), qPrintable(messages.messages[0].text));
    QVERIFY2(messages.messages[0].text.contains(reason), qPrintable(messages.messages[0].text));
    QCOMPARE(document->Caption(), u"Document 1"_qs);
    QCOMPARE(document->rtfText().toPlainText(), u"before"_qs);
}

// Open and Save as a user does them, with no edit between: not a byte changes.
void tst_FileSafety::textSavedWithoutAnEditIsUnchanged()
{
    // Holds a byte order mark, a character outside ASCII and three kinds of line end. The box
    // shows all three as "\n", so Save can restore them only if they were remembered from the
    // Open.
    const QString text = u"\uFEFFLine one €\r\nLine two\nLine three\r"_qs;
    // Two bytes for each UTF-16 unit, in the machine's own byte order, which the mark at the front
    // tells the reader. The terminating zero is not included.
    const QByteArray bytes(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    const QString path = writeFile(m_folder, u"utf16.txt"_qs, bytes);
    m_documents->dialogs().answers = QStringList{path};
    m_documents->commands()->fileOpen();
    frmDocument* document = m_documents->commands()->activeDocument();
    QCOMPARE(document->rtfText().toPlainText(), u"Line one €\nLine two\nLine three\n"_qs);
    // With the file removed, equal bytes afterwards prove that Save wrote them, and not that it
    // left the old file alone.
    QVERIFY(QFile::remove(path));
    m_documents->commands()->fileSave();
    QCOMPARE(readBytes(path), bytes);
    QVERIFY(m_documents->messages().messages.isEmpty());
}

void tst_FileSafety::characterTheEncodingLacksIsNeverDropped()
{
    // In Windows-1252 the byte E9 is "é". Alone before a line end it is not valid UTF-8, so the
    // file cannot be taken for that.
    const QByteArray old("caf\xE9\r\n");
    const QString path = writeFile(m_folder, u"latin.txt"_qs, old);
    MessageRecorder& messages = m_documents->messages();
    m_documents->dialogs().answers = QStringList{path};
    m_documents->commands()->fileOpen();
    frmDocument* document = m_documents->commands()->activeDocument();
    QTextCursor(document->rtfText().document()).insertText(u"Ω "_qs);

    // Saying no must leave the file as it was and the document modified, without a failure
    // message, because the user made the choice.
    messages.setConfirmation(false);
    m_documents->commands()->fileSave();
    QCOMPARE(messages.questions.size(), 1);
    QCOMPARE(messages.questions[0].text,
             u"\"latin.txt\" is a text file in Windows-1252, which has no place for Ω.\n\n"
             "Save it in UTF-8 instead, which holds every character?"_qs);
    QCOMPARE(readBytes(path), old);
    QVERIFY(document->isModified());
    QVERIFY(messages.messages.isEmpty());

    messages.setConfirmation(true);
    m_documents->commands()->fileSave();
    // After the yes, the file starts with the UTF-8 byte order mark and keeps its "\r\n" line end;
    // just the encoding has changed.
    QCOMPARE(readBytes(path), QByteArray("\xEF\xBB\xBF") + u"Ω café\r\n"_qs.toUtf8());
    QVERIFY(!document->isModified());
    QTextCursor(document->rtfText().document()).insertText(u"Ω"_qs);
    m_documents->commands()->fileSave();
    QCOMPARE(messages.questions.size(), 2); // UTF-8 now holds whatever is typed
    QCOMPARE(readBytes(path), QByteArray("\xEF\xBB\xBF") + u"ΩΩ café\r\n"_qs.toUtf8());
}

// Another name for the same file sees the new content, and the file keeps its owner and
// its attributes.
void tst_FileSafety::saveAsOverAFileKeepsItsLinksAndAttributes()
{
    const QString path = writeFile(m_folder, u"shared.rtf"_qs, "{\\rtf1 old}");
    const QString other = m_folder.filePath(u"shared too.rtf"_qs);
    // A second hard link to the same file. A save that put a new file in place of the old would
    // leave the old content under this name.
    QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()) == 0);
    QVERIFY(quillstow::testing::setAttribute(path, "user.project", "letters"));
    // Only root may give a file away. When root runs the test, a newly made file would belong to
    // root, so the owner check below would notice a replacement.
    if (geteuid() == 0)
        QVERIFY(chown(QFile::encodeName(path).constData(), quillstow::testing::uidOf("nobody"),
                      quillstow::testing::gidOf("nobody")) == 0);
    // Taken after the link, the attribute and the change of owner, so that the comparison below
    // sees what the save did and nothing else.
    const struct stat before = *quillstow::testing::statOf(path);
    m_documents->dialogs().answers = QStringList{path};
    m_documents->documentWith(u"new words"_qs);
    m_documents->commands()->fileSaveAs();
    QVERIFY(m_documents->messages().messages.isEmpty());
    QVERIFY(readBytes(other).contains("new words"));
    const struct stat after = *quillstow::testing::statOf(path);
    // The same inode number means that the file was rewritten, not replaced; the other name and
    // the attribute depend on that.
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(quillstow::testing::attribute(path, "user.project"), QByteArray("letters"));
}

void tst_FileSafety::saveAsRefusesPipesAndSockets_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("named pipe without a reader") << u"pipe"_qs << u"named pipe"_qs;
    QTest::newRow("socket") << u"socket"_qs << u"socket"_qs;
}

void tst_FileSafety::saveAsRefusesPipesAndSockets()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const QTemporaryDir folder;
    const QString path = makeHostile(folder, kind);
    // stat() looks at the pipe without opening it, so it cannot block here. The mode also holds
    // the file type, which makes the comparison at the end a check that the pipe or socket is
    // still one.
    struct stat before {};
    ::stat(QFile::encodeName(path).constData(), &before);
    MessageRecorder& messages = m_documents->messages();
    DialogScript& dialogs = m_documents->dialogs();
    dialogs.answers = QStringList{path};
    frmDocument* document = m_documents->documentWith(u"words"_qs);
    {
        // Opening a pipe for writing waits until somebody reads from it, and nobody does here, so
        // a save that opened it plainly would hang.
        const Watchdog watchdog("Save As onto a pipe or socket");
        m_documents->commands()->fileSaveAs();
    }
    QCOMPARE(messages.messages.size(), 1);
    QVERIFY2(messages.messages[0].text.contains(reason), qPrintable(messages.messages[0].text));
    // The words are not on disk, so the document must go on counting as unsaved.
    QVERIFY(document->isModified());
    struct stat after {};
    ::stat(QFile::encodeName(path).constData(), &after);
    QCOMPARE(after.st_mode, before.st_mode); // still what it was, not a file put in its place
}

// A file the user may write, in a folder that takes no new files: saved in place. Root
// ignores permissions, so the save runs as the unprivileged "nobody".
void tst_FileSafety::saveInReadOnlyFolder()
{
    const QTemporaryDir root;
    const QString folder = root.filePath(u"locked"_qs);
    QVERIFY(QDir().mkdir(folder));
    const QString path = writeFile(root, u"locked/doc.rtf"_qs, "{\\rtf1 old}");
    MessageRecorder& messages = m_documents->messages();
    DialogScript& dialogs = m_documents->dialogs();
    dialogs.answers = QStringList{path};
    m_documents->documentWith(u"new words"_qs);
    // Root has written the file, so it is handed to "nobody", who could otherwise not write into
    // it.
    if (geteuid() == 0) {
        const passwd* nobody = getpwnam("nobody");
        QVERIFY(nobody);
        QVERIFY(chown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid) == 0);
    }
    // QTemporaryDir makes its folder accessible to its owner alone, so other users need leave to
    // pass through it. The inner folder is locked last, when the file is already in it.
    chmod(QFile::encodeName(root.path()).constData(), 0755);
    chmod(QFile::encodeName(folder).constData(), 0555);
    {
        const AsUser nobody("nobody");
        // euidaccess() asks for the effective user, while access() would ask for the real one. If
        // the folder took new files after all, the test would pass without trying the save in
        // place.
        QVERIFY2(euidaccess(QFile::encodeName(folder).constData(), W_OK) != 0,
                 "the folder must refuse new files to whoever runs the save");
        m_documents->commands()->fileSaveAs();
    }
    // Made writable again so that the temporary folder can be removed at the end, also when root
    // is not running the test.
    chmod(QFile::encodeName(folder).constData(), 0755);
    QVERIFY2(messages.messages.isEmpty(),
             qPrintable(messages.messages.value(0).text));
    QVERIFY(readBytes(path).contains("new words"));
    // The document alone is left: the save may not leave a helper file behind.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{u"doc.rtf"_qs});
}

void tst_FileSafety::saveFailures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("saveAs");
    QTest::addColumn<QString>("reason");
    // Root writes into read-only folders, so the unwritable places are ones that cannot
    // hold a file at all.
    QTest::newRow("under a regular file") << u"blocker/doc.rtf"_qs << true << u"Not a directory"_qs;
    // Even root cannot create a folder or file there.
    QTest::newRow("under /proc") << u"/proc/quillstow/doc.rtf"_qs << true
                                 << u"No such file or directory"_qs;
    // Resolved against the test's folder, this names the folder itself. It is the row that goes
    // through Save, which asks for a path like Save As because the document is untitled.
    QTest::newRow("a folder") << u"."_qs << false << u"It is a folder, not a file."_qs;
    // The device accepts being opened and fails on writing, so here the error comes later than in
    // the rows above.
    QTest::newRow("full device") << u"/dev/full"_qs << true << u"No space left on device"_qs;
}

void tst_FileSafety::saveFailures()
{
    QFETCH(QString, path);
    QFETCH(bool, saveAs);
    QFETCH(QString, reason);
    // A regular file in the place of a folder, so the path "blocker/doc.rtf" cannot be resolved.
    writeFile(m_folder, u"blocker"_qs, "a file");
    // Relative rows land in the test's folder; absolute ones such as "/dev/full" come back
    // unchanged.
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
    // endsWith() requires the reason to be the last paragraph, with nothing added after it.
    QVERIFY2(messages.messages[0].text.endsWith(u"\n\n"_qs + reason), qPrintable(messages.messages[0].text));
    QCOMPARE(document->Caption(), u"Document 1"_qs);
    QVERIFY(document->isModified());
    // Checked after all rows, but aimed at the one for the device: root could rename a finished
    // copy over it, and other programs would then find an ordinary file there.
    QFileInfo device(u"/dev/full"_qs);
    QVERIFY(device.exists() && !device.isFile()); // never replaced by a regular file
}

void tst_FileSafety::fullDiskKeepsOldFile_data()
{
    QTest::addColumn<bool>("inPlace");
    QTest::addColumn<QString>("reason");
    QTest::newRow("replaced by a finished copy") << false << u"File too large"_qs;
    QTest::newRow("rewritten in place, in a folder that takes no new files") << true
                                                                             << u"No space left on device"_qs;
}

// Save As onto a file on a disk that has no room for the new content: the message says
// why and that the old file is intact, and it is, byte for byte.
void tst_FileSafety::fullDiskKeepsOldFile()
{
    QFETCH(bool, inPlace);
    QFETCH(QString, reason);
    if (inPlace && !s_privateMounts)
        QSKIP("a small disk of the test's own needs root");
    // One of the two is filled, depending on the row. They are declared out here because the
    // folder has to outlast the branch and still be there for the checks at the end.
    std::optional<quillstow::testing::SmallDisk> disk;
    std::optional<QTemporaryDir> temporary;
    QString folder;
    if (inPlace) {
        disk.emplace(256 * 1024);
        QVERIFY(disk->isMounted());
        // A folder inside the disk, so that its permissions can be locked below.
        folder = disk->filePath(u"letters"_qs);
        QVERIFY(QDir().mkdir(folder));
    } else {
        temporary.emplace();
        folder = temporary->path();
    }
    // Larger than the 4096 bytes allowed in the other row, and different from the new text, so a
    // partly written or shortened file would show in the comparison.
    const QByteArray old = QByteArray(10000, 'o');
    const QString path = folder + u"/old.rtf"_qs;
    QVERIFY(quillstow::testing::writeBytes(path, old));
    MessageRecorder& messages = m_documents->messages();
    m_documents->dialogs().answers = QStringList{path};
    m_documents->documentWith(QString(QString(79, u'x') + u'\n').repeated(4000)); // 320 kB in short lines
    if (inPlace) {
        // The user "nobody" may write the file but, with the folder at 0555, cannot put a new one
        // beside it. That leaves the save in place as the only way.
        QVERIFY(chown(QFile::encodeName(path).constData(), quillstow::testing::uidOf("nobody"),
                      quillstow::testing::gidOf("nobody")) == 0);
        QVERIFY(chmod(QFile::encodeName(folder).constData(), 0555) == 0);
        // Filled last, when the old file is already stored. 8192 free bytes plus the old 10000 are
        // far less than the 320,000 characters to be saved, so the rewrite must run out of room.
        QVERIFY(disk->fillLeaving(8192));
        // Lasts to the end of this branch, so the checks afterwards run as the original user
        // again.
        const AsUser nobody("nobody");
        m_documents->commands()->fileSaveAs();
    } else {
        // The copy fails past 4096 bytes, before it could take the old file's place. The limit
        // holds for the whole process, so it ends with this branch, before the results are read
        // and reported.
        FileSizeLimit full(4096);
        m_documents->commands()->fileSaveAs();
    }
    QCOMPARE(messages.messages.size(), 1);
    QCOMPARE(messages.messages[0].text, u"Could not save \"%1\".\n\n%2\n\nThe file is as it was before the save."_qs
                                            .arg(path, reason));
    QCOMPARE(quillstow::testing::readBytes(path), old);
    // Hidden files are listed too, so an unfinished copy under a dotted name would be found.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{u"old.rtf"_qs});
}

QTEST_MAIN(tst_FileSafety)
#include "tst_filesafety.moc"
