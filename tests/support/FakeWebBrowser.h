#pragma once

#include "platform/WebBrowser.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

namespace quillstow::testing {

// A scripted web browser control. Every request makes it busy and is logged; it finishes
// only when the test calls complete() (or finish()), which raises NavigateComplete2 and
// then DownloadComplete as the real control does. Back and Forward move through the
// locations completed so far.
class FakeWebBrowser final : public platform::WebBrowser {
    Q_OBJECT
public:
    struct Location {
        QString url;
        QString name;
    };

    explicit FakeWebBrowser(QWidget* parent = nullptr);

    QWidget* view() override { return m_view; }
    void Navigate(const QString& address) override;
    bool GoBack() override;
    bool GoForward() override;
    void GoHome() override;
    void GoSearch() override;
    void Refresh() override;
    void Stop() override;
    bool Busy() const override { return m_busy; }
    QString LocationName() const override { return m_current.name; }
    QString LocationURL() const override { return m_current.url; }

    // The calls made so far, as "Navigate c:\", "GoBack", "Stop", ...
    QStringList calls;
    // The requests that began a navigation: the address, or the name of the move.
    QStringList requests;

    void setBusy(bool busy) { m_busy = busy; }
    // Ends the request under way at `location`, entering it into the history.
    void complete(const Location& location);
    // Ends the request under way where a move through history was heading (or where
    // Refresh started); the location stays as it was otherwise.
    void finish();

    // The test's own browser factory: each control made is remembered in `made`.
    static QList<QPointer<FakeWebBrowser>>& made();
    static platform::WebBrowser* make(QWidget* parent);

private:
    void start(const QString& request);

    QWidget* m_view = nullptr;
    bool m_busy = false;
    Location m_current;
    QList<Location> m_back;
    QList<Location> m_forward;
    // Where an accepted Back or Forward is heading; empty for other requests.
    std::optional<Location> m_heading;
    int m_move = 0; // -1 back, +1 forward
};

} // namespace quillstow::testing
