#pragma once

#include "app/Services.h"

#include <memory>

namespace quillstow::app {

class frmMain;

// The program-wide main window: set by Main before the window shows; null before that
// and once the window is gone.
frmMain* MainForm();

// Creates the main window, makes it MainForm and shows it, which runs its load step.
// The caller keeps it while the event loop runs.
std::unique_ptr<frmMain> Main(Services services);

} // namespace quillstow::app
