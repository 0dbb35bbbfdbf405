#include "app/Placement.h"

#include "platform/core/SettingsStore.h"
#include "platform/core/ScreenTwips.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace quillstow::app {
namespace {

const QString kSection = QStringLiteral("Settings");
const QString kLeft = QStringLiteral("MainLeft");
const QString kTop = QStringLiteral("MainTop");
const QString kWidth = QStringLiteral("MainWidth");
const QString kHeight = QStringLiteral("MainHeight");

// A frame larger than the screens together is cut to what they can show: a size far
// beyond them costs memory for nothing and can take the renderer down with it.
QRect fittedToScreens(QRect frame)
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return frame;
    const QSize room = primary->availableVirtualGeometry().size();
    frame.setSize(frame.size().boundedTo(room));
    return frame;
}

// A frame that no screen shows any part of goes to the primary screen's top left corner,
// title bar and all.
QRect keptOnScreen(QRect frame)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (const QScreen* screen : screens) {
        if (screen->geometry().intersects(frame))
            return frame;
    }
    if (const QScreen* primary = QGuiApplication::primaryScreen())
        frame.moveTopLeft(primary->availableGeometry().topLeft());
    return frame;
}

// The window manager draws its frame only once it has mapped the window, and says how
// thick it is only then, or a moment later. The window is first sized as if the frame took
// no room; once the thickness is known, its inside is sized again so that the frame has
// the stored size. A window manager that never tells leaves the window as it is.
class FrameSizer final : public QObject {
public:
    FrameSizer(QWidget* window, QSize frame)
        : QObject(window)
        , m_window(window)
        , m_frame(frame)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        // The native window exists from the first show on, and is made anew when the
        // window's surface type changes (a web view asks for one that draws with OpenGL).
        if (watched == m_window && (type == QEvent::Show || type == QEvent::WinIdChange)) {
            if (QWindow* handle = m_window->windowHandle(); handle && handle != m_handle) {
                if (m_handle)
                    m_handle->removeEventFilter(this);
                m_handle = handle;
                handle->installEventFilter(this);
            }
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

private:
    // How long after the first exposure the frame may still become known, and how often
    // it is looked at meanwhile.
    static constexpr qint64 kWaitForFrameMs = 5000;
    static constexpr std::chrono::milliseconds kPollInterval{50};

    void fit()
    {
        if (m_done)
            return;
        if (!m_window || m_window->windowState() != Qt::WindowNoState) {
            finish();
            return;
        }
        // The native window's own idea: the widget's copy follows only its moves.
        const QMargins margins = m_handle ? m_handle->frameMargins() : QMargins();
        const QSize extra(margins.left() + margins.right(), margins.top() + margins.bottom());
        if (extra.isNull()) {
            if (m_waited.hasExpired(kWaitForFrameMs))
                finish();
            return;
        }
        if (m_window->size() + extra != m_frame)
            m_window->resize(m_frame - extra);
        finish();
    }

    void finish()
    {
        m_done = true;
        if (m_window)
            m_window->removeEventFilter(this);
        if (m_handle)
            m_handle->removeEventFilter(this);
        deleteLater();
    }

    QPointer<QWidget> m_window;
    QPointer<QWindow> m_handle;
    QSize m_frame;
    QElapsedTimer m_waited;
    bool m_exposed = false;
    bool m_done = false;
};

} // namespace

Placement readPlacement()
{
    using platform::SettingsStore;
    const Placement defaults;
    const QStringList texts = SettingsStore::readTexts(kSection, {kLeft, kTop, kWidth, kHeight});
    const auto value = [&texts](int index, float fallback) {
        return platform::textToFloat(texts[index]).value_or(fallback);
    };
    return {value(0, defaults.left), value(1, defaults.top), value(2, defaults.width),
            value(3, defaults.height)};
}

void writePlacement(const Placement& placement)
{
    using platform::floatToText;
    platform::SettingsStore::writeTexts(kSection, {{kLeft, floatToText(placement.left)},
                                                   {kTop, floatToText(placement.top)},
                                                   {kWidth, floatToText(placement.width)},
                                                   {kHeight, floatToText(placement.height)}});
}

void applyPlacement(QWidget* window, const Placement& placement)
{
    const platform::ScreenTwips twips(window->screen());
    const QRect frame = keptOnScreen(fittedToScreens(
        twips.toPixels(placement.left, placement.top, placement.width, placement.height)));
    // Before the window is shown a move places its frame: the window manager is asked to
    // put the frame's top left corner there, whatever its thickness.
    window->move(frame.topLeft());
    const QSize extra = window->frameGeometry().size() - window->size();
    window->resize(frame.size() - extra);
    if (!window->testAttribute(Qt::WA_WState_Created))
        new FrameSizer(window, frame.size());
}

Placement currentPlacement(const QWidget* window)
{
    const platform::ScreenTwips twips(window->screen());
    // The native window's frame is the one the window manager last told of; the widget's
    // copy of it is brought up to date only when the window moves.
    const QWindow* handle = window->windowHandle();
    const QRect frame = handle ? handle->frameGeometry() : window->frameGeometry();
    return {static_cast<float>(twips.toTwipsX(frame.x())),
            static_cast<float>(twips.toTwipsY(frame.y())),
            static_cast<float>(twips.toTwipsX(frame.width())),
            static_cast<float>(twips.toTwipsY(frame.height()))};
}

} // namespace quillstow::app
