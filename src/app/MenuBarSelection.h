#pragma once

#include <QObject>
#include <QPointer>

class QLineEdit;
class QWidget;

namespace quillstow::app {

// Opening a menu from the keyboard (Alt and a letter) hands the keyboard to the menu bar,
// and a text field drops its selection when it loses the keyboard that way, while a menu
// opened with the mouse leaves it alone. This keeps the selection of the field the menu
// bar took the keyboard from and gives it back when the keyboard returns, so that
// Edit > Copy and Cut act on it either way. It watches only the fields of `window`, each
// from the moment it first takes the keyboard.
class MenuBarSelection final : public QObject {
    Q_OBJECT
public:
    explicit MenuBarSelection(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchField(QWidget* focused);

    QWidget* m_window = nullptr;
    QPointer<QLineEdit> m_field;
    int m_start = -1;
    int m_length = 0;
    int m_cursor = 0;
};

} // namespace quillstow::app
