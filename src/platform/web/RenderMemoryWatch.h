#pragma once

#include <QObject>
#include <QTimer>

class QWebEnginePage;

namespace quillstow::platform::web {

// Watches the memory of a page's render process and ends the process once it holds more
// than the limit, so that one page never takes the machine's memory from everything else.
// The page then reports its render process terminated, as after a crash.
class RenderMemoryWatch final : public QObject {
    Q_OBJECT
public:
    // A quarter of the machine's memory, at least 1 GiB and at most 4 GiB: room for the
    // largest web applications, far below what starves the desktop.
    static qint64 defaultLimit();
    // What a process holds in memory and in swap, in bytes; -1 when it cannot be read.
    static qint64 memoryOf(qint64 pid);

    RenderMemoryWatch(QWebEnginePage* page, qint64 limit);

    qint64 limit() const { return m_limit; }

    // True once this watch has ended the page's process, until the page loads again.
    bool stoppedThePage() const { return m_stopped; }

private:
    void check();

    QWebEnginePage* m_page = nullptr;
    const qint64 m_limit;
    QTimer m_poll;
    bool m_stopped = false;
};

} // namespace quillstow::platform::web
