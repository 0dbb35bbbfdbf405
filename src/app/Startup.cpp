/*
 * Builds the main window from the given services, shows it and returns ownership.
 */
#include "app/Startup.h"

#include "app/frmMain.h"

namespace quillstow::app {

std::unique_ptr<frmMain> Main(Services services)
{
    auto window = std::make_unique<frmMain>(std::move(services));
    window->show();
    return window;
}

} // namespace quillstow::app
