#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QRect>

class QWidget;
class QWindow;

namespace quillstow::app {

// The window manager draws its frame only once it has mapped the window, and says how
// thick it is only then, or a moment later. The window is first placed as if the frame
// took no room; once the thickness is known, its inside is sized again so that the frame
// has the wanted size, and the frame is put back at the wanted corner should the window
// system have moved it meanwhile (it does when the window grows to its least size while it
// is being shown). A window manager that never tells leaves the window as it is. Deletes
// itself when done.
class FrameSizer final : public QObject {
public:
    FrameSizer(QWidget* window, QRect frame);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void settleBeforeMapping();
    void fit();
    void finish();

    QPointer<QWidget> m_window;
    QPointer<QWindow> m_handle;
    QRect m_frame;
    QElapsedTimer m_waited;
    bool m_exposed = false;
    bool m_done = false;
};

} // namespace quillstow::app
