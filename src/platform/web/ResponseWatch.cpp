#include "platform/web/ResponseWatch.h"

#include <QPointer>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>

namespace quillstow::platform::web {
namespace {

constexpr int kAgainMilliseconds = 500;

} // namespace

ResponseWatch::ResponseWatch(QWebEnginePage* page, int deadlineMilliseconds,
                             std::function<bool()> waitingForUser, std::function<bool()> awaited)
    : QObject(page)
    , m_page(page)
    , m_waitingForUser(std::move(waitingForUser))
    , m_awaited(std::move(awaited))
{
    // While the user waits on the page, it is asked again and again, so that a page that
    // begins a script without end meanwhile is found out too.
    m_again.setSingleShot(true);
    m_again.setInterval(kAgainMilliseconds);
    connect(&m_again, &QTimer::timeout, this, [this] {
        if (m_awaited && m_awaited())
            probe();
    });
    m_deadline.setSingleShot(true);
    m_deadline.setInterval(deadlineMilliseconds);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        if (m_waitingForUser && m_waitingForUser()) {
            m_deadline.start();
            return;
        }
        if (!m_unresponsive) {
            m_unresponsive = true;
            Q_EMIT stoppedAnswering();
        }
    });
    // A page that has loaded has answered in its way. A process that has gone or changed
    // answers nothing more, nor does it stand unanswering: its end is said elsewhere.
    connect(page, &QWebEnginePage::loadFinished, this, &ResponseWatch::forget);
    connect(page, &QWebEnginePage::renderProcessPidChanged, this, &ResponseWatch::reset);
    connect(page, &QWebEnginePage::renderProcessTerminated, this, &ResponseWatch::reset);
}

void ResponseWatch::probe()
{
    if (m_pending)
        return;
    m_pending = true;
    const int probe = ++m_probe;
    // In a world of the program's own, which nothing in the page can change.
    m_page->runJavaScript(QStringLiteral("0"), QWebEngineScript::ApplicationWorld,
                          [watch = QPointer(this), probe](const QVariant&) {
                              if (watch)
                                  watch->answered(probe);
                          });
    m_deadline.start();
}

void ResponseWatch::answered(int probe)
{
    if (probe != m_probe)
        return;
    forget();
    m_again.start();
}

void ResponseWatch::forget()
{
    const bool was = m_unresponsive;
    reset();
    if (was)
        Q_EMIT answeringAgain();
}

void ResponseWatch::reset()
{
    ++m_probe;
    m_pending = false;
    m_unresponsive = false;
    m_deadline.stop();
}

} // namespace quillstow::platform::web
