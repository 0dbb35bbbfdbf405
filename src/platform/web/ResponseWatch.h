#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

class QWebEnginePage;

namespace quillstow::platform::web {

// Whether a page still answers. When the user asks something of it (a navigation, a
// click), and for as long as the user then waits on it, the watch asks the page's render
// process for the smallest answer; a process busy with a script that never ends gives
// none, and after the deadline the page is said not to respond, until it answers after
// all. A page waiting for the user's answer to its own question is not counted as not
// answering. Nobody waiting, nothing is asked: an idle page costs nothing.
class ResponseWatch final : public QObject {
    Q_OBJECT
public:
    // `waitingForUser`: the page waits for the user; `awaited`: the user waits on the page.
    ResponseWatch(QWebEnginePage* page, int deadlineMilliseconds, std::function<bool()> waitingForUser,
                  std::function<bool()> awaited);

    // Asks the page for an answer, unless one is awaited already.
    void probe();
    bool unresponsive() const { return m_unresponsive; }

Q_SIGNALS:
    void stoppedAnswering();
    void answeringAgain();

private:
    void answered(int probe);
    void forget();
    void reset();

    QWebEnginePage* m_page = nullptr;
    std::function<bool()> m_waitingForUser;
    std::function<bool()> m_awaited;
    QTimer m_deadline;
    QTimer m_again;
    int m_probe = 0; // the probe awaited; later answers to earlier ones are stale
    bool m_pending = false;
    bool m_unresponsive = false;
};

} // namespace quillstow::platform::web
