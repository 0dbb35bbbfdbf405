/*
 * Builds a pane's navigation toolbar from one table of buttons. The pane reads the same table for
 * its keyboard shortcuts, so a button and its key hand the same text to the same handler. The
 * shortcuts are not set on the toolbar's own actions.
 */
#include "browser/BrowserToolBar.h"

#include "platform/PaletteIcon.h"

#include <QAction>
#include <QIcon>
#include <QToolBar>

namespace quillstow::browser {
namespace {

constexpr QSize kPictureSize{24, 24};
constexpr QSize kButtonSize{31, 30};

} // namespace

const QList<PaneButton>& paneButtons()
{
    // The key texts must match those frmBrowser compares with, and Stop must keep a shortcut,
    // since the pane picks up its stop action while making shortcuts. Search has none and is
    // skipped there.
    static const QList<PaneButton> buttons = {
        {QStringLiteral("Back"), QStringLiteral(":/browser/back.svg"), QKeySequence(Qt::ALT | Qt::Key_Left)},
        {QStringLiteral("Forward"), QStringLiteral(":/browser/forward.svg"), QKeySequence(Qt::ALT | Qt::Key_Right)},
        {QStringLiteral("Stop"), QStringLiteral(":/browser/stop.svg"), QKeySequence(Qt::Key_Escape)},
        {QStringLiteral("Refresh"), QStringLiteral(":/browser/refresh.svg"), QKeySequence(Qt::Key_F5)},
        {QStringLiteral("Home"), QStringLiteral(":/browser/home.svg"), QKeySequence(Qt::ALT | Qt::Key_Home)},
        {QStringLiteral("Search"), QStringLiteral(":/browser/search.svg"), {}},
    };
    return buttons;
}

QToolBar* makeBrowserToolBar(QWidget* pane, std::function<void(const QString& key)> onButton)
{
    auto* bar = new QToolBar(pane);
    bar->setObjectName(QStringLiteral("tbToolBar"));
    bar->setIconSize(kPictureSize);
    bar->setMovable(false);
    bar->setFloatable(false);
    for (const PaneButton& button : paneButtons()) {
        const QString key = button.key;
        auto* action = new QAction(platform::paletteIcon(button.picture), key, bar);
        action->setObjectName(key);
        action->setToolTip(key);
        // Both captures are copies, so they outlive this function; `bar` as context drops the
        // connection with the toolbar.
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
