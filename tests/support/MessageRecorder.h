#pragma once

#include "platform/MessageBox.h"

#include <QList>

namespace quillstow::testing {

// Records the message boxes that box() stands for instead of showing them. Save
// questions get `answer`.
class MessageRecorder final {
public:
    explicit MessageRecorder(platform::SaveChoice answer = platform::SaveChoice::Cancel)
        : m_answer(answer)
    {
    }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    // Boxes that this recorder answers; they must not outlive it.
    platform::MessageBox box();

    void setAnswer(platform::SaveChoice answer) { m_answer = answer; }
    // What a question with a go-ahead button and Cancel gets: true goes ahead.
    void setConfirmation(bool goAhead) { m_goAhead = goAhead; }

    QList<platform::MessageRecord> messages;
    // Save questions and go-ahead questions alike, in the order they were asked.
    QList<platform::MessageRecord> questions;

private:
    platform::SaveChoice m_answer;
    bool m_goAhead = false;
};

} // namespace quillstow::testing
