#include "app/frmMain.h"

#include "browser/frmBrowser.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace quillstow::app {

QString frmMain::browserHomeAddress()
{
    return QStringLiteral("c:\\");
}

void frmMain::OpenBrowserPane(const QString& startingAddress)
{
    // Without a browser control there is no pane to open.
    if (!services().makeWebBrowser)
        return;
    auto* pane = new browser::frmBrowser(services().makeWebBrowser);
    pane->setStartingAddress(startingAddress);
    const QSize client = pane->size();
    QMdiSubWindow* window = mdiArea()->addSubWindow(pane);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    // The pane's designed client size, whatever frame the window adds.
    window->resize(window->size() + (client - pane->size()));
}

} // namespace quillstow::app
