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

// Modal message boxes with an OK button, and the few questions the program asks. A
// default-made one shows real boxes; one made with a presenter hands that what would have
// been shown instead, and its questions to the functions given (a question without one
// is answered Cancel), so a test records the boxes and no modal loop blocks it.
class MessageBox final {
public:
    using Presenter = std::function<void(const MessageRecord&)>;
    using SaveQuestion = std::function<SaveChoice(const MessageRecord&)>;
    using Confirmation = std::function<bool(const MessageRecord&)>;

    MessageBox() = default;
    MessageBox(Presenter presenter, SaveQuestion question, Confirmation confirmation = {});

    void show(QWidget* parent, const QString& text, const QString& title = kApplicationTitle,
              MessageIcon icon = MessageIcon::None) const;

    // Save, Discard and Cancel; used before unsaved text would be lost.
    SaveChoice askSaveChanges(QWidget* parent, const QString& text,
                              const QString& title = kApplicationTitle) const;

    // A question with a button named `goAhead` and Cancel; true for going ahead.
    bool confirm(QWidget* parent, const QString& text, const QString& goAhead,
                 const QString& title = kApplicationTitle) const;

private:
    // Made for a test: boxes and questions go to the functions given, never on screen.
    bool recording() const { return m_presenter || m_saveQuestion; }

    Presenter m_presenter;
    SaveQuestion m_saveQuestion;
    Confirmation m_confirmation;
};

} // namespace quillstow::platform
