#include "app/Startup.h"
#include "app/frmMain.h"
#include "platform/web/WebEngineBrowser.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    quillstow::platform::web::prepareWebEngine();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillstow"));
    QApplication::setOrganizationName(QStringLiteral("Quillstow"));
    quillstow::app::Services services;
    services.makeWebBrowser = [](QWidget* parent) {
        return quillstow::platform::web::makeWebEngineBrowser(parent);
    };
    const auto window = quillstow::app::Main(std::move(services));
    return application.exec();
}
