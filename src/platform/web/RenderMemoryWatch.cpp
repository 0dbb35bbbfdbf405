#include "platform/web/RenderMemoryWatch.h"

#include <QFile>
#include <QWebEnginePage>

#include <algorithm>
#include <csignal>

#include <unistd.h>

namespace quillstow::platform::web {
namespace {

// Memory grows by a few GB a second at worst: a quarter second lets a page pass the limit
// by little, at the cost of reading one small file.
constexpr int kPollMilliseconds = 250;

constexpr qint64 kGiB = qint64(1) << 30;

qint64& configuredLimit()
{
    static qint64 limit = RenderMemoryWatch::defaultLimit();
    return limit;
}

} // namespace

qint64 RenderMemoryWatch::defaultLimit()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    const qint64 physical = pages > 0 && pageSize > 0 ? qint64(pages) * pageSize : 4 * kGiB;
    return std::clamp(physical / 4, kGiB, 4 * kGiB);
}

void RenderMemoryWatch::setLimit(qint64 bytes)
{
    configuredLimit() = bytes;
}

qint64 RenderMemoryWatch::limit()
{
    return configuredLimit();
}

qint64 RenderMemoryWatch::memoryOf(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    qint64 kilobytes = 0;
    bool found = false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:") || line.startsWith("VmSwap:")) {
            kilobytes += line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toLongLong();
            found = true;
        }
    }
    return found ? kilobytes * 1024 : -1;
}

RenderMemoryWatch::RenderMemoryWatch(QWebEnginePage* page)
    : QObject(page)
    , m_page(page)
{
    m_poll.setInterval(kPollMilliseconds);
    connect(&m_poll, &QTimer::timeout, this, &RenderMemoryWatch::check);
    connect(page, &QWebEnginePage::loadStarted, this, [this] { m_stopped = false; });
    m_poll.start();
}

void RenderMemoryWatch::check()
{
    const qint64 pid = m_page->renderProcessPid();
    if (pid <= 0 || m_stopped)
        return;
    if (memoryOf(pid) > limit()) {
        m_stopped = true;
        ::kill(pid_t(pid), SIGKILL);
    }
}

} // namespace quillstow::platform::web
