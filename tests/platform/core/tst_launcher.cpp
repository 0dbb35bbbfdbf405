/*
 * Runs platform::launchProgram against a ScriptPath holding chosen programs and checks which of
 * them a name such as cmd, notepad or explorer starts. A test adds its programs first, launches,
 * then asks the ScriptPath what ran and with which arguments. The LaunchResult separates two kinds
 * of failure: an empty failedProgram when there was nothing to start, and a path with a reason
 * when a program was found but would not start.
 */
#include "platform/core/Launcher.h"
#include "support/ScriptPath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace quillstow;
using testing::ScriptPath;

class tst_Launcher final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startsTheChosenProgram_data();
    void startsTheChosenProgram();
    void explorerEquivalentsOpenTheHomeFolder();
    void nothingToStartIsReported();
    void programThatWillNotStartIsNamed();
};

void tst_Launcher::startsTheChosenProgram_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("onPath");
    QTest::addColumn<QString>("started");
    QTest::newRow("the name itself, when PATH has it")
        << QStringLiteral("cmd") << QStringList{QStringLiteral("cmd"), QStringLiteral("xterm")}
        << QStringLiteral("cmd");
    // xterm is added first and still loses, so the choice follows the launcher's own preference,
    // not the order in which the programs were added.
    QTest::newRow("the desktop's terminal before common ones")
        << QStringLiteral("cmd")
        << QStringList{QStringLiteral("xterm"), QStringLiteral("x-terminal-emulator")}
        << QStringLiteral("x-terminal-emulator");
    QTest::newRow("a common terminal as the last resort")
        << QStringLiteral("cmd") << QStringList{QStringLiteral("xterm")} << QStringLiteral("xterm");
    QTest::newRow("a text editor for notepad")
        << QStringLiteral("notepad") << QStringList{QStringLiteral("mousepad"), QStringLiteral("xterm")}
        << QStringLiteral("mousepad");
    QTest::newRow("a file manager for explorer")
        << QStringLiteral("explorer") << QStringList{QStringLiteral("thunar")} << QStringLiteral("thunar");
}

void tst_Launcher::startsTheChosenProgram()
{
    QFETCH(QString, name);
    QFETCH(QStringList, onPath);
    QFETCH(QString, started);
    ScriptPath path;
    for (const QString& program : onPath)
        path.add(program);
    QVERIFY(platform::launchProgram(name).started);
    // A successful result only says that the launch worked. The program runs detached, so its
    // trace is polled for instead of being checked once.
    QTRY_VERIFY(path.ran(started));
    // Detached programs may still be starting; give the others a moment to show up wrongly.
    QTest::qWait(100);
    for (const QString& program : onPath) {
        if (program != started)
            QVERIFY2(!path.ran(program), qPrintable(program));
    }
    // An equivalent may be given arguments, as xdg-open gets the home folder for explorer, so only
    // a program started under the requested name must have none.
    if (started == name)
        QCOMPARE(path.argumentsOf(started), QString());
}

void tst_Launcher::explorerEquivalentsOpenTheHomeFolder()
{
    ScriptPath path;
    path.add(QStringLiteral("xdg-open"));
    QVERIFY(platform::launchProgram(QStringLiteral("explorer")).started);
    QTRY_VERIFY(path.ran(QStringLiteral("xdg-open")));
    QCOMPARE(path.argumentsOf(QStringLiteral("xdg-open")), QDir::homePath());
}

void tst_Launcher::nothingToStartIsReported()
{
    ScriptPath path;
    path.add(QStringLiteral("unrelated"));
    for (const QString& name : {QStringLiteral("cmd"), QStringLiteral("explorer"),
                                QStringLiteral("notepad"), QStringLiteral("calc")})
    {
        const platform::LaunchResult result = platform::launchProgram(name);
        QVERIFY2(!result.started, qPrintable(name));
        // Nothing suitable was found to try, so there is no path to name, unlike a program that
        // was found and failed.
        QCOMPARE(result.failedProgram, QString());
    }
}

void tst_Launcher::programThatWillNotStartIsNamed()
{
    ScriptPath path;
    path.addBroken(QStringLiteral("cmd"));
    path.addBroken(QStringLiteral("xterm"));
    const platform::LaunchResult result = platform::launchProgram(QStringLiteral("cmd"));
    QVERIFY(!result.started);
    // Both cmd and xterm are broken here; the report gives the full path of the program asked for,
    // not that of its equivalent.
    QCOMPARE(result.failedProgram, QDir(path.binFolder()).filePath(QStringLiteral("cmd")));
    QCOMPARE(result.reason, QStringLiteral("Exec format error"));

    // A broken program still leaves its equivalents to try.
    path.add(QStringLiteral("xterm"));
    // cmd is still broken at this point; only xterm has been replaced by one that runs.
    QVERIFY(platform::launchProgram(QStringLiteral("cmd")).started);
    QTRY_VERIFY(path.ran(QStringLiteral("xterm")));
}

QTEST_GUILESS_MAIN(tst_Launcher)
#include "tst_launcher.moc"
