// What a browser control does when it cannot, or may not, show what was asked: a notice
// in the page's place, a question in the page bar, a page that no longer answers.
#include "platform/web/EngineBrowser.h"

#include "platform/web/EnginePage.h"
#include "platform/web/LocalFileGuard.h"
#include "platform/web/NoticeView.h"
#include "platform/web/PageBar.h"
#include "platform/web/PageDownloads.h"
#include "platform/web/RenderMemoryWatch.h"
#include "platform/web/ResponseWatch.h"
#include "platform/web/UserActivation.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QWebEngineView>

#include <algorithm>
#include <csignal>

#include <unistd.h>

namespace quillstow::platform::web {
namespace {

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

// A navigation the engine makes for the control itself: typed (or set), Back and
// Forward, Reload. Anything else comes from the page.
bool isControlsOwn(QWebEnginePage::NavigationType type)
{
    return type == QWebEnginePage::NavigationTypeTyped || type == QWebEnginePage::NavigationTypeBackForward
        || type == QWebEnginePage::NavigationTypeReload;
}

} // namespace

void EngineBrowser::showNotice(const Notice& notice, const QString& text)
{
    request();
    m_notice = notice;
    if (notice.unresponsive) {
        m_noticeView->present(notice.title, text, tr("Stop page"), [this] {
            const qint64 pid = m_page->renderProcessPid();
            if (pid > 0)
                ::kill(pid_t(pid), SIGKILL);
        });
    } else {
        m_noticeView->present(notice.title, text);
    }
    m_stack->setCurrentWidget(m_noticeView);
    endRequestSoon();
}

void EngineBrowser::clearNotice()
{
    m_notice.reset();
    m_stack->setCurrentWidget(m_view);
}

bool EngineBrowser::refusedOnDisk(const QUrl& url, const QString& asked, bool usersOwn)
{
    const QString path = url.toLocalFile();
    if (const QString why = whyNotReadable(path); !why.isEmpty()) {
        // Said before the engine opens it, which would wait for a writer without end; busy
        // until then, as for any request.
        request();
        QTimer::singleShot(0, this, [this, asked, path, why] {
            showNotice({asked, tr("Not a file")},
                       tr("Could not open \"%1\". %2").arg(QDir::toNativeSeparators(path), why));
        });
        return true;
    }
    if (isRichTextFile(path)) {
        const QString file = QFileInfo(path).absoluteFilePath();
        if (usersOwn) {
            Q_EMIT OpenDocument(file);
        } else {
            // A page of its own accord opens no document: the user may.
            PageBar::Line* line = m_bar->addLine(tr("This page asks to open \"%1\" as a document.")
                                                     .arg(QDir::toNativeSeparators(file)));
            line->addButton(tr("Open"), [this, file] { Q_EMIT OpenDocument(file); });
            line->addDismiss();
        }
        if (m_requested && !m_loading)
            endRequestSoon();
        return true;
    }
    if (isUnlistableFolder(path)) {
        // Not from inside the engine's navigation step.
        request();
        QTimer::singleShot(0, this, [this, asked, path] {
            showNotice({asked, tr("Folder cannot be read")},
                       tr("You may not read the folder \"%1\".").arg(QDir::toNativeSeparators(path)));
        });
        return true;
    }
    return false;
}

bool EngineBrowser::acceptNavigation(const QUrl& url, QWebEnginePage::NavigationType type)
{
    bool usersOwn = isControlsOwn(type) && m_requested;
    const bool serversAnswer = type == QWebEnginePage::NavigationTypeRedirect && historyMark() == m_historyAtRequest;
    if (!usersOwn && !serversAnswer) {
        m_askedAs.clear();
        // A link is the user's when the user just clicked it or pressed Enter on it.
        const bool followed = type == QWebEnginePage::NavigationTypeLinkClicked
            || type == QWebEnginePage::NavigationTypeFormSubmitted;
        usersOwn = followed && m_activation->take();
        if (usersOwn) {
            // Where the link is sent on to is still where the user asked to go.
            m_historyAtRequest = historyMark();
            m_downloads->userNavigates();
        } else {
            m_downloads->pageNavigates();
        }
    }
    if (usersOwn || serversAnswer)
        m_downloads->userGoesTo(url);
    if (!url.isLocalFile())
        // A page on the disk reaches the web only by the user's own link: going there by
        // itself, it could carry out in the address what it read of the disk.
        return usersOwn || serversAnswer || !m_page->url().isLocalFile();
    return !refusedOnDisk(url, url.toString(), usersOwn);
}

bool EngineBrowser::leaveAsked(const QUrl& origin)
{
    if (m_leaving.granted) {
        m_leaving.granted = false;
        return true;
    }
    // A request of the user's waits on the answer; otherwise the page itself is moving.
    const bool usersOwn = m_requested && m_leaving.again;
    if (++m_leaving.asked > kLeaveQuestionsAsked)
        return usersOwn;
    for (PageBar::Line* line : m_bar->lines()) {
        if (line->objectName() == u"leaveQuestion")
            line->remove();
    }
    // Answered "stay" at once, so that nothing waits on the user; the user's "Leave" then
    // takes the same way out again, and this time the page is left.
    PageBar::Line* line = m_bar->addLine(
        pageSays(origin) + u' '
        + (usersOwn ? tr("Leave this page? Changes you made on it may not be saved.")
                    : tr("Leave this page? Changes you made on it may not be saved. After Leave, "
                         "follow the link again.")));
    line->setObjectName(QStringLiteral("leaveQuestion"));
    const std::function<void()> again = usersOwn ? m_leaving.again : std::function<void()>();
    QPushButton* leave = line->addButton(tr("Leave"), [this, again] {
        m_leaving.granted = true;
        if (again)
            again();
    });
    line->addButton(tr("Stay"), [] {});
    // The answer to the user's own way out is the user's next key, as in a dialog.
    if (usersOwn && m_frame && m_frame->window()->isActiveWindow())
        leave->setFocus();
    m_leaving.stayedAt.start();
    if (usersOwn)
        endRequestSoon();
    return false;
}

void EngineBrowser::onRenderProcessTerminated(QWebEnginePage::RenderProcessTerminationStatus status)
{
    Q_UNUSED(status);
    // A load under way died with the page: Refresh asks for it again.
    const bool wasLoading = m_requested || m_loading;
    const QUrl address = wasLoading && m_asked.isValid() ? m_asked : committedUrl();
    const bool stoppedByUser = m_notice && m_notice->unresponsive;
    m_startWatch.stop();
    m_requested = false;
    m_loading = false;
    // Nobody has asked for a preloaded page yet: the request that does loads it afresh.
    if (m_preloaded) {
        dropPreload();
        return;
    }
    // The user ended a page that held up a request of the user's: it goes ahead now.
    if (stoppedByUser && m_asked.isValid() && m_asked != committedUrl()) {
        QTimer::singleShot(0, this, [this, asked = m_asked] { load(asked); });
        return;
    }
    const QString why = m_memoryWatch->stoppedThePage()
        ? tr("The page took more than %1 of memory and was stopped. Refresh loads it again.")
              .arg(QLocale().formattedDataSize(m_memoryWatch->limit()))
        : tr("The page stopped working. Refresh loads it again.");
    // After the dead process's signals are through.
    QTimer::singleShot(0, this, [this, address, why] {
        showNotice({address.toString(), tr("Page stopped"), address == committedUrl()}, why);
    });
}

void EngineBrowser::onStoppedAnswering()
{
    // What the user asked for stands, to go to once the page is ended.
    const QString address = !m_askedAs.isEmpty() ? m_askedAs
        : m_asked.isValid()                     ? m_asked.toString()
                                                : committedUrl().toString();
    // The navigation it holds up ends here; Stop page takes it up again.
    m_startWatch.stop();
    m_loading = false;
    toEngine([this] { m_page->triggerAction(QWebEnginePage::Stop); });
    Notice notice{address, tr("The page is not responding")};
    notice.overCurrent = true;
    notice.unresponsive = true;
    const int seconds = std::max(1, (m_options.unresponsiveMilliseconds + 500) / 1000);
    showNotice(notice, (seconds == 1 ? tr("It has not answered for a second.")
                                     : tr("It has not answered for %1 seconds.").arg(seconds))
                           + u' ' + tr("Stop page ends it, and the pane can be used again."));
}

void EngineBrowser::onAnsweringAgain()
{
    if (!m_notice || !m_notice->unresponsive)
        return;
    clearNotice();
    // Shown again as it is, by the same steps as any location.
    Q_EMIT NavigateComplete2();
    Q_EMIT DownloadComplete();
}

} // namespace quillstow::platform::web
