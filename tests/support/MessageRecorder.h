#pragma once

#include "platform/MessageBox.h"

#include <QList>

namespace quillstow::testing {

// Records every message box instead of showing it, while it lives. Save questions get
// `answer`.
class MessageRecorder final {
public:
    explicit MessageRecorder(platform::SaveChoice answer = platform::SaveChoice::Cancel);
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    void setAnswer(platform::SaveChoice answer) { m_answer = answer; }

    QList<platform::MessageRecord> messages;
    QList<platform::MessageRecord> questions;

private:
    platform::SaveChoice m_answer;
};

} // namespace quillstow::testing
