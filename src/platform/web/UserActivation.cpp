/*
 * Filters the input events of a view and the widgets below it, remembering when the last
 * qualifying press came and whether it is still unspent. take() spends the press; actedWithin()
 * looks only at its time.
 */
#include "platform/web/UserActivation.h"

#include <QChildEvent>
#include <QKeyEvent>
#include <QWidget>

namespace quillstow::platform::web {

UserActivation::UserActivation(QWidget* view)
    : QObject(view)
{
    watch(view);
}

void UserActivation::watch(QObject* widget)
{
    // Installing the same filter twice on a widget does not double its events, so a child that is
    // added again does no harm.
    widget->installEventFilter(this);
    for (QObject* child : widget->children()) {
        if (child->isWidgetType())
            watch(child);
    }
}

bool UserActivation::take()
{
    if (!m_available || m_since.hasExpired(kMilliseconds))
        return false;
    m_available = false;
    return true;
}

bool UserActivation::actedWithin(int milliseconds) const
{
    return m_since.isValid() && !m_since.hasExpired(milliseconds);
}

bool UserActivation::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        // The engine makes the widget that takes a page's input when it first shows one.
        if (QObject* child = static_cast<QChildEvent*>(event)->child(); child->isWidgetType())
            watch(child);
        break;
    case QEvent::MouseButtonPress:
        m_since.start();
        m_available = true;
        Q_EMIT acted();
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Other keys emit acted() but neither restart the time nor make an act available to
        // take().
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            m_since.start();
            m_available = true;
        }
        Q_EMIT acted();
        break;
    }
    default:
        break;
    }
    // The base returns false, so the event still reaches its widget.
    return QObject::eventFilter(watched, event);
}

} // namespace quillstow::platform::web
