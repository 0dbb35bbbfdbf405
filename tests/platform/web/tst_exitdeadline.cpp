// The program ends soon after its event loop, whatever a thread of the web engine's is
// still waiting for: a process stuck on a pipe nobody writes to ends, with its status.
#include "platform/web/WebEngineBrowser.h"

#include <QElapsedTimer>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

class tst_ExitDeadline final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aStuckProcessEndsAtTheDeadline();
};

void tst_ExitDeadline::aStuckProcessEndsAtTheDeadline()
{
    int pipe[2];
    QVERIFY(::pipe(pipe) == 0);
    QElapsedTimer clock;
    clock.start();
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        quillstow::platform::web::endProcessWithin(std::chrono::milliseconds(300), 7);
        // Waits for a writer that never writes, as a reader of a pipe would.
        char byte;
        [[maybe_unused]] const ssize_t got = ::read(pipe[0], &byte, 1);
        ::_exit(1);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    ::close(pipe[0]);
    ::close(pipe[1]);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 7);
    QVERIFY2(clock.elapsed() >= 300 && clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
}

QTEST_GUILESS_MAIN(tst_ExitDeadline)
#include "tst_exitdeadline.moc"
