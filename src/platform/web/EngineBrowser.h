#pragma once

#include "platform/WebBrowser.h"
#include "platform/web/PageBar.h"

#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>

#include <optional>

class QLabel;
class QStackedLayout;
class QWebEngineDownloadRequest;
class QWebEngineView;

namespace quillstow::platform {
class Volumes;
}

namespace quillstow::platform::web {

class EnginePage;
class RenderMemoryWatch;
class PageBar;

// The web browser control over a QWebEngineView. Busy follows loadStarted and
// loadFinished, which bracket the page's loading exactly; the end of every load raises
// NavigateComplete2 and then DownloadComplete. The location is what the page shows: the
// address the engine has committed to, never one merely asked for.
//
// Where the engine cannot show what was asked (an address naming nothing, a scheme
// opened elsewhere, a folder that cannot be read, a page whose render process died) the
// control shows a notice of its own in the page's place. A notice is no location: it
// stays out of the engine's history, and Refresh goes to the address asked for.
//
// A control may start loading an address before anyone asks for it (preload): nothing
// is reported of that load, and when Navigate then asks for the same address it takes
// the load over, reporting its end as its own, instead of starting the page again. Any
// other request drops the preload and goes ahead as usual.
class EngineBrowser final : public WebBrowser {
    Q_OBJECT
public:
    EngineBrowser(const Volumes& volumes, QWidget* parent);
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
    };

    QWidget* makeNoticeView();
    bool takeOverPreload(const QString& address);
    void dropPreload();
    void request();
    void load(const QUrl& url);
    void endRequestSoon();
    void showNotice(const Notice& notice, const QString& text);
    void clearNotice();
    bool acceptNavigation(const QUrl& url, QWebEnginePage::NavigationType type);
    bool refusedOnDisk(const QUrl& url);
    QUrl committedUrl() const;
    void onLoadStarted();
    void onLoadFinished();
    void onRenderProcessTerminated(QWebEnginePage::RenderProcessTerminationStatus status);
    // EngineDownloads.cpp
    void onDownloadRequested(QWebEngineDownloadRequest* download);

    const Volumes& m_volumes;
    QWidget* m_frame = nullptr; // the bar above the page, or the notice in its place
    PageBar* m_bar = nullptr;
    QStackedLayout* m_stack = nullptr;
    QWebEngineView* m_view = nullptr;
    EnginePage* m_page = nullptr;
    RenderMemoryWatch* m_memoryWatch = nullptr;
    QWidget* m_noticeView = nullptr;
    QLabel* m_noticeTitle = nullptr;
    QLabel* m_noticeText = nullptr;
    // A request made whose load has not started yet: Busy from the call on.
    bool m_requested = false;
    bool m_loading = false;
    // The address of the last request, shown or not.
    QUrl m_asked;
    // A move within the same page starts no load; a request whose load has not begun
    // after this long has ended that way.
    QTimer m_startWatch;
    std::optional<Notice> m_notice;
    // The address loaded ahead of any request, until a request takes it over or drops it.
    std::optional<QString> m_preloaded;
    bool m_preloadFinished = false;
    // The downloads of this page, by the engine's id: where each goes, and its bar line.
    struct Download {
        QString folder;
        QString name;
        bool openAfter = false; // a Rich Text Format file, opened once saved
        QPointer<PageBar::Line> line;
    };
    QHash<quint32, Download> m_downloads;
};

} // namespace quillstow::platform::web
