#include "app/Startup.h"
#include "app/frmMain.h"
#include "platform/web/WebEngineBrowser.h"

#include <QApplication>
#include <QIcon>

namespace {

// Names the program the way the desktop knows it: the settings store's folder, the
// About box's version, the desktop entry that its windows belong to, and its icon.
void describeApplication()
{
    QApplication::setApplicationName(QStringLiteral("Quillstow"));
    QApplication::setOrganizationName(QStringLiteral("Quillstow"));
    QApplication::setApplicationVersion(QString::number(QUILLSTOW_VERSION_MAJOR) + u'.'
                                        + QString::number(QUILLSTOW_VERSION_MINOR) + u'.'
                                        + QString::number(QUILLSTOW_VERSION_PATCH));
    // The installed io.github.quillstow.Quillstow.desktop; Wayland compositors and task
    // bars match windows to their menu entry and icon through it.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.quillstow.Quillstow"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/quillstow.svg")));
}

} // namespace

int main(int argc, char* argv[])
{
    quillstow::platform::web::prepareWebEngine();
    QApplication application(argc, argv);
    describeApplication();
    quillstow::app::Services services;
    services.makeWebBrowser = [](QWidget* parent) {
        return quillstow::platform::web::makeWebEngineBrowser(parent);
    };
    const auto window = quillstow::app::Main(std::move(services));
    return application.exec();
}
