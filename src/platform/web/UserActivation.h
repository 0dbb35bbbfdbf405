#pragma once

#include <QElapsedTimer>
#include <QObject>

class QWidget;

namespace quillstow::platform::web {

// Whether the user has just acted in a page: pressed a mouse button on it, or Enter or
// Space in it. A page may start one thing the user did not ask for by name (a download,
// opening a document) on each such act, within a few seconds of it, as browsers let
// pages open a window only on a click.
class UserActivation final : public QObject {
    Q_OBJECT
public:
    // How long an act counts, as long as the web's own rule lets one count.
    static constexpr int kMilliseconds = 5000;

    // Watches the input of `view` and of the widgets the engine puts in it.
    explicit UserActivation(QWidget* view);

    // True when the user acted within kMilliseconds and no earlier take() used that act.
    bool take();
    // True when the user acted within `milliseconds`, taken or not.
    bool actedWithin(int milliseconds) const;

Q_SIGNALS:
    // The user pressed a key or a mouse button in the page.
    void acted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QObject* widget);

    QElapsedTimer m_since;
    bool m_available = false;
};

} // namespace quillstow::platform::web
