#include "platform/web/EngineBrowser.h"

#include "platform/Volumes.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QWebEngineHistory>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace quillstow::platform::web {
namespace {

// A load starts within milliseconds of its request, before any network answer.
constexpr int kLoadStartMilliseconds = 2000;

// The search page is fixed; nothing the user types or a page says changes it.
const QUrl& searchPage()
{
    static const QUrl url(QStringLiteral("https://duckduckgo.com/"));
    return url;
}

QString noticePage(const QString& title, const QString& text)
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>")
        + title.toHtmlEscaped() + QStringLiteral("</title></head><body><h1>")
        + title.toHtmlEscaped() + QStringLiteral("</h1><p>") + text.toHtmlEscaped()
        + QStringLiteral("</p></body></html>");
}

// Local pages may neither read other local files nor reach remote addresses, and no
// address hands itself to an outside program.
void applySafeSettings(QWebEngineSettings* settings)
{
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
}

} // namespace

EngineBrowser::EngineBrowser(const Volumes& volumes, QWidget* parent)
    : WebBrowser(parent)
    , m_volumes(volumes)
    , m_view(new QWebEngineView(parent))
{
    m_view->setObjectName(QStringLiteral("brwWebBrowser"));
    applySafeSettings(m_view->settings());
    m_startWatch.setSingleShot(true);
    connect(&m_startWatch, &QTimer::timeout, this, [this] {
        if (m_requested && !m_loading)
            onLoadFinished();
    });
    connect(m_view, &QWebEngineView::loadStarted, this, &EngineBrowser::onLoadStarted);
    connect(m_view, &QWebEngineView::loadFinished, this, &EngineBrowser::onLoadFinished);
    connect(m_view->page(), &QWebEnginePage::renderProcessTerminated, this,
            &EngineBrowser::onRenderProcessTerminated);
    // The view goes with this control, whoever deletes it first.
    connect(m_view, &QObject::destroyed, this, [this] { m_view = nullptr; });
    connect(this, &QObject::destroyed, m_view, &QObject::deleteLater);
}

QWidget* EngineBrowser::view()
{
    return m_view;
}

QWebEnginePage* EngineBrowser::page() const
{
    return m_view->page();
}

void EngineBrowser::preload(const QString& address)
{
    const QUrl url = m_volumes.toUrl(address);
    if (!url.isValid() || url.isEmpty())
        return;
    m_preloaded = address;
    m_preloadFinished = false;
    load(url);
}

void EngineBrowser::Navigate(const QString& address)
{
    if (takeOverPreload(address))
        return;
    const QUrl url = m_volumes.toUrl(address);
    if (!url.isValid() || url.isEmpty()) {
        showNotice({address, tr("Address not found")},
                   tr("\"%1\" names no folder or page on this machine.").arg(address));
        return;
    }
    load(url);
}

bool EngineBrowser::GoBack()
{
    dropPreload();
    if (!m_view->history()->canGoBack())
        return false;
    request();
    m_view->back();
    return true;
}

bool EngineBrowser::GoForward()
{
    dropPreload();
    if (!m_view->history()->canGoForward())
        return false;
    request();
    m_view->forward();
    return true;
}

void EngineBrowser::GoHome()
{
    dropPreload();
    load(QUrl::fromLocalFile(QDir::homePath()));
}

void EngineBrowser::GoSearch()
{
    dropPreload();
    load(searchPage());
}

void EngineBrowser::Refresh()
{
    dropPreload();
    if (m_notice) {
        Navigate(m_notice->address);
        return;
    }
    request();
    m_view->reload();
}

void EngineBrowser::Stop()
{
    dropPreload();
    m_startWatch.stop();
    m_requested = false;
    m_loading = false;
    m_view->stop();
}

bool EngineBrowser::Busy() const
{
    return m_requested || m_loading;
}

QString EngineBrowser::LocationName() const
{
    if (m_notice)
        return m_notice->title;
    const QUrl url = m_view->url();
    if (url.isLocalFile()) {
        QString path = url.toLocalFile();
        if (QFileInfo(path).isDir()) {
            if (path.size() > 1 && path.endsWith(u'/'))
                path.chop(1);
            return QDir::toNativeSeparators(path);
        }
    }
    const QString title = m_view->title();
    return title.isEmpty() ? url.toString() : title;
}

QString EngineBrowser::LocationURL() const
{
    if (m_notice)
        return m_notice->address;
    return m_view->url().toString();
}

bool EngineBrowser::takeOverPreload(const QString& address)
{
    const bool same = m_preloaded == address;
    const bool finished = m_preloadFinished;
    dropPreload();
    if (!same)
        return false;
    if (finished) {
        // Busy from the call on, as for any request; the end is reported on the next
        // turn of the event loop, as a real load's would be, unless a request comes first.
        request();
        m_startWatch.start(0);
    }
    return true;
}

void EngineBrowser::dropPreload()
{
    m_preloaded.reset();
    m_preloadFinished = false;
}

void EngineBrowser::request()
{
    m_requested = true;
    m_startWatch.start(kLoadStartMilliseconds);
}

void EngineBrowser::load(const QUrl& url)
{
    request();
    m_pendingNotice.reset();
    m_view->setUrl(url);
}

void EngineBrowser::showNotice(const Notice& notice, const QString& text)
{
    request();
    m_pendingNotice = notice;
    m_view->setHtml(noticePage(notice.title, text));
}

void EngineBrowser::onLoadStarted()
{
    m_startWatch.stop();
    m_requested = false;
    m_loading = true;
    m_notice = std::exchange(m_pendingNotice, std::nullopt);
}

void EngineBrowser::onLoadFinished()
{
    m_startWatch.stop();
    m_requested = false;
    m_loading = false;
    if (m_preloaded) {
        m_preloadFinished = true;
        return;
    }
    Q_EMIT NavigateComplete2();
    Q_EMIT DownloadComplete();
}

void EngineBrowser::onRenderProcessTerminated(QWebEnginePage::RenderProcessTerminationStatus status)
{
    Q_UNUSED(status);
    const QString address = LocationURL();
    m_startWatch.stop();
    m_requested = false;
    m_loading = false;
    // Nobody has asked for a preloaded page yet: the request that does loads it afresh.
    if (m_preloaded) {
        dropPreload();
        return;
    }
    // The page goes on in a new render process, after the dead one's signals are through.
    QTimer::singleShot(0, this, [this, address] {
        showNotice({address, tr("Page stopped")},
                   tr("The page stopped working. Refresh loads it again."));
    });
}

} // namespace quillstow::platform::web
