#include "MessageRecorder.h"

namespace quillstow::testing {

platform::MessageBox MessageRecorder::box()
{
    return platform::MessageBox(
        [this](const platform::MessageRecord& record) { messages.append(record); },
        [this](const platform::MessageRecord& record) {
            questions.append(record);
            return m_answer;
        },
        [this](const platform::MessageRecord& record) {
            questions.append(record);
            return m_goAhead;
        });
}

} // namespace quillstow::testing
