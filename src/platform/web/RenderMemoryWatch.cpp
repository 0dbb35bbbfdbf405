#include "platform/web/RenderMemoryWatch.h"

#include <QWebEnginePage>

#include <algorithm>
#include <array>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

namespace quillstow::platform::web {
namespace {

// Memory grows by a few GB a second at worst: near the limit, a quarter second between
// looks lets a page pass it by little, at the cost of reading one small file.
constexpr int kPollMilliseconds = 250;

constexpr qint64 kGiB = qint64(1) << 30;
// Far below the limit a page cannot reach it before a later look, even growing as fast as
// pages can: the look waits as long as that growth would take, up to a second.
constexpr qint64 kFastestGrowthPerSecond = 4 * kGiB;
constexpr qint64 kLongestPollMilliseconds = 1000;

} // namespace

qint64 RenderMemoryWatch::defaultLimit()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    const qint64 physical = pages > 0 && pageSize > 0 ? qint64(pages) * pageSize : 4 * kGiB;
    return std::clamp(physical / 4, kGiB, 4 * kGiB);
}

qint64 RenderMemoryWatch::memoryOf(qint64 pid)
{
    // Read into a buffer of its own and looked through in place: every pane reads it four
    // times a second for as long as the program runs, idle or not.
    char path[40];
    std::snprintf(path, sizeof path, "/proc/%lld/status", static_cast<long long>(pid));
    const int file = ::open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return -1;
    std::array<char, 8192> buffer;
    std::size_t size = 0;
    while (size < buffer.size()) {
        const ssize_t got = ::read(file, buffer.data() + size, buffer.size() - size);
        if (got <= 0)
            break;
        size += static_cast<std::size_t>(got);
    }
    ::close(file);
    const std::string_view text(buffer.data(), size);
    qint64 kilobytes = 0;
    bool found = false;
    for (const std::string_view key : {std::string_view("\nVmRSS:"), std::string_view("\nVmSwap:")}) {
        std::size_t at = text.find(key);
        if (at == std::string_view::npos)
            continue;
        at += key.size();
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
            ++at;
        qint64 value = 0;
        if (std::from_chars(text.data() + at, text.data() + text.size(), value).ec == std::errc()) {
            kilobytes += value;
            found = true;
        }
    }
    return found ? kilobytes * 1024 : -1;
}

RenderMemoryWatch::RenderMemoryWatch(QWebEnginePage* page, qint64 limit)
    : QObject(page)
    , m_page(page)
    , m_limit(limit)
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
    const qint64 used = memoryOf(pid);
    if (used > m_limit) {
        m_stopped = true;
        ::kill(pid_t(pid), SIGKILL);
        return;
    }
    const qint64 room = m_limit - std::max<qint64>(used, 0);
    m_poll.setInterval(static_cast<int>(std::clamp<qint64>(room * 1000 / kFastestGrowthPerSecond,
                                                           kPollMilliseconds, kLongestPollMilliseconds)));
}

} // namespace quillstow::platform::web
