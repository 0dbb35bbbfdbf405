#pragma once

#include "platform/WebBrowser.h"

#include <QTimer>
#include <QWebEnginePage>

#include <optional>

class QWebEngineView;

namespace quillstow::platform {
class Volumes;
}

namespace quillstow::platform::web {

// The web browser control over a QWebEngineView. Busy follows loadStarted and
// loadFinished, which bracket the page's loading exactly; the end of every load raises
// NavigateComplete2 and then DownloadComplete.
//
// A control may start loading an address before anyone asks for it (preload): nothing
// is reported of that load, and when Navigate then asks for the same address it takes
// the load over, reporting its end as its own, instead of starting the page again. Any
// other request drops the preload and goes ahead as usual.
class EngineBrowser final : public WebBrowser {
    Q_OBJECT
public:
    EngineBrowser(const Volumes& volumes, QWidget* parent);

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

    QWebEnginePage* page() const;
    void preload(const QString& address);

private:
    // A page of the control's own standing in for a location it could not show.
    struct Notice {
        QString address; // what LocationURL reports, and where Refresh goes again
        QString title;
    };

    bool takeOverPreload(const QString& address);
    void dropPreload();
    void request();
    void load(const QUrl& url);
    void showNotice(const Notice& notice, const QString& text);
    void onLoadStarted();
    void onLoadFinished();
    void onRenderProcessTerminated(QWebEnginePage::RenderProcessTerminationStatus status);

    const Volumes& m_volumes;
    QWebEngineView* m_view = nullptr;
    // A request made whose load has not started yet: Busy from the call on.
    bool m_requested = false;
    bool m_loading = false;
    // A move within the same page starts no load; a request whose load has not begun
    // after this long has ended that way.
    QTimer m_startWatch;
    std::optional<Notice> m_pendingNotice;
    std::optional<Notice> m_notice;
    // The address loaded ahead of any request, until a request takes it over or drops it.
    std::optional<QString> m_preloaded;
    bool m_preloadFinished = false;
};

} // namespace quillstow::platform::web
