#include "app/Placement.h"

#include "platform/SettingsStore.h"
#include "platform/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace quillstow::app {
namespace {

const QString kSection = QStringLiteral("Settings");
const QString kLeft = QStringLiteral("MainLeft");
const QString kTop = QStringLiteral("MainTop");
const QString kWidth = QStringLiteral("MainWidth");
const QString kHeight = QStringLiteral("MainHeight");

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
    const QRect frame = keptOnScreen(
        twips.toPixels(placement.left, placement.top, placement.width, placement.height));
    // The frame's thickness is known only once the window manager has framed the window;
    // until then it counts as none.
    const QSize frameExtra = window->frameGeometry().size() - window->geometry().size();
    window->move(frame.topLeft());
    window->resize(frame.size() - frameExtra);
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
