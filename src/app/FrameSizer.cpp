#include "app/FrameSizer.h"

#include <QEvent>
#include <QLayout>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <chrono>

namespace quillstow::app {
namespace {

// How long after the first exposure the frame may still become known, and how often it
// is looked at meanwhile.
constexpr qint64 kWaitForFrameMs = 5000;
constexpr std::chrono::milliseconds kPollInterval{50};

} // namespace

FrameSizer::FrameSizer(QWidget* window, QRect frame)
    : QObject(window)
    , m_window(window)
    , m_frame(frame)
{
    window->installEventFilter(this);
}

bool FrameSizer::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // The native window exists from the first show on, and is made anew when the window's
    // surface type changes (a web view asks for one that draws with OpenGL).
    if (watched == m_window && (type == QEvent::Show || type == QEvent::WinIdChange)) {
        if (QWindow* handle = m_window->windowHandle(); handle && handle != m_handle) {
            if (m_handle)
                m_handle->removeEventFilter(this);
            m_handle = handle;
            handle->installEventFilter(this);
        }
        if (type == QEvent::Show && !m_exposed)
            settleBeforeMapping();
    } else if (watched == m_handle && type == QEvent::Expose && m_handle->isExposed()) {
        if (!m_exposed) {
            m_exposed = true;
            m_waited.start();
            // The thickness may come without an event of its own: asked again now and
            // then, for a while.
            auto* poll = new QTimer(this);
            connect(poll, &QTimer::timeout, this, &FrameSizer::fit);
            poll->start(kPollInterval);
        }
        fit();
    } else if (watched == m_window && m_exposed && (type == QEvent::Move || type == QEvent::Resize)) {
        // The window manager has moved the window into its frame, or sized it.
        fit();
    }
    return QObject::eventFilter(watched, event);
}

// Bars that show only with the window (the status bar's size grip) raise its least size
// as it is shown. Left to the layout, that raise would come after the window is mapped,
// and the window system would then keep the corner of the window's inside where the
// frame's corner belongs. Raised now, before the window is mapped, it leaves the frame's
// corner asked for.
void FrameSizer::settleBeforeMapping()
{
    if (QLayout* layout = m_window->layout())
        layout->activate();
    if (m_handle)
        m_handle->setFramePosition(m_frame.topLeft());
}

void FrameSizer::fit()
{
    if (m_done)
        return;
    if (!m_window || !m_handle || m_window->windowState() != Qt::WindowNoState) {
        finish();
        return;
    }
    // The native window's own idea: the widget's copy follows only its moves.
    const QMargins margins = m_handle->frameMargins();
    const QSize extra(margins.left() + margins.right(), margins.top() + margins.bottom());
    if (extra.isNull()) {
        if (m_waited.hasExpired(kWaitForFrameMs))
            finish();
        return;
    }
    if (m_window->size() + extra != m_frame.size())
        m_window->resize(m_frame.size() - extra);
    if (m_handle->framePosition() != m_frame.topLeft())
        m_handle->setFramePosition(m_frame.topLeft());
    finish();
}

void FrameSizer::finish()
{
    m_done = true;
    if (m_window)
        m_window->removeEventFilter(this);
    if (m_handle)
        m_handle->removeEventFilter(this);
    deleteLater();
}

} // namespace quillstow::app
