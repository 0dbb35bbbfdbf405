#include "platform/core/FileWrite.h"
#include "support/FileSystemFixtures.h"
#include "support/Watchdog.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace quillstow;
using platform::writeFileSafely;
using testing::readBytes;
using testing::statOf;
using testing::writeBytes;

namespace {

const QByteArray kOld = QByteArrayLiteral("{\\rtf1 the old letter\\par}");
const QByteArray kNew = QByteArrayLiteral("{\\rtf1 the new letter, somewhat longer than the old one\\par}");

// The file's ACL as another program reads it.
QString acl(const QString& path)
{
    QProcess getfacl;
    getfacl.start(u"getfacl"_qs, {u"--omit-header"_qs, u"--numeric"_qs, path});
    getfacl.waitForFinished(10000);
    return QString::fromUtf8(getfacl.readAllStandardOutput());
}

bool setAcl(const QString& path, const QString& entry)
{
    return QProcess::execute(u"setfacl"_qs, {u"-m"_qs, entry, path}) == 0;
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

class tst_FileWrite final : public QObject {
    Q_OBJECT
public:
    static void initMain() { s_privateMounts = testing::usePrivateMounts(); }

private Q_SLOTS:
    void replacedFileKeepsOwnerModeAttributesAndAcl();
    void hardLinkedFileStaysOneFile();
    void linksAreFollowed();
    void readOnlyFileStaysReadOnly();
    void fullDiskNeverCostsTheOldFile_data();
    void fullDiskNeverCostsTheOldFile();
    void devicesPipesAndSockets_data();
    void devicesPipesAndSockets();
    void newFile();

private:
    static inline bool s_privateMounts = false;
};

void tst_FileWrite::replacedFileKeepsOwnerModeAttributesAndAcl()
{
    const QTemporaryDir folder;
    const QString path = folder.filePath(u"letter.rtf"_qs);
    QVERIFY(writeBytes(path, kOld));
    QVERIFY(chmod(QFile::encodeName(path).constData(), 0640) == 0);
    QVERIFY(testing::setAttribute(path, "user.origin", "scanner"));
    QVERIFY(setAcl(path, u"u:%1:r"_qs.arg(testing::uidOf("nobody"))));
    if (geteuid() == 0) // only root can give a file away
        QVERIFY(chown(QFile::encodeName(path).constData(), testing::uidOf("nobody"), testing::gidOf("nobody")) == 0);
    const struct stat before = *statOf(path);
    const QString aclBefore = acl(path);

    const platform::WriteResult result = writeFileSafely(path, kNew);
    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(readBytes(path), kNew);
    const struct stat after = *statOf(path);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(testing::attribute(path, "user.origin"), QByteArray("scanner"));
    QCOMPARE(acl(path), aclBefore);
    QVERIFY(aclBefore.contains(u"user:%1:r--"_qs.arg(testing::uidOf("nobody"))));
    QCOMPARE(entries(folder.path()), QStringList{u"letter.rtf"_qs}); // no copy left beside it
}

void tst_FileWrite::hardLinkedFileStaysOneFile()
{
    const QTemporaryDir folder;
    const QString path = folder.filePath(u"letter.rtf"_qs);
    const QString other = folder.filePath(u"also the letter.rtf"_qs);
    QVERIFY(writeBytes(path, kOld));
    QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()) == 0);
    QVERIFY(writeFileSafely(path, kNew).ok());
    QCOMPARE(readBytes(other), kNew);
    QCOMPARE(statOf(other)->st_ino, statOf(path)->st_ino);
    QCOMPARE(statOf(path)->st_nlink, nlink_t(2));

    // Shorter again: nothing of the longer content is left at the end.
    QVERIFY(writeFileSafely(other, kOld).ok());
    QCOMPARE(readBytes(path), kOld);
}

void tst_FileWrite::linksAreFollowed()
{
    const QTemporaryDir folder;
    const QString target = folder.filePath(u"letter.rtf"_qs);
    const QString link = folder.filePath(u"link.rtf"_qs);
    QVERIFY(writeBytes(target, kOld));
    QVERIFY(QFile::link(u"letter.rtf"_qs, link));
    QVERIFY(writeFileSafely(link, kNew).ok());
    QVERIFY(S_ISLNK(statOf(link)->st_mode));
    QCOMPARE(readBytes(target), kNew);

    // A link to a file that does not exist yet makes that file.
    const QString dangling = folder.filePath(u"dangling.rtf"_qs);
    QVERIFY(QFile::link(u"sub/new.rtf"_qs, dangling));
    QVERIFY(QDir(folder.path()).mkdir(u"sub"_qs));
    QVERIFY(writeFileSafely(dangling, kNew).ok());
    QVERIFY(S_ISLNK(statOf(dangling)->st_mode));
    QCOMPARE(readBytes(folder.filePath(u"sub/new.rtf"_qs)), kNew);
}

// Root may write a read-only file and does, and it stays read-only; anyone else is told no.
void tst_FileWrite::readOnlyFileStaysReadOnly()
{
    const QTemporaryDir folder;
    const QString path = folder.filePath(u"letter.rtf"_qs);
    QVERIFY(writeBytes(path, kOld));
    QVERIFY(chmod(QFile::encodeName(path).constData(), 0444) == 0);
    const platform::WriteResult result = writeFileSafely(path, kNew);
    if (geteuid() == 0) {
        QVERIFY2(result.ok(), qPrintable(result.error));
        QCOMPARE(readBytes(path), kNew);
    } else {
        QCOMPARE(result.error, qt_error_string(EACCES));
        QVERIFY(result.oldContentKept);
        QCOMPARE(readBytes(path), kOld);
    }
    QCOMPARE(statOf(path)->st_mode & 07777, mode_t(0444));
}

void tst_FileWrite::fullDiskNeverCostsTheOldFile_data()
{
    QTest::addColumn<bool>("folderTakesNewFiles");
    QTest::newRow("replaced by a copy") << true;
    QTest::newRow("rewritten in place") << false;
}

// A disk with room for much less than the new content; as a user without root's reserve.
void tst_FileWrite::fullDiskNeverCostsTheOldFile()
{
    QFETCH(bool, folderTakesNewFiles);
    if (!s_privateMounts)
        QSKIP("a small disk of the test's own needs root");
    const testing::SmallDisk disk(256 * 1024);
    QVERIFY(disk.isMounted());
    const QString folder = disk.filePath(u"letters"_qs);
    QVERIFY(QDir().mkdir(folder));
    const QString path = folder + u"/letter.rtf"_qs;
    const QByteArray old = QByteArray(20000, 'o');
    QVERIFY(writeBytes(path, old));
    QVERIFY(chown(QFile::encodeName(path).constData(), testing::uidOf("nobody"), testing::gidOf("nobody")) == 0);
    if (folderTakesNewFiles)
        QVERIFY(chown(QFile::encodeName(folder).constData(), testing::uidOf("nobody"), testing::gidOf("nobody")) == 0);
    else
        QVERIFY(chmod(QFile::encodeName(folder).constData(), 0555) == 0);
    QVERIFY(disk.fillLeaving(8192));

    platform::WriteResult result;
    {
        const testing::AsUser nobody("nobody");
        result = writeFileSafely(path, QByteArray(300000, 'n'));
    }
    QCOMPARE(result.error, qt_error_string(ENOSPC));
    QVERIFY(result.oldContentKept);
    QCOMPARE(readBytes(path), old);
    QCOMPARE(entries(folder), QStringList{u"letter.rtf"_qs});

    // With room again the same save goes through, and the file is still the same file
    // where it had to be rewritten in place.
    const ino_t inode = statOf(path)->st_ino;
    QVERIFY(QFile::remove(disk.filePath(u".filler"_qs)));
    {
        const testing::AsUser nobody("nobody");
        result = writeFileSafely(path, QByteArray(100000, 'n'));
    }
    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(readBytes(path), QByteArray(100000, 'n'));
    if (!folderTakesNewFiles)
        QCOMPARE(statOf(path)->st_ino, inode);
    QCOMPARE(statOf(path)->st_uid, testing::uidOf("nobody"));
}

void tst_FileWrite::devicesPipesAndSockets_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("error");
    QTest::newRow("a device") << u"device"_qs << QString();
    QTest::newRow("a link to a device") << u"link to device"_qs << QString();
    QTest::newRow("a pipe nobody reads") << u"pipe"_qs << u"It is a named pipe, not a file."_qs;
    QTest::newRow("a socket") << u"socket"_qs << u"It is a socket, not a file."_qs;
    QTest::newRow("a folder") << u"folder"_qs << u"It is a folder, not a file."_qs;
}

// Written in place or refused, at once; never replaced by a regular file.
void tst_FileWrite::devicesPipesAndSockets()
{
    QFETCH(QString, kind);
    QFETCH(QString, error);
    const QTemporaryDir folder;
    const QString path = folder.filePath(kind);
    const QString made = folder.filePath(u"made"_qs);
    if (kind.endsWith(u"device")) {
        if (!testing::makeNullDevice(made))
            QSKIP("making a device needs root");
        if (kind == u"link to device")
            QVERIFY(QFile::link(made, path));
        else
            QVERIFY(QFile::rename(made, path));
    } else if (kind == u"pipe") {
        QVERIFY(testing::makePipe(path));
    } else if (kind == u"socket") {
        QVERIFY(testing::makeSocket(path));
    } else {
        QVERIFY(QDir().mkdir(path));
    }
    const mode_t type = statOf(QFileInfo(path).canonicalFilePath())->st_mode & S_IFMT;
    platform::WriteResult result;
    {
        const testing::Watchdog watchdog("writing to something that is no file", std::chrono::seconds(10));
        result = writeFileSafely(path, kNew);
    }
    QCOMPARE(result.error, error);
    QVERIFY(!result.oldContentKept);
    QCOMPARE(statOf(QFileInfo(path).canonicalFilePath())->st_mode & S_IFMT, type);
}

void tst_FileWrite::newFile()
{
    const QTemporaryDir folder;
    const QString path = folder.filePath(u"new.rtf"_qs);
    const mode_t mask = ::umask(022);
    const platform::WriteResult result = writeFileSafely(path, kNew);
    ::umask(mask);
    QVERIFY(result.ok());
    QCOMPARE(readBytes(path), kNew);
    QCOMPARE(statOf(path)->st_mode & 07777, mode_t(0644));

    const QString nowhere = folder.filePath(u"missing/new.rtf"_qs);
    QCOMPARE(writeFileSafely(nowhere, kNew).error, qt_error_string(ENOENT));
}

QTEST_GUILESS_MAIN(tst_FileWrite)
#include "tst_filewrite.moc"
