#pragma once

#include "platform/WebBrowser.h"
#include "platform/web/EngineOptions.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>

#include <functional>
#include <optional>

class QStackedLayout;
class QWebEngineProfile;
class QWebEngineView;

namespace quillstow::platform {
class Volumes;
}

namespace quillstow::platform::web {

class EnginePage;
class NoticeView;
class PageBar;
class PageDownloads;
class RenderMemoryWatch;
class ResponseWatch;
class UserActivation;

// The web browser control over a QWebEngineView. Busy follows loadStarted and
// loadFinished, which bracket the page's loading exactly; the end of every load raises
// NavigateComplete2 and then DownloadComplete. The location is what the page shows: the
// address the engine has committed to, never one merely asked for.
//
// Each control is a browser of its own: its own profile, and with it its own render
// processes, cookies and cache, so that no page of another pane can hold up its pages.
//
// Where the engine cannot show what was asked (an address naming nothing, a scheme
// opened elsewhere, a folder that cannot be read, a pipe or a device, a page whose
// render process died or stopped answering) the control shows a notice of its own in the
// page's place. A notice is no location: it stays out of the engine's history, and
// Refresh goes to the address asked for. An error page of the engine's own is no
// location either.
//
// What the user asks for is never refused silently: when a page asks whether it may be
// left, the question is the user's to answer, and a page cannot stop being asked.
//
// A control may start loading an address before anyone asks for it (preload): nothing
// is reported of that load, and when Navigate then asks for the same address it takes
// the load over, reporting its end as its own, instead of starting the page again. Any
// other request drops the preload and goes ahead as usual.
class EngineBrowser final : public WebBrowser {
    Q_OBJECT
public:
    // Leave questions after which the user's next way out leaves without asking again.
    static constexpr int kLeaveQuestionsAsked = 3;

    EngineBrowser(const Volumes& volumes, const EngineOptions& options, QWidget* parent);
    ~EngineBrowser() override;

    QWidget* view() override;
    void Navigate(const QString& address) override;
    bool GoBack() override;
    bool GoForward() override;
    void GoHome() override;
    void GoSearch() override;
    void Refresh() override;
    void Stop() override;
    bool Busy() const override;
    QString LocationName() const override;
    QString LocationURL() const override;
    bool LocationIsNotice() const override;

    QWebEnginePage* page() const;
    QWebEngineView* engineView() const { return m_view; }
    PageBar* bar() const { return m_bar; }
    void preload(const QString& address);

private:
    // A page of the control's own standing in for a location it could not show.
    struct Notice {
        QString address; // what LocationURL reports, and where Refresh goes again
        QString title;
        bool overCurrent = false; // stands over the committed page rather than before it
        bool unresponsive = false;
    };
    // The user's last way out of the page, to take again once the user says to leave.
    struct Leaving {
        std::function<void()> again;
        bool granted = false;
        int asked = 0;
        // The engine gives up a navigation the page was not left for a moment after the
        // answer, and with it any other asked for meanwhile: those wait that moment out.
        QElapsedTimer stayedAt;
        int waiting = 0; // the latest step held back; earlier ones are dropped
    };

    void setUpPage();
    bool takeOverPreload(const QString& address);
    void dropPreload();
    // Every request of the user's goes through here first.
    void userRequest(std::function<void()> again);
    void request();
    // Hands a step to the engine, once it can take it.
    void toEngine(std::function<void()> step);
    void load(const QUrl& url);
    void endRequestSoon();
    void showNotice(const Notice& notice, const QString& text);
    void clearNotice();
    bool acceptNavigation(const QUrl& url, QWebEnginePage::NavigationType type);
    bool refusedOnDisk(const QUrl& url, const QString& asked, bool usersOwn);
    bool leaveAsked(const QUrl& origin);
    QUrl committedUrl() const;
    void onLoadStarted();
    void onLoadFinished(bool ok);
    void onRenderProcessTerminated(QWebEnginePage::RenderProcessTerminationStatus status);
    void onStoppedAnswering();
    void onAnsweringAgain();

    const Volumes& m_volumes;
    const EngineOptions m_options;
    QWidget* m_frame = nullptr; // the bar above the page, or the notice in its place
    PageBar* m_bar = nullptr;
    QStackedLayout* m_stack = nullptr;
    QWebEngineView* m_view = nullptr;
    QWebEngineProfile* m_profile = nullptr;
    EnginePage* m_page = nullptr;
    RenderMemoryWatch* m_memoryWatch = nullptr;
    ResponseWatch* m_responseWatch = nullptr;
    UserActivation* m_activation = nullptr;
    PageDownloads* m_downloads = nullptr;
    NoticeView* m_noticeView = nullptr;
    // A request made whose load has not started yet: Busy from the call on.
    bool m_requested = false;
    bool m_loading = false;
    // The engine shows an error page of its own for the last load.
    bool m_loadFailed = false;
    // The address of the last request, shown or not, and as the user wrote it.
    QUrl m_asked;
    QString m_askedAs;
    // A move within the same page starts no load; a request whose load has not begun
    // after this long has ended that way.
    QTimer m_startWatch;
    std::optional<Notice> m_notice;
    Leaving m_leaving;
    // Where the history stood at the user's last request: a redirect while it still
    // stands so is the server's answer to that request, one after is the page's doing.
    struct HistoryMark {
        int count = -1;
        int index = -1;
        QUrl url;
        bool operator==(const HistoryMark&) const = default;
    } m_historyAtRequest;
    HistoryMark historyMark() const;
    // The address loaded ahead of any request, until a request takes it over or drops it.
    std::optional<QString> m_preloaded;
    bool m_preloadFinished = false;
};

} // namespace quillstow::platform::web
