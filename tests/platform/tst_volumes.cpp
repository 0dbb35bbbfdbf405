/*
 * Checks the table that gives mounted folders drive letters, and the list widget that shows it.
 * The tests follow the table's life: letters are dealt out to mounts, addresses are turned into
 * URLs or traced back to a drive, and DriveList then selects and reports entries. Most of them use
 * fixed tables, so their results do not depend on the machine. The one that reads the real system
 * table can check only its rules, not its contents.
 */
#include "platform/DriveList.h"
#include "platform/core/Volumes.h"

#include <QSignalSpy>
#include <QTest>

using quillstow::platform::DriveList;
using quillstow::platform::MountedVolume;
using quillstow::platform::Volume;
using quillstow::platform::Volumes;

namespace {

// Built on the first call and then shared read-only by the tests. The root is a prefix of the
// other two paths, so a lookup has to prefer the longer match.
const Volumes& sampleTable()
{
    static const Volumes table({{u'c', QStringLiteral("/")},
                                {u'd', QStringLiteral("/home")},
                                {u'e', QStringLiteral("/media/usb stick")}});
    return table;
}

} // namespace

class tst_Volumes final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lettersFollowMountPaths();
    void entryTextStartsWithTheDrive();
    void toUrl_data();
    void toUrl();
    void driveOf_data();
    void driveOf();
    void systemTableHasTheRootAsC();
    void driveListSetsBackWithoutChange();
    void driveListReportsAnUnreadyDrive();
};

void tst_Volumes::lettersFollowMountPaths()
{
    // Ten mounts in mixed order give four volumes. Five get no letter: /proc, /dev/shm, /media/cd,
    // /snap/core/1 and /sys/fs/cgroup. The two spellings of /srv/data count as one.
    const QList<MountedVolume> mounts = {
        {QStringLiteral("/srv/data"), QStringLiteral("ext4"), QStringLiteral("/dev/sdb1")},
        {QStringLiteral("/proc"), QStringLiteral("proc"), QStringLiteral("proc")},
        {QStringLiteral("/"), QStringLiteral("overlay"), QStringLiteral("overlay")},
        {QStringLiteral("/dev/shm"), QStringLiteral("tmpfs"), QStringLiteral("tmpfs")},
        {QStringLiteral("/boot/efi"), QStringLiteral("vfat"), QStringLiteral("/dev/sda1")},
        {QStringLiteral("/mnt/share"), QStringLiteral("nfs4"), QStringLiteral("nas:/export")},
        {QStringLiteral("/media/cd"), QStringLiteral("iso9660"), QStringLiteral("/dev/sr0"), false},
        {QStringLiteral("/snap/core/1"), QStringLiteral("squashfs"), QStringLiteral("/dev/loop0")},
        {QStringLiteral("/sys/fs/cgroup"), QStringLiteral("cgroup2"), QStringLiteral("cgroup2")},
        {QStringLiteral("/srv/data/"), QStringLiteral("ext4"), QStringLiteral("/dev/sdb1")},
    };
    // The root takes c wherever it stands in the input, and the others follow in path order. The
    // root is kept although its type is overlay, and the network share although its device is not
    // under /dev.
    const QList<Volume> expected = {{u'c', QStringLiteral("/")},
                                    {u'd', QStringLiteral("/boot/efi")},
                                    {u'e', QStringLiteral("/mnt/share")},
                                    {u'f', QStringLiteral("/srv/data")}};
    QCOMPARE(Volumes::fromMounts(mounts), expected);
    // With nothing mounted but the root, the root is still c:.
    QCOMPARE(Volumes::fromMounts({}), (QList<Volume>{{u'c', QStringLiteral("/")}}));
}

// DriveList shows this same text as its items and returns it from Drive(), so a change of format
// also breaks the list tests below.
void tst_Volumes::entryTextStartsWithTheDrive()
{
    QCOMPARE(Volumes::entryText({u'c', QStringLiteral("/")}), QStringLiteral("c: [/]"));
    QCOMPARE(Volumes::entryText({u'e', QStringLiteral("/media/usb stick")}),
             QStringLiteral("e: [/media/usb stick]"));
}

void tst_Volumes::toUrl_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QUrl>("url");
    QTest::newRow("c root") << QStringLiteral("c:\\") << QUrl(QStringLiteral("file:///"));
    QTest::newRow("upper-case letter") << QStringLiteral("C:\\") << QUrl(QStringLiteral("file:///"));
    QTest::newRow("no separator") << QStringLiteral("d:") << QUrl(QStringLiteral("file:///home"));
    // The drive prefix gives way to the mount path and backslashes become slashes: d:\x\y turns
    // into /home/x/y.
    QTest::newRow("folder on d") << QStringLiteral("d:\\x\\y") << QUrl(QStringLiteral("file:///home/x/y"));
    // A trailing slash is dropped from a folder on a drive, while the web address further down
    // keeps its own.
    QTest::newRow("forward slashes") << QStringLiteral("d:/x/y/") << QUrl(QStringLiteral("file:///home/x/y"));
    QTest::newRow("space in mount") << QStringLiteral("e:\\a b")
                                    << QUrl::fromLocalFile(QStringLiteral("/media/usb stick/a b"));
    // An unknown letter gives an empty QUrl; it is not taken for a URL scheme named q.
    QTest::newRow("unknown drive") << QStringLiteral("q:\\") << QUrl();
    QTest::newRow("native path") << QStringLiteral("/usr/share") << QUrl(QStringLiteral("file:///usr/share"));
    QTest::newRow("file url") << QStringLiteral("file:///tmp") << QUrl(QStringLiteral("file:///tmp"));
    QTest::newRow("web, no scheme") << QStringLiteral("example.org/a")
                                    << QUrl(QStringLiteral("http://example.org/a"));
    QTest::newRow("web with scheme") << QStringLiteral("https://example.org/")
                                     << QUrl(QStringLiteral("https://example.org/"));
    QTest::newRow("surrounding blanks") << QStringLiteral("  c:\\\r") << QUrl(QStringLiteral("file:///"));
}

void tst_Volumes::toUrl()
{
    QFETCH(QString, address);
    QFETCH(QUrl, url);
    QCOMPARE(sampleTable().toUrl(address), url);
}

void tst_Volumes::driveOf_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("letter"); // empty: no drive
    QTest::newRow("drive form") << QStringLiteral("d:\\x") << QStringLiteral("d");
    QTest::newRow("upper case") << QStringLiteral("E:") << QStringLiteral("e");
    QTest::newRow("unknown letter") << QStringLiteral("q:\\") << QString();
    QTest::newRow("native path on d") << QStringLiteral("/home/me") << QStringLiteral("d");
    // "/homework" starts with the characters of "/home" but is not inside that folder, so the
    // match must end at a path separator and the root wins.
    QTest::newRow("prefix is no folder") << QStringLiteral("/homework") << QStringLiteral("c");
    // The %20 has to be decoded before the path is compared with "/media/usb stick".
    QTest::newRow("file url on e") << QStringLiteral("file:///media/usb%20stick/x") << QStringLiteral("e");
    QTest::newRow("root url") << QStringLiteral("file:///") << QStringLiteral("c");
    QTest::newRow("web address") << QStringLiteral("http://example.org/") << QString();
    QTest::newRow("empty") << QString() << QString();
}

void tst_Volumes::driveOf()
{
    QFETCH(QString, address);
    QFETCH(QString, letter);
    const std::optional<Volume> volume = sampleTable().driveOf(address);
    // An absent volume is turned into an empty string, which is how the rows write "no drive".
    QCOMPARE(volume ? QString(volume->letter) : QString(), letter);
}

void tst_Volumes::systemTableHasTheRootAsC()
{
    const QList<Volume>& list = Volumes::system().list();
    // Must come before first(), which may not be called on an empty list.
    QVERIFY(!list.isEmpty());
    QCOMPARE(list.first(), (Volume{u'c', QStringLiteral("/")}));
    // Letters run on without gaps: index 1 is d, index 2 is e.
    for (qsizetype i = 1; i < list.size(); ++i)
        QCOMPARE(list.at(i).letter, QChar(char16_t(u'c' + i)));
    // Starts at 2 because the root at index 0 was checked above. The strict comparison also rules
    // out the same path twice.
    for (qsizetype i = 2; i < list.size(); ++i)
        QVERIFY(list.at(i - 1).rootPath < list.at(i).rootPath);
}

void tst_Volumes::driveListSetsBackWithoutChange()
{
    DriveList list(sampleTable());
    QCOMPARE(list.count(), 3);
    QCOMPARE(list.itemText(1), QStringLiteral("d: [/home]"));
    // Attached after construction, so it counts only what happens from here on.
    QSignalSpy changes(&list, &DriveList::Change);
    QVERIFY(list.setDrive(QStringLiteral("e:\\")));
    QCOMPARE(list.Drive(), QStringLiteral("e: [/media/usb stick]"));
    // An address without a drive is refused and leaves the selection alone, so index 2, drive e,
    // is still current.
    QVERIFY(!list.setDrive(QStringLiteral("http://example.org/")));
    QCOMPARE(list.currentIndex(), 2);
    QCOMPARE(changes.count(), 0);
    // The user's choice is a change.
    Q_EMIT list.activated(1);
    // Emitting activated stands in for a pick by the user. A total of one also confirms that the
    // setDrive calls added nothing.
    QCOMPARE(changes.count(), 1);
}

void tst_Volumes::driveListReportsAnUnreadyDrive()
{
    // The second argument is asked about a volume and answers whether it is ready; here it says no
    // for d alone.
    const Volumes table({{u'c', QStringLiteral("/")}, {u'd', QStringLiteral("/media/cd")}},
                        [](const Volume& volume) { return volume.letter != u'd'; });
    DriveList list(table);
    QCOMPARE(list.Drive(), QStringLiteral("c: [/]"));
    list.setCurrentIndex(1);
    // The unready drive can still be selected by index, but Drive() then gives no text instead of
    // "d: [/media/cd]".
    QCOMPARE(list.Drive(), std::nullopt);
}

QTEST_MAIN(tst_Volumes)
#include "tst_volumes.moc"
