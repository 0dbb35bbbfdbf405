/*
 * Runs the Launcher against scripts that a ScriptPath puts on the search path, and checks which
 * program it starts, what it reports and what becomes of the process. Each test sets up its
 * scripts, builds a Launcher and goes through launched(), which turns the finished signal into a
 * returned LaunchResult. The scripts leave marks, arguments and process ids in files, and the
 * tests read those back to learn what really ran.
 */
#include "platform/core/Launcher.h"
#include "support/ScriptPath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <csignal>
#include <memory>

using namespace quillstow;
using namespace std::chrono_literals;
using platform::LaunchResult;
using platform::Launcher;
using testing::ScriptPath;

// Lets a QVariant carry the result, which is how QSignalSpy keeps a signal's arguments. The macro
// has to stand outside any namespace, with the full type name.
Q_DECLARE_METATYPE(quillstow::platform::LaunchResult)

namespace {

// Launches `name` and waits for the outcome.
LaunchResult launched(Launcher& launcher, const QString& name)
{
    // The spy listens before launch() is called, so a report sent too early is counted instead of
    // missed.
    QSignalSpy finished(&launcher, &Launcher::finished);
    launcher.launch(name);
    // Never reported before launch() returns, so a caller that connects afterwards hears it.
    if (!finished.isEmpty())
        qFatal("The launcher reported before launch() returned");
    // A timeout comes back as a failure with a marker text. Tests that expect a failure compare
    // the texts too, so a missing outcome cannot pass for the one they want.
    if (!finished.wait(10000))
        return {false, QStringLiteral("(no outcome)"), {}};
    // One launch owes exactly one report, and that report has to carry the name that was asked
    // for.
    if (finished.size() != 1 || finished[0][0].toString() != name)
        return {false, QStringLiteral("(wrong outcome)"), {}};
    return finished[0][1].value<LaunchResult>();
}

bool processRuns(qint64 pid)
{
    // Signal 0 delivers nothing and just tests whether the process can be signalled. The check for
    // a positive id matters: kill() takes 0 as the caller's own process group, which would make a
    // missing id look alive.
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0;
}

// A file that is missing, empty or not yet a number gives 0, which processRuns() takes as not
// running, so the two can be polled together.
qint64 pidIn(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
}

} // namespace

class tst_Launcher final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the tests, so that the type is known by the time a spy records it.
    void initTestCase() { qRegisterMetaType<LaunchResult>(); }
    void startsTheChosenProgramAndNoOther_data();
    void startsTheChosenProgramAndNoOther();
    void explorerEquivalentsOpenTheHomeFolder();
    void nothingToStartIsReported();
    void programThatWillNotStartIsNamed();
    void programEndingAtOnceWithAFailureDidNotStart();
    void startedProgramOutlivesTheLauncher();
};

void tst_Launcher::startsTheChosenProgramAndNoOther_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("onPath");
    QTest::addColumn<QString>("started");
    QTest::newRow("the name itself, when PATH has it")
        << QStringLiteral("cmd") << QStringList{QStringLiteral("cmd"), QStringLiteral("xterm")}
        << QStringLiteral("cmd");
    // xterm is added first and still loses, so the order of the scripts in the list decides
    // nothing.
    QTest::newRow("the desktop's terminal before common ones")
        << QStringLiteral("cmd")
        << QStringList{QStringLiteral("xterm"), QStringLiteral("x-terminal-emulator")}
        << QStringLiteral("x-terminal-emulator");
    QTest::newRow("a common terminal as the last resort")
        << QStringLiteral("cmd") << QStringList{QStringLiteral("xterm")} << QStringLiteral("xterm");
    // The terminal is there as a decoy: notepad must not fall back on it.
    QTest::newRow("a text editor for notepad")
        << QStringLiteral("notepad") << QStringList{QStringLiteral("mousepad"), QStringLiteral("xterm")}
        << QStringLiteral("mousepad");
    QTest::newRow("a file manager for explorer")
        << QStringLiteral("explorer") << QStringList{QStringLiteral("thunar")} << QStringLiteral("thunar");
}

void tst_Launcher::startsTheChosenProgramAndNoOther()
{
    QFETCH(QString, name);
    QFETCH(QStringList, onPath);
    QFETCH(QString, started);
    ScriptPath path;
    for (const QString& program : onPath)
        path.add(program);
    Launcher launcher;
    QVERIFY(launched(launcher, name).started);
    // The scripts end as soon as they have left their mark, and the launcher tries the
    // next program only after one has ended with a failure: by now any program it started
    // has left its mark.
    QVERIFY(path.ran(started));
    for (const QString& program : onPath) {
        if (program != started)
            QVERIFY2(!path.ran(program), qPrintable(program));
    }
    // A program started under its own name gets no arguments. An equivalent may get some, as
    // explorer's does, so it is left out here.
    if (started == name)
        QCOMPARE(path.argumentsOf(started), QString());
}

void tst_Launcher::explorerEquivalentsOpenTheHomeFolder()
{
    ScriptPath path;
    path.add(QStringLiteral("xdg-open"));
    Launcher launcher;
    QVERIFY(launched(launcher, QStringLiteral("explorer")).started);
    QCOMPARE(path.argumentsOf(QStringLiteral("xdg-open")), QDir::homePath());
}

void tst_Launcher::nothingToStartIsReported()
{
    ScriptPath path;
    path.add(QStringLiteral("unrelated"));
    Launcher launcher;
    // One launcher takes four requests in a row and owes a report for each.
    for (const QString& name : {QStringLiteral("cmd"), QStringLiteral("explorer"),
                                QStringLiteral("notepad"), QStringLiteral("calc")})
    {
        const LaunchResult result = launched(launcher, name);
        QVERIFY2(!result.started, qPrintable(name));
        // An empty program name tells "nothing was found" from "something was found and failed".
        QCOMPARE(result.failedProgram, QString());
    }
    QVERIFY(!path.ran(QStringLiteral("unrelated")));
}

void tst_Launcher::programThatWillNotStartIsNamed()
{
    ScriptPath path;
    path.addBroken(QStringLiteral("cmd"));
    path.addBroken(QStringLiteral("xterm"));
    Launcher launcher;
    // Both candidates are broken, and the result names cmd, the one that was asked for, not the
    // xterm tried in its place.
    const LaunchResult result = launched(launcher, QStringLiteral("cmd"));
    QVERIFY(!result.started);
    QCOMPARE(result.failedProgram, QDir(path.binFolder()).filePath(QStringLiteral("cmd")));
    QCOMPARE(result.reason, QStringLiteral("Exec format error"));

    // A broken program still leaves its equivalents to try.
    path.add(QStringLiteral("xterm"));
    QVERIFY(launched(launcher, QStringLiteral("cmd")).started);
    QVERIFY(path.ran(QStringLiteral("xterm")));
}

// A file opener with no handler for folders starts, and ends at once with a failure: it
// did not start the explorer, and says so unless an equivalent does.
void tst_Launcher::programEndingAtOnceWithAFailureDidNotStart()
{
    ScriptPath path;
    path.addFailing(QStringLiteral("xdg-open"), 3);
    // This watch lasts as long as the wait in launched(), so the report has to come from the
    // program's end and not from the watch running out.
    Launcher launcher(10s);
    const LaunchResult result = launched(launcher, QStringLiteral("explorer"));
    QVERIFY(path.ran(QStringLiteral("xdg-open")));
    QVERIFY(!result.started);
    QCOMPARE(result.failedProgram, QDir(path.binFolder()).filePath(QStringLiteral("xdg-open")));
    QCOMPARE(result.reason, QStringLiteral("it ended at once with exit status 3"));

    // xdg-open still fails here, so success means that the launcher went on to the next
    // equivalent.
    path.add(QStringLiteral("thunar"));
    QVERIFY(launched(launcher, QStringLiteral("explorer")).started);
    QVERIFY(path.ran(QStringLiteral("thunar")));
}

// A program still running when the watch ends has started; neither the end of the watch
// nor the launcher's end stops it.
void tst_Launcher::startedProgramOutlivesTheLauncher()
{
    ScriptPath path;
    path.addLingering(QStringLiteral("cmd"), 30);
    auto launcher = std::make_unique<Launcher>(300ms);
    QVERIFY(launched(*launcher, QStringLiteral("cmd")).started);
    // The script's id may reach the file after the launcher's report, hence the polling.
    QTRY_VERIFY(processRuns(pidIn(path.pidFileOf(QStringLiteral("cmd")))));
    const qint64 pid = pidIn(path.pidFileOf(QStringLiteral("cmd")));

    // And one still watched when the launcher goes.
    path.addLingering(QStringLiteral("xterm"), 30);
    // launch() is called directly, because launched() would give up after 10 seconds while this
    // watch runs for 60.
    auto watching = std::make_unique<Launcher>(60s);
    watching->launch(QStringLiteral("xterm"));
    QTRY_VERIFY(processRuns(pidIn(path.pidFileOf(QStringLiteral("xterm")))));
    const qint64 watched = pidIn(path.pidFileOf(QStringLiteral("xterm")));
    launcher.reset();
    watching.reset();
    QCoreApplication::processEvents();
    // The answer is kept and checked after the kills: a failing QVERIFY returns at once and would
    // leave both scripts running.
    const bool bothRun = processRuns(pid) && processRuns(watched);
    ::kill(static_cast<pid_t>(pid), SIGTERM);
    ::kill(static_cast<pid_t>(watched), SIGTERM);
    QVERIFY(bothRun);
}

QTEST_GUILESS_MAIN(tst_Launcher)
#include "tst_launcher.moc"
