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

// Modal message boxes with an OK button. The program shows real boxes; tests install a
// presenter that records what would have been shown, so no modal loop ever blocks them.
class MessageBox final {
public:
    using Presenter = std::function<void(const MessageRecord&)>;
    using SaveQuestion = std::function<SaveChoice(const MessageRecord&)>;

    static void show(QWidget* parent, const QString& text, const QString& title = kApplicationTitle,
                     MessageIcon icon = MessageIcon::None);

    // Save, Discard and Cancel; used before unsaved text would be lost.
    static SaveChoice askSaveChanges(QWidget* parent, const QString& text,
                                     const QString& title = kApplicationTitle);

    // An empty function restores the real boxes.
    static void setPresenter(Presenter presenter);
    static void setSaveQuestion(SaveQuestion question);

    MessageBox() = delete;
};

} // namespace quillstow::platform
