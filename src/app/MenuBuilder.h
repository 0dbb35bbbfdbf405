#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringView>

#include <functional>

class QMenu;
class QMenuBar;
class QWidget;

namespace quillstow::platform {
class MessageBox;
}

namespace quillstow::app {

// The caption of a separator line.
inline constexpr QStringView kMenuSeparator = u"-";

// One item of a menu and what choosing it does, by mouse, access key or shortcut.
struct MenuItem {
    QString name; // the object name, which tests and screen readers go by
    QString caption;
    QKeySequence shortcut = {};
    // Empty: the item is listed but not built, and says so in a message.
    std::function<void()> run = {};
    // A check-marked item that shows and hides this bar; it starts checked, as the bar
    // starts visible.
    QWidget* switchedBar = nullptr;
    // The desktop's own keys for the same command, taken on beside `shortcut`.
    QKeySequence::StandardKey desktopKeys = QKeySequence::UnknownKey;
};

struct Menu {
    QString name;
    QString caption;
    QList<MenuItem> items;
    // For a menu whose contents change: brings them up to date each time it opens.
    std::function<void(QMenu& menu)> aboutToShow = {};
};

// Adds `table` to `bar`, menus and items in order, each item an action of `owner`
// connected to its command as it is made, so nothing looks an item up afterwards. An item
// that is not built says so through `messages`.
void buildMenus(QMenuBar& bar, QWidget& owner, const platform::MessageBox& messages,
                const QList<Menu>& table);

} // namespace quillstow::app
