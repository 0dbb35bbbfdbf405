#include "platform/MessageBox.h"

#include <QMessageBox>

namespace quillstow::platform {
namespace {

MessageBox::Presenter& presenter()
{
    static MessageBox::Presenter instance;
    return instance;
}

MessageBox::SaveQuestion& saveQuestion()
{
    static MessageBox::SaveQuestion instance;
    return instance;
}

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

} // namespace

void MessageBox::show(QWidget* parent, const QString& text, const QString& title, MessageIcon icon)
{
    if (presenter()) {
        presenter()({text, title, icon});
        return;
    }
    QMessageBox box(toQt(icon), title, text, QMessageBox::Ok, parent);
    box.exec();
}

SaveChoice MessageBox::askSaveChanges(QWidget* parent, const QString& text, const QString& title)
{
    if (saveQuestion())
        return saveQuestion()({text, title, MessageIcon::Warning});
    QMessageBox box(QMessageBox::Warning, title, text,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
    box.setDefaultButton(QMessageBox::Save);
    switch (box.exec()) {
    case QMessageBox::Save: return SaveChoice::Save;
    case QMessageBox::Discard: return SaveChoice::Discard;
    default: return SaveChoice::Cancel;
    }
}

void MessageBox::setPresenter(Presenter replacement)
{
    presenter() = std::move(replacement);
}

void MessageBox::setSaveQuestion(SaveQuestion replacement)
{
    saveQuestion() = std::move(replacement);
}

} // namespace quillstow::platform
