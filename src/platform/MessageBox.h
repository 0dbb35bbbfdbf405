#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace quillstow::platform {

// The title of every message box that names none of its own.
inline const QString kApplicationTitle = QStringLiteral("Quillstow");

enum class MessageIcon { None, Information, Warning, Critical };

// What the user answers when asked whether to keep changes before a document goes.
enum class SaveChoice { Save, Discard, Cancel };

struct MessageRecord {
    QString text;
    QString title;
    MessageIcon icon = MessageIcon::None;
};

// Modal message boxes with an OK button. A default-made one shows real boxes; one made
// with a presenter and a save question hands them what would have been shown instead,
// so a test records the boxes and no modal loop blocks it.
class MessageBox final {
public:
    using Presenter = std::function<void(const MessageRecord&)>;
    using SaveQuestion = std::function<SaveChoice(const MessageRecord&)>;

    MessageBox() = default;
    MessageBox(Presenter presenter, SaveQuestion question);

    void show(QWidget* parent, const QString& text, const QString& title = kApplicationTitle,
              MessageIcon icon = MessageIcon::None) const;

    // Save, Discard and Cancel; used before unsaved text would be lost.
    SaveChoice askSaveChanges(QWidget* parent, const QString& text,
                              const QString& title = kApplicationTitle) const;

private:
    Presenter m_presenter;
    SaveQuestion m_saveQuestion;
};

} // namespace quillstow::platform
