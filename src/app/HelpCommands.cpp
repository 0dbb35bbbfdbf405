// The Help menu's commands.
#include "app/Help.h"
#include "app/frmMain.h"

#include "platform/MessageBox.h"

namespace quillstow::app {

QString versionText(int major, int minor, int revision)
{
    return QStringLiteral("Version ") + QString::number(major) + u'.' + QString::number(minor)
           + u'.' + QString::number(revision);
}

QString applicationVersionText()
{
    return versionText(QUILLSTOW_VERSION_MAJOR, QUILLSTOW_VERSION_MINOR, QUILLSTOW_VERSION_PATCH);
}

QString noHelpText()
{
    return QStringLiteral(
        "Unable to display Help Contents. There is no Help associated with this project.");
}

void frmMain::showAbout()
{
    services().dialogs.messages.show(this, applicationVersionText(), platform::kApplicationTitle);
}

void frmMain::showNoHelp()
{
    services().dialogs.messages.show(this, noHelpText(), windowTitle(), platform::MessageIcon::Information);
}

} // namespace quillstow::app
