#pragma once

#include <QHash>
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
    MainToolbar(QToolBar* toolBar, documents::DocumentCommands& commands, QObject* parent = nullptr);
    ~MainToolbar() override;

    QAction* button(const QString& key) const { return m_buttons.value(key); }

    // What a click on the button does, by its key. A step that cannot be done (no
    // document active) is skipped silently.
    void ButtonClick(QAction* button);

    // The six format buttons show the format of the box's selection.
    void syncFormatButtons(const platform::RichTextBox& box);

private:
    QAction* addButton(const QString& key, const QString& themeIcon, const QString& artwork);
    void toggleFormat(QAction* button);
    void setValue(QAction* button, bool pressed);

    QToolBar* m_toolBar = nullptr;
    documents::DocumentCommands& m_commands;
    QActionGroup* m_alignment = nullptr;
    QHash<QString, QAction*> m_buttons;
    // The pressed look of bold, italic and underline, which only the program sets.
    QHash<QAction*, bool> m_values;
};

} // namespace quillstow::app
