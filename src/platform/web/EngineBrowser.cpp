#include "platform/web/EngineBrowser.h"

#include "platform/core/Volumes.h"
#include "platform/web/EnginePage.h"
#include "platform/web/LocalFileGuard.h"
#include "platform/web/PageBar.h"
#include "platform/web/RenderMemoryWatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <unistd.h>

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

// What a pane opens itself; any other scheme belongs to another program.
bool opensHere(const QUrl& url)
{
    static const QStringList schemes{QStringLiteral("http"), QStringLiteral("https"),
                                     QStringLiteral("file"), QStringLiteral("about"),
                                     QStringLiteral("data")};
    return schemes.contains(url.scheme().toLower());
}

bool isRichTextFile(const QString& path)
{
    return path.endsWith(QStringLiteral(".rtf"), Qt::CaseInsensitive) && QFileInfo(path).isFile();
}

// The engine waits without end on a folder it may not list.
bool isUnlistableFolder(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    return QFileInfo(path).isDir() && ::access(native.constData(), R_OK | X_OK) != 0;
}

LocalFileGuard* localFileGuard()
{
    static auto* guard = new LocalFileGuard(QCoreApplication::instance());
    return guard;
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
    page->setUrlRequestInterceptor(localFileGuard());
}

} // namespace

EngineBrowser::EngineBrowser(const Volumes& volumes, QWidget* parent)
    : WebBrowser(parent)
    , m_volumes(volumes)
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
    m_page = new EnginePage(QWebEngineProfile::defaultProfile(), m_bar, this);
    applySafeSettings(m_page);
    m_memoryWatch = new RenderMemoryWatch(m_page);
    m_view->setPage(m_page);
    // Screen readers call the page by its title.
    connect(m_page, &QWebEnginePage::titleChanged, m_view, &QWidget::setAccessibleName);
    m_stack->addWidget(m_view);
    m_noticeView = makeNoticeView();
    m_stack->addWidget(m_noticeView);

    m_page->acceptNavigation = [this](const QUrl& url, QWebEnginePage::NavigationType type) {
        return acceptNavigation(url, type);
    };
    connect(m_page, &EnginePage::newWindowRequested, this,
            [this](const QUrl& url) { Q_EMIT NewWindow(url.toString()); });
    m_startWatch.setSingleShot(true);
    connect(&m_startWatch, &QTimer::timeout, this, [this] {
        if (m_requested && !m_loading)
            onLoadFinished();
    });
    connect(m_page, &QWebEnginePage::loadStarted, this, &EngineBrowser::onLoadStarted);
    connect(m_page, &QWebEnginePage::loadFinished, this, &EngineBrowser::onLoadFinished);
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
            &EngineBrowser::onRenderProcessTerminated);
    connect(m_page->profile(), &QWebEngineProfile::downloadRequested, this,
            &EngineBrowser::onDownloadRequested);
    // The view goes with this control, whoever deletes it first.
    connect(m_frame, &QObject::destroyed, this, [this] {
        m_frame = nullptr;
        m_view = nullptr;
    });
    connect(this, &QObject::destroyed, m_frame, &QObject::deleteLater);
}

EngineBrowser::~EngineBrowser()
{
    // The page goes before its view, which must not show it meanwhile.
    if (m_view)
        m_view->hide();
}

QWidget* EngineBrowser::makeNoticeView()
{
    auto* notice = new QWidget(m_frame);
    notice->setObjectName(QStringLiteral("notice"));
    notice->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(notice);
    m_noticeTitle = new QLabel(notice);
    m_noticeTitle->setObjectName(QStringLiteral("noticeTitle"));
    QFont font = m_noticeTitle->font();
    font.setPointSizeF(font.pointSizeF() * 1.6);
    font.setBold(true);
    m_noticeTitle->setFont(font);
    m_noticeText = new QLabel(notice);
    m_noticeText->setObjectName(QStringLiteral("noticeText"));
    m_noticeText->setWordWrap(true);
    m_noticeText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    for (QLabel* label : {m_noticeTitle, m_noticeText})
        label->setTextFormat(Qt::PlainText);
    column->addWidget(m_noticeTitle);
    column->addWidget(m_noticeText);
    column->addStretch(1);
    return notice;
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
    if (!opensHere(url)) {
        showNotice({address, tr("Address not opened here")},
                   tr("\"%1\" is an address for another program; a browser pane does not open it.")
                       .arg(address));
        return;
    }
    if (url.isLocalFile() && refusedOnDisk(url)) {
        m_asked = url;
        return;
    }
    load(url);
}

bool EngineBrowser::GoBack()
{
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
    m_page->triggerAction(QWebEnginePage::Back);
    return true;
}

bool EngineBrowser::GoForward()
{
    dropPreload();
    if (!m_page->history()->canGoForward())
        return false;
    request();
    m_page->triggerAction(QWebEnginePage::Forward);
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
        const QString address = m_notice->address;
        clearNotice();
        Navigate(address);
        return;
    }
    // A page that never arrived is asked for again, not the one still shown.
    if (m_asked.isValid() && m_asked != committedUrl() && (m_requested || m_loading)) {
        load(m_asked);
        return;
    }
    request();
    m_page->triggerAction(QWebEnginePage::Reload);
}

void EngineBrowser::Stop()
{
    dropPreload();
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
    if (url.isLocalFile()) {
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
    return committedUrl().toString();
}

bool EngineBrowser::LocationIsNotice() const
{
    return m_notice.has_value();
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
    m_page->setUrl(url);
}

void EngineBrowser::showNotice(const Notice& notice, const QString& text)
{
    request();
    m_notice = notice;
    m_noticeTitle->setText(notice.title);
    m_noticeText->setText(text);
    m_stack->setCurrentWidget(m_noticeView);
    endRequestSoon();
}

void EngineBrowser::clearNotice()
{
    m_notice.reset();
    m_stack->setCurrentWidget(m_view);
}

bool EngineBrowser::refusedOnDisk(const QUrl& url)
{
    const QString path = url.toLocalFile();
    if (isRichTextFile(path)) {
        Q_EMIT OpenDocument(QFileInfo(path).absoluteFilePath());
        if (m_requested && !m_loading)
            endRequestSoon();
        return true;
    }
    if (isUnlistableFolder(path)) {
        // Not from inside the engine's navigation step.
        QTimer::singleShot(0, this, [this, url] {
            showNotice({url.toString(), tr("Folder cannot be read")},
                       tr("You may not read the folder \"%1\".")
                           .arg(QDir::toNativeSeparators(url.toLocalFile())));
        });
        return true;
    }
    return false;
}

bool EngineBrowser::acceptNavigation(const QUrl& url, QWebEnginePage::NavigationType type)
{
    Q_UNUSED(type);
    if (url.isLocalFile() && refusedOnDisk(url))
        return false;
    return true;
}

void EngineBrowser::onLoadStarted()
{
    m_startWatch.stop();
    m_requested = false;
    m_loading = true;
    clearNotice();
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
    // A load under way died with the page: Refresh asks for it again.
    const QUrl address = (m_requested || m_loading) && m_asked.isValid() ? m_asked : committedUrl();
    m_startWatch.stop();
    m_requested = false;
    m_loading = false;
    // Nobody has asked for a preloaded page yet: the request that does loads it afresh.
    if (m_preloaded) {
        dropPreload();
        return;
    }
    // After the dead process's signals are through.
    const QString why = m_memoryWatch->stoppedThePage()
        ? tr("The page took more than %1 of memory and was stopped. Refresh loads it again.")
              .arg(QLocale().formattedDataSize(RenderMemoryWatch::limit()))
        : tr("The page stopped working. Refresh loads it again.");
    QTimer::singleShot(0, this, [this, address, why] {
        showNotice({address.toString(), tr("Page stopped"), address == committedUrl()}, why);
    });
}

} // namespace quillstow::platform::web
