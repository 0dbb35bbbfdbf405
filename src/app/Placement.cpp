#include "app/Placement.h"

#include "app/FrameSizer.h"
#include "app/ScreenFit.h"
#include "platform/core/SettingsStore.h"
#include "platform/core/ScreenTwips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace quillstow::app {
namespace {

const QString kSection = QStringLiteral("Settings");
const QString kLeft = QStringLiteral("MainLeft");
const QString kTop = QStringLiteral("MainTop");
const QString kWidth = QStringLiteral("MainWidth");
const QString kHeight = QStringLiteral("MainHeight");

// Each screen's work area, the primary one's index beside them.
std::pair<QList<QRect>, qsizetype> workAreas()
{
    QList<QRect> areas;
    qsizetype primary = 0;
    const QScreen* primaryScreen = QGuiApplication::primaryScreen();
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen == primaryScreen)
            primary = areas.size();
        areas.append(screen->availableGeometry());
    }
    return {areas, primary};
}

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
    // The least size the window's layout takes, as far as it is known before the load
    // step fills the window.
    const QSize minimum = window->minimumSizeHint().expandedTo(window->minimumSize());
    const auto [areas, primary] = workAreas();
    const QRect frame = fitFrameToScreens(
        twips.toPixels(placement.left, placement.top, placement.width, placement.height), minimum, areas,
        primary);
    // Before the window is shown a move places its frame: the window manager is asked to
    // put the frame's top left corner there, whatever its thickness.
    window->move(frame.topLeft());
    const QSize extra = window->frameGeometry().size() - window->size();
    window->resize(frame.size() - extra);
    if (!window->testAttribute(Qt::WA_WState_Created))
        new FrameSizer(window, frame);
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
