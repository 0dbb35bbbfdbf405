#include "browser/BrowserToolBar.h"

#include "platform/PaletteIcon.h"

#include <QAction>
#include <QIcon>
#include <QToolBar>

#include <array>

namespace quillstow::browser {
namespace {

struct Button {
    const char16_t* key;
    const char16_t* picture;
};

constexpr std::array kButtons{
    Button{u"Back", u":/browser/back.svg"},       Button{u"Forward", u":/browser/forward.svg"},
    Button{u"Stop", u":/browser/stop.svg"},       Button{u"Refresh", u":/browser/refresh.svg"},
    Button{u"Home", u":/browser/home.svg"},       Button{u"Search", u":/browser/search.svg"},
};

constexpr QSize kPictureSize{24, 24};
constexpr QSize kButtonSize{31, 30};

} // namespace

QToolBar* makeBrowserToolBar(QWidget* pane, std::function<void(const QString& key)> onButton)
{
    auto* bar = new QToolBar(pane);
    bar->setObjectName(QStringLiteral("tbToolBar"));
    bar->setIconSize(kPictureSize);
    bar->setMovable(false);
    bar->setFloatable(false);
    for (const Button& button : kButtons) {
        const QString key = QString::fromUtf16(button.key);
        auto* action = new QAction(platform::paletteIcon(QString::fromUtf16(button.picture)), key, bar);
        action->setObjectName(key);
        action->setToolTip(key);
        QObject::connect(action, &QAction::triggered, bar, [onButton, key] { onButton(key); });
        bar->addAction(action);
        if (QWidget* widget = bar->widgetForAction(action)) {
            widget->setFixedSize(kButtonSize);
            // Reached with Tab too, and pressed with Space.
            widget->setFocusPolicy(Qt::TabFocus);
        }
    }
    return bar;
}

} // namespace quillstow::browser
