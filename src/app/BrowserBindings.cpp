#include "app/frmMain.h"

namespace quillstow::app {

void frmMain::OpenBrowserPane(const QString& startingAddress)
{
    Q_UNUSED(startingAddress);
}

} // namespace quillstow::app
