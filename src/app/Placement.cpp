#include "app/Placement.h"

#include "platform/SettingsStore.h"
#include "platform/Twips.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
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

// The window manager draws its frame only once it has mapped the window, and only then
// says how thick it is. The window is first sized as if the frame took no room; when it
// first shows, its inside is sized again so that the frame has the stored size.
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
        // The native window exists from the first show on, and is made anew when the
        // window's surface type changes (a web view asks for one that draws with OpenGL);
        // it is exposed once mapped.
        if (watched == m_window
            && (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange)) {
            if (QWindow* handle = m_window->windowHandle(); handle && handle != m_handle) {
                if (m_handle)
                    m_handle->removeEventFilter(this);
                m_handle = handle;
                handle->installEventFilter(this);
            }
        } else if (watched == m_handle && event->type() == QEvent::Expose && m_handle->isExposed()) {
            m_window->removeEventFilter(this);
            m_handle->removeEventFilter(this);
            fit();
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void fit()
    {
        if (m_window->windowState() != Qt::WindowNoState)
            return;
        const QSize extra = m_window->frameGeometry().size() - m_window->size();
        if (!extra.isNull() && m_window->frameGeometry().size() != m_frame)
            m_window->resize(m_frame - extra);
    }

    QPointer<QWidget> m_window;
    QPointer<QWindow> m_handle;
    QSize m_frame;
};

} // namespace

Placement readPlacement()
{
    using platform::SettingsStore;
    const Placement defaults;
    Placement placement;
    placement.left = SettingsStore::readFloat(kSection, kLeft, defaults.left);
    placement.top = SettingsStore::readFloat(kSection, kTop, defaults.top);
    placement.width = SettingsStore::readFloat(kSection, kWidth, defaults.width);
    placement.height = SettingsStore::readFloat(kSection, kHeight, defaults.height);
    return placement;
}

void writePlacement(const Placement& placement)
{
    using platform::SettingsStore;
    SettingsStore::writeFloat(kSection, kLeft, placement.left);
    SettingsStore::writeFloat(kSection, kTop, placement.top);
    SettingsStore::writeFloat(kSection, kWidth, placement.width);
    SettingsStore::writeFloat(kSection, kHeight, placement.height);
}

void applyPlacement(QWidget* window, const Placement& placement)
{
    const platform::Twips twips(window->screen());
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
    const platform::Twips twips(window->screen());
    const QRect frame = window->frameGeometry();
    return {static_cast<float>(twips.toTwipsX(frame.x())),
            static_cast<float>(twips.toTwipsY(frame.y())),
            static_cast<float>(twips.toTwipsX(frame.width())),
            static_cast<float>(twips.toTwipsY(frame.height()))};
}

} // namespace quillstow::app
