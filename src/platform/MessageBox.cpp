#include "platform/MessageBox.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

namespace quillstow::platform {
namespace {

QMessageBox::Icon toQt(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::None: return QMessageBox::NoIcon;
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Critical: return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

// Title-bar heights of room beside the title for the window manager's icon and buttons.
constexpr int kTitleBarButtonRoom = 8;

// The window manager writes the title in the frame beside its own buttons, and cuts it to
// "..." in a box only as wide as a short text: the box is made wide enough for both.
void makeRoomForTitle(QMessageBox& box)
{
    QFont font = QApplication::font();
    font.setBold(true); // as most window managers draw titles
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(box.windowTitle()) + kTitleBarButtonRoom * metrics.height();
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
}

} // namespace

MessageBox::MessageBox(Presenter presenter, SaveQuestion question, Confirmation confirmation)
    : m_presenter(std::move(presenter))
    , m_saveQuestion(std::move(question))
    , m_confirmation(std::move(confirmation))
{
}

void MessageBox::show(QWidget* parent, const QString& text, const QString& title, MessageIcon icon) const
{
    if (m_presenter) {
        m_presenter({text, title, icon});
        return;
    }
    QMessageBox box(toQt(icon), title, text, QMessageBox::Ok, parent);
    makeRoomForTitle(box);
    box.exec();
}

SaveChoice MessageBox::askSaveChanges(QWidget* parent, const QString& text, const QString& title) const
{
    if (recording())
        return m_saveQuestion ? m_saveQuestion({text, title, MessageIcon::Warning}) : SaveChoice::Cancel;
    QMessageBox box(QMessageBox::Warning, title, text,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
    box.setDefaultButton(QMessageBox::Save);
    makeRoomForTitle(box);
    switch (box.exec()) {
    case QMessageBox::Save: return SaveChoice::Save;
    case QMessageBox::Discard: return SaveChoice::Discard;
    default: return SaveChoice::Cancel;
    }
}

bool MessageBox::confirm(QWidget* parent, const QString& text, const QString& goAhead,
                         const QString& title) const
{
    if (recording())
        return m_confirmation && m_confirmation({text, title, MessageIcon::Warning});
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Cancel, parent);
    QPushButton* ahead = box.addButton(goAhead, QMessageBox::AcceptRole);
    box.setDefaultButton(ahead);
    box.setEscapeButton(QMessageBox::Cancel);
    makeRoomForTitle(box);
    box.exec();
    return box.clickedButton() == ahead;
}

} // namespace quillstow::platform
