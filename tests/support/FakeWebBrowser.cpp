#include "FakeWebBrowser.h"

namespace quillstow::testing {

FakeWebBrowser::FakeWebBrowser(QWidget* parent)
    : WebBrowser(parent)
    , m_view(new QWidget(parent))
{
    m_view->setObjectName(QStringLiteral("brwWebBrowser"));
    connect(this, &QObject::destroyed, m_view, &QObject::deleteLater);
}

void FakeWebBrowser::start(const QString& request)
{
    calls.append(request);
    requests.append(request);
    m_busy = true;
}

void FakeWebBrowser::Navigate(const QString& address)
{
    m_heading.reset();
    start(QStringLiteral("Navigate ") + address);
}

bool FakeWebBrowser::GoBack()
{
    if (m_back.isEmpty()) {
        calls.append(QStringLiteral("GoBack failed"));
        return false;
    }
    m_heading = m_back.last();
    m_move = -1;
    start(QStringLiteral("GoBack"));
    return true;
}

bool FakeWebBrowser::GoForward()
{
    if (m_forward.isEmpty()) {
        calls.append(QStringLiteral("GoForward failed"));
        return false;
    }
    m_heading = m_forward.last();
    m_move = +1;
    start(QStringLiteral("GoForward"));
    return true;
}

void FakeWebBrowser::GoHome()
{
    m_heading.reset();
    start(QStringLiteral("GoHome"));
}

void FakeWebBrowser::GoSearch()
{
    m_heading.reset();
    start(QStringLiteral("GoSearch"));
}

void FakeWebBrowser::Refresh()
{
    m_heading = m_current;
    m_move = 0;
    start(QStringLiteral("Refresh"));
}

void FakeWebBrowser::Stop()
{
    calls.append(QStringLiteral("Stop"));
    m_busy = false;
    m_heading.reset();
}

void FakeWebBrowser::complete(const Location& location)
{
    if (!m_current.url.isEmpty())
        m_back.append(m_current);
    m_forward.clear();
    m_current = location;
    m_heading.reset();
    m_busy = false;
    Q_EMIT NavigateComplete2();
    Q_EMIT DownloadComplete();
}

void FakeWebBrowser::finish()
{
    if (m_heading) {
        if (m_move < 0) {
            m_forward.append(m_current);
            m_back.removeLast();
        } else if (m_move > 0) {
            m_back.append(m_current);
            m_forward.removeLast();
        }
        m_current = *m_heading;
        m_heading.reset();
    }
    m_busy = false;
    Q_EMIT NavigateComplete2();
    Q_EMIT DownloadComplete();
}

QList<QPointer<FakeWebBrowser>>& FakeWebBrowser::made()
{
    static QList<QPointer<FakeWebBrowser>> list;
    return list;
}

platform::WebBrowser* FakeWebBrowser::make(QWidget* parent)
{
    auto* browser = new FakeWebBrowser(parent);
    made().append(browser);
    return browser;
}

} // namespace quillstow::testing
