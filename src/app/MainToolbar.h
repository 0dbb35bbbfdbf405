#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

class QAction;
class QActionGroup;
class QToolBar;

namespace quillstow::documents {
class DocumentCommands;
}
namespace quillstow::platform {
class RichTextBox;
}

namespace quillstow::app {

// The seventeen buttons of the main toolbar: file and edit commands, character formats
// and paragraph alignment. A button is found by its key, which is also its tool tip.
class MainToolbar final : public QObject {
    Q_OBJECT
public:
    // One row of the toolbar's table (MainToolbar.cpp).
    struct Button;

    MainToolbar(QToolBar* toolBar, documents::DocumentCommands& commands, QObject* parent = nullptr);
    ~MainToolbar() override;

    // The button of `key`; asking for a key the toolbar lacks is a programming error.
    QAction* button(const QString& key) const;

    // What a click on the button does. A step that cannot be done (no document active)
    // is skipped silently.
    void ButtonClick(QAction* button);

    // The six format buttons show the format of the box's selection.
    void syncFormatButtons(const platform::RichTextBox& box);

private:
    struct Placed {
        QAction* action = nullptr;
        const Button* row = nullptr;
        // The pressed look of bold, italic and underline, which only the program sets.
        bool value = false;
    };

    void addButton(const Button& row);
    void toggleFormat(Placed& placed);
    void setValue(Placed& placed, bool pressed);
    Placed& placedOf(const QAction* button);

    QToolBar* m_toolBar = nullptr;
    documents::DocumentCommands& m_commands;
    QActionGroup* m_alignment = nullptr;
    QList<Placed> m_placed;
    QHash<QString, qsizetype> m_byKey;
};

} // namespace quillstow::app
