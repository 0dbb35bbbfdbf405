#include "app/frmMain.h"
#include "platform/web/WebEngineBrowser.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    quillstow::platform::web::prepareWebEngine();
    QApplication application(argc, argv);
    quillstow::app::Services services;
    services.makeWebBrowser = &quillstow::platform::web::makeWebEngineBrowser;
    quillstow::app::frmMain window(std::move(services));
    window.show();
    return application.exec();
}
