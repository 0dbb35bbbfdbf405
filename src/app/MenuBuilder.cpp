#include "app/MenuBuilder.h"

#include "platform/MessageBox.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace quillstow::app {
namespace {

void setKeys(QAction& action, const MenuItem& item)
{
    action.setShortcut(item.shortcut);
    if (item.desktopKeys == QKeySequence::UnknownKey)
        return;
    QList<QKeySequence> keys = {item.shortcut};
    for (const QKeySequence& key : QKeySequence::keyBindings(item.desktopKeys)) {
        if (!keys.contains(key))
            keys.append(key);
    }
    action.setShortcuts(keys);
}

void connectItem(QAction& action, QWidget& owner, const platform::MessageBox& messages,
                 const MenuItem& item)
{
    if (QWidget* bar = item.switchedBar) {
        action.setCheckable(true);
        action.setChecked(true);
        QObject::connect(&action, &QAction::triggered, bar, [&action, bar] { bar->setVisible(action.isChecked()); });
    }
    if (item.run && item.switchedBar)
        qFatal("Menu item %s both runs a command and switches a bar", qUtf8Printable(item.name));
    if (item.run) {
        QObject::connect(&action, &QAction::triggered, &owner, item.run);
    } else if (!item.switchedBar) {
        // The message names the handler the item would have.
        QObject::connect(&action, &QAction::triggered, &owner, [&owner, messages, name = item.name] {
            messages.show(&owner, QStringLiteral("Add '") + name + QStringLiteral("_Click' code."));
        });
    }
}

} // namespace

void buildMenus(QMenuBar& bar, QWidget& owner, const platform::MessageBox& messages,
                const QList<Menu>& table)
{
    for (const Menu& row : table) {
        QMenu* menu = bar.addMenu(row.caption);
        menu->setObjectName(row.name);
        menu->menuAction()->setObjectName(row.name);
        for (const MenuItem& item : row.items) {
            auto* action = new QAction(&owner);
            action->setObjectName(item.name);
            if (item.caption == kMenuSeparator) {
                action->setSeparator(true);
            } else {
                action->setText(item.caption);
                setKeys(*action, item);
                connectItem(*action, owner, messages, item);
            }
            menu->addAction(action);
        }
        if (row.aboutToShow)
            QObject::connect(menu, &QMenu::aboutToShow, &owner, [menu, show = row.aboutToShow] { show(*menu); });
    }
}

} // namespace quillstow::app
