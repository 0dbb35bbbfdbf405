#pragma once

#include "app/Services.h"

#include <memory>

namespace quillstow::app {

class frmMain;

// Creates the main window and shows it, which runs its load step. The caller keeps it
// while the event loop runs.
std::unique_ptr<frmMain> Main(Services services);

} // namespace quillstow::app
