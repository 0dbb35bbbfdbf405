/*
 * Checks the settings store against a real file in a sandbox, mostly by comparing its text before
 * and after a write. initMain() redirects the store and init() empties it, so each row starts
 * afresh. putStore() and storeBytes() go straight to the file, past the store's own code, while
 * openQuillstowStore() shows what QSettings makes of the same file. The tests that write several
 * keys at once share kPlacement. The rest cover the conversion between floats and text, and paths
 * that hold a link, a device or a pipe.
 */
#include "platform/core/SettingsStore.h"
#include "support/FileSystemFixtures.h"
#include "support/SettingsSandbox.h"
#include "support/Watchdog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>

using namespace quillstow;

class tst_SettingsStore final : public QObject {
    Q_OBJECT
public:
    // QTest calls this before it creates the application object, so the redirection is in place
    // before a test can ask for a path.
    static void initMain() { testing::sandboxSettingsStore(); }

private Q_SLOTS:
    // QTest runs this before every test function and again before every data row.
    void init() { testing::clearSettingsStore(); }
    void floatToText_data();
    void floatToText();
    void textToFloat_data();
    void textToFloat();
    void floatsSurviveTheRoundTrip();
    void readsBackWhatItWrote();
    void missingOrNonNumericGivesTheFallback_data();
    void missingOrNonNumericGivesTheFallback();
    void writingKeepsEverythingElse_data();
    void writingKeepsEverythingElse();
    void writingWhatIsStoredLeavesTheFileAlone();
    void aHugeStoreCostsOnlyItsBytes();
    void storeThatIsNoPlainFile_data();
    void storeThatIsNoPlainFile();
};

namespace {

// Worked out on each call rather than kept in a constant, which would be set before initMain() has
// redirected the folders.
QString storePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Quillstow/Quillstow.conf");
}

void putStore(const QByteArray& bytes)
{
    // QFile creates a file but not the folders above it.
    QDir().mkpath(QFileInfo(storePath()).absolutePath());
    QFile file(storePath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A missing file and an empty one both give an empty array.
QByteArray storeBytes()
{
    QFile file(storePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The order counts: keys that the section lacks are added in this order, as the row with some keys
// missing shows. Changing a value here changes the expected bytes in several tests.
const QList<std::pair<QString, QString>> kPlacement = {
    {QStringLiteral("MainLeft"), QStringLiteral("1005")},
    {QStringLiteral("MainTop"), QStringLiteral("1005")},
    {QStringLiteral("MainWidth"), QStringLiteral("6495")},
    {QStringLiteral("MainHeight"), QStringLiteral("6495")},
};

} // namespace

// Only the four lines change: other sections, other keys, their order and layout stay.
void tst_SettingsStore::writingKeepsEverythingElse_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    // The null array tells the test to leave the file absent, which is not the same as writing an
    // empty one.
    QTest::newRow("no store yet") << QByteArray()
        << QByteArray("[Settings]\nMainLeft=1005\nMainTop=1005\nMainWidth=6495\nMainHeight=6495\n");
    // The old text has no final line end. The write has to add it, then a blank line, before the
    // new section; otherwise the header would run on from "a=2".
    QTest::newRow("another section only") << QByteArray("[Other]\nz=1\na=2")
        << QByteArray("[Other]\nz=1\na=2\n\n[Settings]\nMainLeft=1005\nMainTop=1005\nMainWidth=6495\nMainHeight=6495\n");
    // The keys keep the places they had, with MainTop before MainLeft. "MainLeft = 2" loses its
    // blanks because the whole line is replaced, while the quotes around Own stay as they were.
    QTest::newRow("keys in place, others around them")
        << QByteArray("[A]\nx=1\n\n[Settings]\nMainTop=1\nOwn=\"kept, as written\"\nMainLeft = 2\nMainWidth=3\nMainHeight=4\n\n[Z]\ny=2\n")
        << QByteArray("[A]\nx=1\n\n[Settings]\nMainTop=1005\nOwn=\"kept, as written\"\nMainLeft=1005\nMainWidth=6495\nMainHeight=6495\n\n[Z]\ny=2\n");
    // The mark stands right before the header and must not hide the section, or a second one would
    // be added. The untouched header keeps its CRLF, and the replaced line and the new ones end in
    // LF.
    QTest::newRow("a byte order mark, as some editors write one")
        << QByteArray("\xEF\xBB\xBF[Settings]\r\nMainLeft=2\r\n")
        << QByteArray("\xEF\xBB\xBF[Settings]\r\nMainLeft=1005\nMainTop=1005\nMainWidth=6495\nMainHeight=6495\n");
    // MainWidth is replaced where it stands. The other three follow it directly, ahead of the
    // blank line that sets off the next section.
    QTest::newRow("some keys missing")
        << QByteArray("[Settings]\nMainWidth=3\n\n[Z]\ny=2\n")
        << QByteArray("[Settings]\nMainWidth=6495\nMainLeft=1005\nMainTop=1005\nMainHeight=6495\n\n[Z]\ny=2\n");
}

void tst_SettingsStore::writingKeepsEverythingElse()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFile::remove(storePath());
    if (!before.isNull())
        putStore(before);
    platform::SettingsStore::writeTexts(QStringLiteral("Settings"), kPlacement);
    QCOMPARE(storeBytes(), after);
    // What QSettings itself reads there.
    QSettings settings = testing::openQuillstowStore();
    for (const auto& [key, text] : kPlacement)
        QCOMPARE(settings.value(QStringLiteral("Settings/") + key).toString(), text);
    // Texts come back in the order asked for, one for each key, with an empty one for a key that
    // is not there. Reading takes off the quotes that the file keeps around Own.
    QCOMPARE(platform::SettingsStore::readTexts(QStringLiteral("Settings"),
                                                {QStringLiteral("MainHeight"), QStringLiteral("Own")}),
             (QStringList{QStringLiteral("6495"),
                          before.contains("Own") ? QStringLiteral("kept, as written") : QString()}));
}

// An untouched start and exit stores what is stored: the file is not written at all.
void tst_SettingsStore::writingWhatIsStoredLeavesTheFileAlone()
{
    // These are exactly the texts in kPlacement, so there is nothing to change.
    putStore("[Settings]\nMainLeft=1005\nMainTop=1005\nMainWidth=6495\nMainHeight=6495\n");
    // The mode stops an ordinary user from writing in place. It would not stop a new file from
    // being renamed over this one, which the time of the last change below would show.
    QFile(storePath()).setPermissions(QFileDevice::ReadOwner);
    const QDateTime written = QFileInfo(storePath()).lastModified();
    platform::SettingsStore::writeTexts(QStringLiteral("Settings"), kPlacement);
    QCOMPARE(QFileInfo(storePath()).lastModified(), written);
    // Gives the write permission back, so that the file does not stay read-only for the tests that
    // follow.
    QFile(storePath()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Three million keys of something else (88 MB): writing the placement reads and writes
// those bytes once, well within the watchdog, where a parse of the whole store for each of
// the four keys took some forty seconds.
void tst_SettingsStore::aHugeStoreCostsOnlyItsBytes()
{
    // The four keys come first and the bulk after them, so a write that changes their length has
    // to move everything behind them.
    QByteArray bytes = "[Settings]\nMainLeft=1\nMainTop=2\nMainWidth=3\nMainHeight=4\n\n[Junk]\n";
    constexpr int kKeys = 3'000'000;
    bytes.reserve(bytes.size() + qsizetype(kKeys) * 30);
    for (int key = 0; key < kKeys; ++key)
        bytes += "entry" + QByteArray::number(key).rightJustified(8, '0') + "=some stored text\n";
    putStore(bytes);

    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    // A slow write cannot be interrupted from the test, so a second thread ends the whole process
    // instead. The predicate covers a wakeup without cause and a write that finishes before the
    // wait begins.
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (!finished.wait_for(lock, std::chrono::seconds(20), [&] { return done; }))
            qFatal("writing four keys into a store of three million took over 20 seconds");
    });
    platform::SettingsStore::writeTexts(QStringLiteral("Settings"), kPlacement);
    const QStringList read = platform::SettingsStore::readTexts(
        QStringLiteral("Settings"), {QStringLiteral("MainLeft"), QStringLiteral("MainHeight")});
    {
        // Setting the flag under the mutex keeps it from changing between the watchdog's look at
        // it and its going to sleep, when the notification would be lost.
        std::lock_guard lock(mutex);
        done = true;
    }
    finished.notify_one();
    // The join comes before the checks: a failing QCOMPARE returns at once, and destroying a
    // thread that has not been joined ends the program.
    watchdog.join();
    QCOMPARE(read, (QStringList{QStringLiteral("1005"), QStringLiteral("6495")}));
    // Each of the four values grows from one digit to four, such as 1 to 1005, which makes 4 times
    // 3, or 12 bytes more.
    QCOMPARE(QFileInfo(storePath()).size(), bytes.size() + 12);
    // Frees the disk space at once instead of leaving it to the next clearing.
    QFile::remove(storePath());
}

void tst_SettingsStore::floatToText_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole number without a point") << 1000.0f << QStringLiteral("1000");
    QTest::newRow("fraction") << 1234.5f << QStringLiteral("1234.5");
    QTest::newRow("negative") << -300.0f << QStringLiteral("-300");
    // As a double this float is 0.10000000149..., so a conversion by way of double would show the
    // extra digits.
    QTest::newRow("shortest for a float, not a double") << 0.1f << QStringLiteral("0.1");
    QTest::newRow("zero") << 0.0f << QStringLiteral("0");
    QTest::newRow("pixel at 120 dpi") << 1332.0f << QStringLiteral("1332");
}

void tst_SettingsStore::floatToText()
{
    QFETCH(float, value);
    QFETCH(QString, text);
    QCOMPARE(platform::floatToText(value), text);
}

// The value column counts only in rows marked as numbers; in the others it is a filler.
void tst_SettingsStore::textToFloat_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<float>("value");
    QTest::newRow("whole") << QStringLiteral("1000") << true << 1000.0f;
    QTest::newRow("fraction") << QStringLiteral("1234.5") << true << 1234.5f;
    QTest::newRow("blanks around") << QStringLiteral(" 6500 ") << true << 6500.0f;
    QTest::newRow("leading plus") << QStringLiteral("+12") << true << 12.0f;
    QTest::newRow("negative") << QStringLiteral("-4000") << true << -4000.0f;
    QTest::newRow("exponent") << QStringLiteral("1e3") << true << 1000.0f;
    QTest::newRow("empty") << QString() << false << 0.0f;
    QTest::newRow("words") << QStringLiteral("wide") << false << 0.0f;
    QTest::newRow("trailing junk") << QStringLiteral("12px") << false << 0.0f;
    // The point is the decimal sign whatever the user's locale, so a comma makes the text no
    // number.
    QTest::newRow("decimal comma") << QStringLiteral("1,5") << false << 0.0f;
    // Qt's own parser accepts "inf" and "nan", so the conversion has to turn them away itself.
    QTest::newRow("infinity") << QStringLiteral("inf") << false << 0.0f;
    QTest::newRow("not a number") << QStringLiteral("nan") << false << 0.0f;
    // The largest float is about 3.4e38. A text beyond it is refused rather than read as infinity.
    QTest::newRow("beyond a float") << QStringLiteral("1e60") << false << 0.0f;
}

void tst_SettingsStore::textToFloat()
{
    QFETCH(QString, text);
    QFETCH(bool, isNumber);
    QFETCH(float, value);
    const std::optional<float> read = platform::textToFloat(text);
    QCOMPARE(read.has_value(), isNumber);
    if (isNumber)
        QCOMPARE(*read, value);
}

void tst_SettingsStore::floatsSurviveTheRoundTrip()
{
    // These sit at the edges: 16777217 is 2^24 + 1, which a float cannot hold, so the literal is
    // already 16777216; 3.4e38 is close to the largest float, and the last value is the smallest
    // above zero.
    for (const float value : {1005.0f, 1234.56789f, -0.001f, 16777217.0f, 3.4e38f,
                              std::numeric_limits<float>::denorm_min()}) {
        const std::optional<float> read = platform::textToFloat(platform::floatToText(value));
        QVERIFY2(read.has_value(), qPrintable(platform::floatToText(value)));
        QCOMPARE(*read, value);
    }
}

void tst_SettingsStore::readsBackWhatItWrote()
{
    platform::SettingsStore::writeFloat(QStringLiteral("Settings"), QStringLiteral("MainLeft"), 1234.5f);
    // The fallback differs from the value written, so a failed read cannot pass for a good one.
    QCOMPARE(platform::SettingsStore::readFloat(QStringLiteral("Settings"), QStringLiteral("MainLeft"), 1000),
             1234.5f);
    // Stored as the decimal text under the application, section and key.
    QCOMPARE(testing::openQuillstowStore().value(QStringLiteral("Settings/MainLeft")).toString(),
             QStringLiteral("1234.5"));
}

void tst_SettingsStore::missingOrNonNumericGivesTheFallback_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<float>("expected");
    QTest::newRow("missing") << QString() << 6500.0f;
    QTest::newRow("not a number") << QStringLiteral("big") << 6500.0f;
    QTest::newRow("a number") << QStringLiteral("7000.25") << 7000.25f;
}

void tst_SettingsStore::missingOrNonNumericGivesTheFallback()
{
    QFETCH(QString, stored);
    QFETCH(float, expected);
    // The temporary QSettings writes its change to the file when it is destroyed at the end of
    // this statement, before the store reads. A null text means that the key is not written at
    // all.
    if (!stored.isNull())
        testing::openQuillstowStore().setValue(QStringLiteral("Settings/MainWidth"), stored);
    QCOMPARE(platform::SettingsStore::readFloat(QStringLiteral("Settings"), QStringLiteral("MainWidth"), 6500),
             expected);
}

// The texts in this column steer the set-up: the test compares them whole and also asks whether
// they begin with "link". "hard link" does not, so it is built as a file at the store's own path.
void tst_SettingsStore::storeThatIsNoPlainFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a link to a device, the usual way to keep nothing") << u"link to device"_qs;
    QTest::newRow("a link to a pipe") << u"link to pipe"_qs;
    QTest::newRow("a link to a file elsewhere") << u"link to file"_qs;
    QTest::newRow("a file with a second hard link") << u"hard link"_qs;
    QTest::newRow("a read-only file") << u"read-only"_qs;
    QTest::newRow("a file of another owner") << u"other owner"_qs;
}

// Whatever the store's path holds, a write keeps it what it is: a link a link, a device a
// device (never a regular file in the device's place), a file with its mode and owner.
void tst_SettingsStore::storeThatIsNoPlainFile()
{
    QFETCH(QString, kind);
    const QString store = storePath();
    QDir().mkpath(QFileInfo(store).absolutePath());
    QFile::remove(store);
    const QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(u"target"_qs);
    const QByteArray old("[Settings]\nMainLeft=1\n");
    if (kind == u"link to device") {
        if (!testing::makeNullDevice(target))
            QSKIP("making a device needs root");
    } else if (kind == u"link to pipe") {
        QVERIFY(testing::makePipe(target));
    } else {
        // For a link the old bytes go to the file it will point to; for the other kinds they go to
        // the store's path itself.
        QVERIFY(testing::writeBytes(kind.startsWith(u"link") ? target : store, old));
    }
    if (kind.startsWith(u"link"))
        QVERIFY(QFile::link(target, store));
    const QString other = elsewhere.filePath(u"other name"_qs);
    if (kind == u"hard link")
        QVERIFY(::link(QFile::encodeName(store).constData(), QFile::encodeName(other).constData()) == 0);
    if (kind == u"read-only")
        QVERIFY(chmod(QFile::encodeName(store).constData(), 0444) == 0);
    if (kind == u"other owner") {
        // Just root may give a file away, so for other users the row is skipped, not failed.
        if (geteuid() != 0)
            QSKIP("giving a file to another user needs root");
        QVERIFY(chown(QFile::encodeName(store).constData(), testing::uidOf("nobody"), testing::gidOf("nobody")) == 0);
    }
    const auto before = *testing::statOf(store);
    // For a link this is what it leads to, otherwise the store itself. Both ends are compared,
    // since a write could spare one and change the other.
    const QString real = QFileInfo(store).canonicalFilePath();
    const auto realBefore = *testing::statOf(real);
    {
        // Opening a pipe with nobody at the other end can block for good, so the read and the
        // write run under a time limit that ends with this block.
        const testing::Watchdog watchdog("the settings store", std::chrono::seconds(10));
        // The old text holds no MainTop, and a device or pipe has nothing to give, so the fallback
        // is due for every kind.
        QCOMPARE(platform::SettingsStore::readFloat(u"Settings"_qs, u"MainTop"_qs, 1000), 1000.0f);
        platform::SettingsStore::writeTexts(u"Settings"_qs, kPlacement);
    }
    const auto after = *testing::statOf(store);
    const auto realAfter = *testing::statOf(real);
    // Mode and owner must hold for every kind. The inode is compared for fewer of them, because a
    // plain file may be replaced by a new one.
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(realAfter.st_mode, realBefore.st_mode);
    QCOMPARE(realAfter.st_uid, realBefore.st_uid);
    // The very device or pipe, and the one file all its names share.
    if (!S_ISREG(realBefore.st_mode) || kind == u"hard link")
        QCOMPARE(realAfter.st_ino, realBefore.st_ino);
    if (S_ISREG(realBefore.st_mode)) {
        // Root can write despite mode 0444. Anyone else must find the old 1 still there, although
        // the folder would let them put a new file in its place.
        const bool mayWrite = kind != u"read-only" || geteuid() == 0;
        QCOMPARE(platform::SettingsStore::readTexts(u"Settings"_qs, {u"MainLeft"_qs}),
                 QStringList{mayWrite ? u"1005"_qs : u"1"_qs});
        if (kind == u"hard link")
            QCOMPARE(testing::readBytes(other), testing::readBytes(store));
    }
    // Removes the name at the store's path; with a link, its target stays behind for the temporary
    // folder to clear away.
    QFile::remove(store);
}

QTEST_GUILESS_MAIN(tst_SettingsStore)
#include "tst_settingsstore.moc"
