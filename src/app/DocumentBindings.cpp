#include "app/frmMain.h"

namespace quillstow::app {

void frmMain::bindDocumentCommands()
{
}

void frmMain::CreateDocumentWindow()
{
}

bool frmMain::confirmCloseDocuments()
{
    return true;
}

} // namespace quillstow::app
