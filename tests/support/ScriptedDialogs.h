#pragma once

#include "platform/Dialogs.h"
#include "support/DialogScript.h"
#include "support/MessageRecorder.h"

namespace quillstow::testing {

// Message boxes recorded and common dialogs answered by script, for whatever is given
// dialogs(); the boxes save questions ask are answered with the recorder's answer.
struct ScriptedDialogs {
    MessageRecorder messages;
    DialogScript dialogs;

    // Must not outlive this object.
    platform::Dialogs services(std::chrono::milliseconds progressDelay = platform::kProgressDialogDelay)
    {
        return {messages.box(), dialogs.answerer(), progressDelay};
    }
};

} // namespace quillstow::testing
