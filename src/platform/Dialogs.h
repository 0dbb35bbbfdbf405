#pragma once

#include "platform/CommonDialog.h"
#include "platform/MessageBox.h"

#include <chrono>

namespace quillstow::platform {

// File work that ends within this time shows no progress dialog.
inline constexpr std::chrono::milliseconds kProgressDialogDelay{400};

// Everything that stops to show the user something or to ask them: message boxes, the
// file and print dialogs and how soon a progress dialog comes up. The program takes the
// defaults, the real modal ones; a test gives recorders and scripts in their place.
struct Dialogs {
    MessageBox messages;
    // Empty: the real open-file, save-file and print dialogs.
    CommonDialog::Answerer commonDialog;
    std::chrono::milliseconds progressDelay = kProgressDialogDelay;
};

} // namespace quillstow::platform
