#include "MessageRecorder.h"

namespace quillstow::testing {

MessageRecorder::MessageRecorder(platform::SaveChoice answer)
    : m_answer(answer)
{
    platform::MessageBox::setPresenter([this](const platform::MessageRecord& record) {
        messages.append(record);
    });
    platform::MessageBox::setSaveQuestion([this](const platform::MessageRecord& record) {
        questions.append(record);
        return m_answer;
    });
}

MessageRecorder::~MessageRecorder()
{
    platform::MessageBox::setPresenter({});
    platform::MessageBox::setSaveQuestion({});
}

} // namespace quillstow::testing
