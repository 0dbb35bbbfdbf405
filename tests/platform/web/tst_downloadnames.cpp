// The names downloads are saved under, as the file system and the user see them.
#include "platform/web/DownloadNames.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <limits>

using namespace quillstow::platform::web;

class tst_DownloadNames final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void suggestedNamesBecomePlainNames_data();
    void suggestedNamesBecomePlainNames();
    void longNamesAreCutKeepingTheExtension_data();
    void longNamesAreCutKeepingTheExtension();
    void cuttingIsLinearInTheSuggestedName();
    void takenNamesAreNumberedAndNeverOverwritten();
};

void tst_DownloadNames::suggestedNamesBecomePlainNames_data()
{
    QTest::addColumn<QString>("suggested");
    QTest::addColumn<QString>("saved");
    QTest::newRow("plain") << QStringLiteral("report.pdf") << QStringLiteral("report.pdf");
    QTest::newRow("path") << QStringLiteral("../../etc/passwd") << QStringLiteral("passwd");
    QTest::newRow("hidden") << QStringLiteral(".bashrc") << QStringLiteral("bashrc");
    QTest::newRow("empty") << QString() << QStringLiteral("download");
    QTest::newRow("blanks") << QStringLiteral("  ") << QStringLiteral("download");
    // "invoice" then a right-to-left override that makes "fdp.exe" read as "exe.pdf".
    QTest::newRow("override") << QStringLiteral("invoice\u202Efdp.exe") << QStringLiteral("invoicefdp.exe");
    QTest::newRow("every reordering character")
        << QStringLiteral("a\u202Ab\u202Bc\u202Cd\u202De\u202Ef\u2066g\u2067h\u2068i\u2069.txt")
        << QStringLiteral("abcdefghi.txt");
    QTest::newRow("other letters stay") << QStringLiteral("Grüße \u05E9\u05DC\u05D5\u05DD.txt")
                                        << QStringLiteral("Grüße \u05E9\u05DC\u05D5\u05DD.txt");
}

void tst_DownloadNames::suggestedNamesBecomePlainNames()
{
    QFETCH(QString, suggested);
    QFETCH(QString, saved);
    QCOMPARE(downloadFileName(suggested), saved);
}

void tst_DownloadNames::longNamesAreCutKeepingTheExtension_data()
{
    QTest::addColumn<QString>("suggested");
    QTest::addColumn<QString>("extension");
    QTest::newRow("300 letters") << QString(296, u'a') + QStringLiteral(".pdf") << QStringLiteral(".pdf");
    QTest::newRow("300 two-byte letters") << QString(300, u'é') + QStringLiteral(".txt") << QStringLiteral(".txt");
    QTest::newRow("four-byte letters") << QString::fromUcs4(std::u32string(100, U'\U0001F600').c_str())
            + QStringLiteral(".png")
                                       << QStringLiteral(".png");
    // Cut at a byte count that falls inside a pair of UTF-16 units.
    QTest::newRow("many four-byte letters") << QString::fromUcs4(std::u32string(200, U'\U0001F600').c_str())
            + QStringLiteral(".png")
                                            << QStringLiteral(".png");
    QTest::newRow("archive") << QString(300, u'b') + QStringLiteral(".tar.gz") << QStringLiteral(".tar.gz");
    QTest::newRow("no extension") << QString(300, u'c') << QString();
}

void tst_DownloadNames::longNamesAreCutKeepingTheExtension()
{
    QFETCH(QString, suggested);
    QFETCH(QString, extension);
    QTemporaryDir folder;
    const QString name = downloadFileName(suggested);
    QVERIFY(QFile::encodeName(name).size() <= 255);
    QVERIFY(QFile::encodeName(name).size() > 240);
    QVERIFY2(name.endsWith(extension), qPrintable(name));
    QVERIFY(!name.back().isHighSurrogate());

    // The file system takes it, and takes the numbered names beside it.
    for (int n = 0; n < 3; ++n) {
        const ClaimedName claimed = claimFileName(folder.path(), name);
        QVERIFY2(claimed.error.isEmpty(), qPrintable(claimed.error));
        QVERIFY(claimed.name.endsWith(extension));
        QVERIFY(QFile::exists(QDir(folder.path()).filePath(claimed.name)));
        if (n > 0)
            QVERIFY2(claimed.name.contains(QStringLiteral(" (%1)").arg(n)), qPrintable(claimed.name));
    }
}

// A server may suggest a name of any length; fitting it must not grow with its square
// (linear is 4 times for 4 times the name, quadratic 16). A ratio in one process holds on
// a busy machine where an absolute time would not.
void tst_DownloadNames::cuttingIsLinearInTheSuggestedName()
{
    const auto fastest = [](qsizetype letters) {
        const QString suggested = QString(letters, u'a') + QStringLiteral(".pdf");
        qint64 best = std::numeric_limits<qint64>::max();
        for (int run = 0; run < 3; ++run) {
            QElapsedTimer timer;
            timer.start();
            const QString name = downloadFileName(suggested);
            best = std::min(best, timer.nsecsElapsed());
            if (QFile::encodeName(name).size() != 255)
                return qint64(-1);
        }
        return best;
    };
    const qint64 small = fastest(100000);
    const qint64 large = fastest(400000);
    QVERIFY(small >= 0 && large >= 0);
    QVERIFY2(large < 6 * small, qPrintable(QStringLiteral("%1 ns, then %2 ns").arg(small).arg(large)));
}

void tst_DownloadNames::takenNamesAreNumberedAndNeverOverwritten()
{
    QTemporaryDir folder;
    QFile mine(QDir(folder.path()).filePath(QStringLiteral("report.zip")));
    QVERIFY(mine.open(QIODevice::WriteOnly));
    mine.write("mine");
    mine.close();
    QCOMPARE(claimFileName(folder.path(), QStringLiteral("report.zip")).name, QStringLiteral("report (1).zip"));
    QCOMPARE(claimFileName(folder.path(), QStringLiteral("report.zip")).name, QStringLiteral("report (2).zip"));
    QVERIFY(mine.open(QIODevice::ReadOnly));
    QCOMPARE(mine.readAll(), QByteArray("mine"));

    // A link takes its name too, whether it leads to a file elsewhere or nowhere: the
    // download is numbered, and nothing is written where the link leads.
    QTemporaryDir elsewhere;
    const QString target = QDir(elsewhere.path()).filePath(QStringLiteral("target.txt"));
    QVERIFY(QFile::link(target, QDir(folder.path()).filePath(QStringLiteral("notes.txt"))));
    QCOMPARE(claimFileName(folder.path(), QStringLiteral("notes.txt")).name, QStringLiteral("notes (1).txt"));
    QVERIFY(!QFile::exists(target));
    QVERIFY(QFile(target).open(QIODevice::WriteOnly));
    QCOMPARE(claimFileName(folder.path(), QStringLiteral("notes.txt")).name, QStringLiteral("notes (2).txt"));
    QCOMPARE(QFileInfo(target).size(), 0);

    // A folder that takes no file says why, in the system's words.
    const ClaimedName refused = claimFileName(QDir(folder.path()).filePath(QStringLiteral("missing")),
                                              QStringLiteral("a.zip"));
    QVERIFY(refused.name.isEmpty());
    QVERIFY(!refused.error.isEmpty());
}

QTEST_GUILESS_MAIN(tst_DownloadNames)
#include "tst_downloadnames.moc"
