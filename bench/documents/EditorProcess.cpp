#include "EditorProcess.h"

#include <QElapsedTimer>
#include <QThread>

#include <cstdio>
#include <deque>
#include <utility>

namespace quillstow::bench {
namespace {

// Idle: less than this much processor time over EditorProcess::kIdleWindowMs.
constexpr double kIdleProcessorMs = 3;
// A poll that saw more than this much processor time saw the editor still at work.
constexpr double kBusyProcessorMs = 1;

} // namespace

EditorProcess::EditorProcess(const QString& program, const QStringList& arguments)
{
    m_process.setProgram(program);
    m_process.setArguments(arguments);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

EditorProcess::~EditorProcess()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.write("quit\n");
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(30000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool EditorProcess::start(int timeoutMs)
{
    m_process.start();
    if (!m_process.waitForStarted(10000))
        return false;
    QElapsedTimer clock;
    clock.start();
    while (!m_process.canReadLine()) {
        if (clock.elapsed() > timeoutMs || !m_process.waitForReadyRead(int(timeoutMs - clock.elapsed()))) {
            if (!m_process.canReadLine())
                return false;
        }
    }
    const QList<QByteArray> words = m_process.readLine().trimmed().split(' ');
    if (words.size() < 7 || words[0] != "ready") {
        std::fprintf(stderr, "document_editor said: %s\n", words.join(' ').constData());
        return false;
    }
    m_window = words[1].toUInt();
    m_viewport = QRect(words[2].toInt(), words[3].toInt(), words[4].toInt(), words[5].toInt());
    m_wrap = words[6].toInt();
    return true;
}

std::optional<QByteArray> EditorProcess::ask(const QByteArray& line, int timeoutMs)
{
    m_process.write(line + '\n');
    m_process.waitForBytesWritten(timeoutMs);
    QElapsedTimer clock;
    clock.start();
    while (!m_process.canReadLine()) {
        const int left = int(timeoutMs - clock.elapsed());
        if (left <= 0 || !m_process.waitForReadyRead(left))
            break;
    }
    if (!m_process.canReadLine())
        return std::nullopt;
    return m_process.readLine().trimmed();
}

double EditorProcess::processorMs()
{
    const std::optional<QByteArray> answer = ask("cpu");
    if (!answer || !answer->startsWith("cpu "))
        return 0;
    return answer->mid(4).toDouble() / 1e6;
}

bool EditorProcess::waitIdle(int timeoutMs, int pollMs)
{
    QElapsedTimer clock;
    clock.start();
    // Processor time at each poll, so that the window slides by a poll, not by a window.
    std::deque<std::pair<qint64, double>> polls{{0, processorMs()}};
    m_lastBusyMs = 0;
    while (clock.elapsed() < timeoutMs) {
        QThread::msleep(pollMs);
        const qint64 now = clock.elapsed();
        const double used = processorMs();
        if (used - polls.back().second > kBusyProcessorMs)
            m_lastBusyMs = double(now);
        polls.emplace_back(now, used);
        while (polls.size() > 2 && now - polls[1].first >= kIdleWindowMs)
            polls.pop_front();
        if (now - polls.front().first >= kIdleWindowMs && used - polls.front().second < kIdleProcessorMs)
            return true;
    }
    return false;
}

} // namespace quillstow::bench
