#include "app/MenuBarSelection.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>

namespace quillstow::app {

MenuBarSelection::MenuBarSelection(QWidget* window)
    : QObject(window)
    , m_window(window)
{
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { watchField(now); });
}

// The field sees its focus events through this filter before it handles them itself.
void MenuBarSelection::watchField(QWidget* focused)
{
    if (!focused || focused->window() != m_window)
        return;
    // An editable combo box has the keyboard for its field and hands it the focus events
    // directly.
    if (qobject_cast<QLineEdit*>(focused) || qobject_cast<QComboBox*>(focused))
        focused->installEventFilter(this); // once: installing again only moves it first
}

bool MenuBarSelection::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();

    if ((type != QEvent::FocusOut && type != QEvent::FocusIn)
        || static_cast<QFocusEvent*>(event)->reason() != Qt::MenuBarFocusReason)
        return false;
    auto* field = qobject_cast<QLineEdit*>(watched);
    if (const auto* box = qobject_cast<QComboBox*>(watched))
        field = box->lineEdit();
    if (!field)
        return false;
    if (type == QEvent::FocusOut) {
        // Seen before the field itself drops the selection.
        m_field = field;
        m_start = field->selectionStart();
        m_length = field->selectionLength();
        m_cursor = field->cursorPosition();
    } else if (field == m_field) {
        // The cursor ends where it stood, at either end of the selection.
        if (m_start >= 0 && m_length > 0 && field->selectionLength() == 0) {
            if (m_cursor == m_start)
                field->setSelection(m_start + m_length, -m_length);
            else
                field->setSelection(m_start, m_length);
        }
        m_field = nullptr;
    }
    return false;
}

} // namespace quillstow::app
