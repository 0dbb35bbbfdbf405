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

private:
    // A page of the control's own standing in for a location it could not show.
    struct Notice {
        QString address; // what LocationURL reports, and where Refresh goes again
        QString title;
    };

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
};

} // namespace quillstow::platform::web
