#pragma once

#include <QElapsedTimer>
#include <QWebEngineUrlRequestInterceptor>

namespace quillstow::platform::web {

// How many requests a page may make: a burst at once, then so many a second. Past that
// its requests are refused (its script sees them fail) until it asks less often. A page
// that floods requests would otherwise grow the program itself by hundreds of megabytes a
// second, since the engine's network work runs in the program beside every document. The
// frame's own navigations are never refused: the user can always leave the page.
class RequestBudget final : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    RequestBudget(int burst, int perSecond, QObject* parent);
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

private:
    const double m_burst;
    const double m_perSecond;
    double m_left;
    QElapsedTimer m_since;
};

} // namespace quillstow::platform::web
