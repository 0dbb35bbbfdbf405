#include "platform/web/EngineBrowser.h"

#include "platform/core/Volumes.h"
#include "platform/web/EnginePage.h"
#include "platform/web/LocalFileGuard.h"
#include "platform/web/NoticeView.h"
#include "platform/web/PageBar.h"
#include "platform/web/PageDownloads.h"
#include "platform/web/RenderMemoryWatch.h"
#include "platform/web/RequestBudget.h"
#include "platform/web/ResponseWatch.h"
#include "platform/web/UserActivation.h"

#include <QDir>
#include <QFileInfo>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace quillstow::platform::web {
namespace {

// A load starts within milliseconds of its request, before any network answer.
constexpr int kLoadStartMilliseconds = 2000;
// How long the engine may take to give up a navigation after the page was not left.
constexpr qint64 kSettleMilliseconds = 250;

// The search page is fixed; nothing the user types or a page says changes it.
const QUrl& searchPage()
{
    static const QUrl url(QStringLiteral("https://duckduckgo.com/"));
    return url;
}

// What a pane opens itself; any other scheme belongs to another program.
bool opensHere(const QUrl& url)
{
    static const QStringList schemes{QStringLiteral("http"), QStringLiteral("https"),
                                     QStringLiteral("file"), QStringLiteral("about"),
                                     QStringLiteral("data")};
    return schemes.contains(url.scheme().toLower());
}

// "~" and "~/x" name the home folder and what is in it, as in a shell.
QString withHomeFolder(const QString& address)
{
    if (address == u"~")
        return QDir::homePath();
    if (address.startsWith(QStringLiteral("~/")))
        return QDir::homePath() + address.mid(1);
    return address;
}

// Local pages may show the pictures and styles beside them, but read no other local file
// and reach no remote address; web pages never reach the disk; no address hands itself
// to an outside program, and no script opens a window the user did not ask for.
void applySafeSettings(QWebEnginePage* page)
{
    QWebEngineSettings* settings = page->settings();
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    // PDF files show in the pane, in the engine's own viewer.
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, true);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, true);
}

} // namespace

EngineBrowser::EngineBrowser(const Volumes& volumes, const EngineOptions& options, QWidget* parent)
    : WebBrowser(parent)
    , m_volumes(volumes)
    , m_options(options)
    , m_frame(new QWidget(parent))
{
    m_frame->setObjectName(QStringLiteral("brwWebBrowser"));
    auto* column = new QVBoxLayout(m_frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new PageBar(m_frame);
    column->addWidget(m_bar);
    m_stack = new QStackedLayout;
    column->addLayout(m_stack, 1);

    m_view = new QWebEngineView(m_frame);
    m_view->setObjectName(QStringLiteral("brwWebBrowserPage"));
    // A profile of the pane's own, off the record: its pages get render processes no
    // other pane's page shares, and the guard and the questions are the pane's.
    m_profile = new QWebEngineProfile;
    m_profile->setUrlRequestInterceptor(new LocalFileGuard(m_profile));
    m_page = new EnginePage(m_profile, m_bar, this);
    // Outlives the page, which this control deletes first.
    m_page->setUrlRequestInterceptor(new RequestBudget(m_options.requestBurst, m_options.requestsPerSecond, this));
    applySafeSettings(m_page);
    m_view->setPage(m_page);
    m_bar->returnFocusTo(m_view);
    m_stack->addWidget(m_view);
    m_noticeView = new NoticeView(m_frame);
    m_stack->addWidget(m_noticeView);
    setUpPage();

    // The view goes with this control, whoever deletes it first.
    connect(m_frame, &QObject::destroyed, this, [this] {
        m_frame = nullptr;
        m_view = nullptr;
    });
    connect(this, &QObject::destroyed, m_frame, &QObject::deleteLater);
}

void EngineBrowser::setUpPage()
{
    m_memoryWatch = new RenderMemoryWatch(m_page, m_options.memoryLimit);
    m_activation = new UserActivation(m_view);
    m_responseWatch = new ResponseWatch(
        m_page, m_options.unresponsiveMilliseconds, [this] { return m_page->asking(); }, [this] { return Busy(); });
    m_downloads = new PageDownloads(m_page, m_bar, m_activation);
    connect(m_downloads, &PageDownloads::openDocument, this, &WebBrowser::OpenDocument);
    connect(m_activation, &UserActivation::acted, m_responseWatch, &ResponseWatch::probe);
    connect(m_responseWatch, &ResponseWatch::stoppedAnswering, this, &EngineBrowser::onStoppedAnswering);
    connect(m_responseWatch, &ResponseWatch::answeringAgain, this, &EngineBrowser::onAnsweringAgain);
    // Screen readers call the page by its title.
    connect(m_page, &QWebEnginePage::titleChanged, m_view, &QWidget::setAccessibleName);

    m_page->acceptNavigation = [this](const QUrl& url, QWebEnginePage::NavigationType type) {
        return acceptNavigation(url, type);
    };
    m_page->leaveAsked = [this](const QUrl& origin) { return leaveAsked(origin); };
    m_page->refusedLink = [this](const QUrl& url) {
        // Only on the heels of the user's own click: a page cannot put up notices at will.
        if (m_activation->actedWithin(UserActivation::kMilliseconds))
            showNotice({m_page->url().toString(), tr("Address not opened here")},
                       tr("A web page may not open \"%1\", which is on this machine.").arg(url.toDisplayString()));
    };
    connect(m_page, &EnginePage::newWindowRequested, this,
            [this](const QUrl& url) { Q_EMIT NewWindow(url.toString()); });
    m_startWatch.setSingleShot(true);
    connect(&m_startWatch, &QTimer::timeout, this, [this] {
        if (m_requested && !m_loading)
            onLoadFinished(true);
    });
    connect(m_page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
            onLoadStarted();
            return;
        }
        m_loadFailed = info.isErrorPage();
        onLoadFinished(info.status() == QWebEngineLoadingInfo::LoadSucceededStatus);
    });
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
            &EngineBrowser::onRenderProcessTerminated);
}

EngineBrowser::~EngineBrowser()
{
    // The page goes before its view, which must not show it meanwhile, and before its
    // profile, which must outlive it.
    if (m_view)
        m_view->hide();
    delete m_page;
    delete m_profile;
}

QWidget* EngineBrowser::view()
{
    return m_frame;
}

QWebEnginePage* EngineBrowser::page() const
{
    return m_page;
}

void EngineBrowser::preload(const QString& address)
{
    const QUrl url = m_volumes.toUrl(address);
    if (!url.isValid() || url.isEmpty() || !opensHere(url))
        return;
    m_preloaded = address;
    m_preloadFinished = false;
    load(url);
}

EngineBrowser::HistoryMark EngineBrowser::historyMark() const
{
    const QWebEngineHistory* history = m_page->history();
    return {history->count(), history->currentItemIndex(), committedUrl()};
}

void EngineBrowser::userRequest(std::function<void()> again)
{
    m_historyAtRequest = historyMark();
    m_leaving.again = std::move(again);
    m_askedAs.clear();
    m_downloads->userNavigates();
    m_responseWatch->probe();
}

void EngineBrowser::Navigate(const QString& address)
{
    userRequest([this, address] { Navigate(address); });
    if (takeOverPreload(address))
        return;
    m_askedAs = address;
    const QUrl url = m_volumes.toUrl(withHomeFolder(address));
    if (!url.isValid() || url.isEmpty()) {
        showNotice({address, tr("Address not found")},
                   tr("\"%1\" names no folder or page on this machine.").arg(address));
        return;
    }
    if (!opensHere(url)) {
        showNotice({address, tr("Address not opened here")},
                   tr("\"%1\" is an address for another program; a browser pane does not open it.")
                       .arg(address));
        return;
    }
    if (url.isLocalFile() && refusedOnDisk(url, address, true)) {
        m_asked = url;
        return;
    }
    load(url);
}

bool EngineBrowser::GoBack()
{
    userRequest([this] { GoBack(); });
    dropPreload();
    // A notice in front of the page: going back shows the page again.
    if (m_notice && !m_notice->overCurrent) {
        request();
        endRequestSoon();
        return true;
    }
    if (!m_page->history()->canGoBack())
        return false;
    request();
    toEngine([this] { m_page->triggerAction(QWebEnginePage::Back); });
    return true;
}

bool EngineBrowser::GoForward()
{
    userRequest([this] { GoForward(); });
    dropPreload();
    if (!m_page->history()->canGoForward())
        return false;
    request();
    toEngine([this] { m_page->triggerAction(QWebEnginePage::Forward); });
    return true;
}

void EngineBrowser::GoHome()
{
    userRequest([this] { GoHome(); });
    dropPreload();
    load(QUrl::fromLocalFile(QDir::homePath()));
}

void EngineBrowser::GoSearch()
{
    userRequest([this] { GoSearch(); });
    dropPreload();
    load(searchPage());
}

void EngineBrowser::Refresh()
{
    if (m_notice) {
        const QString address = m_notice->address;
        clearNotice();
        Navigate(address);
        return;
    }
    userRequest([this] { Refresh(); });
    dropPreload();
    // A page that never arrived is asked for again, not the one still shown.
    if (m_asked.isValid() && m_asked != committedUrl() && (m_requested || m_loading)) {
        load(m_asked);
        return;
    }
    request();
    toEngine([this] { m_page->triggerAction(QWebEnginePage::Reload); });
}

void EngineBrowser::Stop()
{
    dropPreload();
    ++m_leaving.waiting; // nothing held back goes ahead after Stop
    m_startWatch.stop();
    m_requested = false;
    m_loading = false;
    m_page->triggerAction(QWebEnginePage::Stop);
}

bool EngineBrowser::Busy() const
{
    return m_requested || m_loading;
}

QString EngineBrowser::LocationName() const
{
    if (m_notice)
        return m_notice->title;
    const QUrl url = committedUrl();
    // Nothing shown yet (the first address turned into a download): named by what was asked.
    if (url.isEmpty())
        return LocationURL();
    if (url.isLocalFile() && !m_loadFailed) {
        QString path = url.toLocalFile();
        if (QFileInfo(path).isDir()) {
            if (path.size() > 1 && path.endsWith(u'/'))
                path.chop(1);
            return QDir::toNativeSeparators(path);
        }
    }
    const QString title = m_page->title();
    return title.isEmpty() ? url.toString() : title;
}

QString EngineBrowser::LocationURL() const
{
    if (m_notice)
        return m_notice->address;
    // The engine's error page names what was asked for, as the user wrote it; so does a
    // control that has shown nothing yet.
    const QUrl url = committedUrl();
    if ((m_loadFailed || url.isEmpty()) && !m_askedAs.isEmpty())
        return m_askedAs;
    if (url.isEmpty() && m_asked.isValid())
        return m_asked.toString();
    return url.toString();
}

bool EngineBrowser::LocationIsNotice() const
{
    return m_notice.has_value() || m_loadFailed || committedUrl().isEmpty();
}

QUrl EngineBrowser::committedUrl() const
{
    const QWebEngineHistoryItem item = m_page->history()->currentItem();
    return item.isValid() ? item.url() : QUrl();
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
        endRequestSoon();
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
    m_page->withdrawQuestions();
    clearNotice();
    m_requested = true;
    m_startWatch.start(kLoadStartMilliseconds);
}

void EngineBrowser::endRequestSoon()
{
    m_startWatch.start(0);
}

void EngineBrowser::load(const QUrl& url)
{
    request();
    m_asked = url;
    toEngine([this, url] { m_page->setUrl(url); });
}

void EngineBrowser::toEngine(std::function<void()> step)
{
    const int turn = ++m_leaving.waiting;
    const qint64 since = m_leaving.stayedAt.isValid() ? m_leaving.stayedAt.elapsed() : kSettleMilliseconds;
    if (since >= kSettleMilliseconds) {
        step();
        return;
    }
    QTimer::singleShot(int(kSettleMilliseconds - since), this, [this, turn, held = std::move(step)] {
        if (turn == m_leaving.waiting)
            held();
    });
}

void EngineBrowser::onLoadStarted()
{
    m_startWatch.stop();
    m_requested = false;
    m_loading = true;
    m_loadFailed = false;
    // A new page: its own leave questions, and no leave granted to it.
    m_leaving.granted = false;
    m_leaving.asked = 0;
    clearNotice();
}

void EngineBrowser::onLoadFinished(bool ok)
{
    Q_UNUSED(ok);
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

} // namespace quillstow::platform::web
