#include "app/Startup.h"
#include "app/frmMain.h"
#include "platform/FontLineGaps.h"
#include "platform/StartupWarmUp.h"
#include "platform/core/Volumes.h"
#include "platform/web/PreparedBrowsers.h"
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
}

const QString kIconPath = QStringLiteral(":/icons/quillstow.svg");

} // namespace

int main(int argc, char* argv[])
{
    using quillstow::app::frmMain;
    namespace platform = quillstow::platform;

    platform::web::prepareWebEngine();
    // Start-up runs on several cores where it can: fonts, image plug-ins and the window
    // icon load on threads of their own while the display is opened and the web engine
    // starts, and the start-up panes' pages load while the window is built.
    platform::StartupWarmUp warmUp;
    QApplication application(argc, argv);
    warmUp.loadImagePlugins();
    warmUp.drawWindowIcon(kIconPath);
    describeApplication();
    platform::web::PreparedBrowsers browsers(platform::Volumes::system(),
                                             frmMain::kStartingBrowserPanes,
                                             frmMain::browserHomeAddress());
    quillstow::app::Services services;
    services.makeWebBrowser = [&browsers](QWidget* parent) { return browsers.take(parent); };
    warmUp.wait();
    // Before the first document is laid out: its fonts' lines as far apart as in other
    // word processors.
    platform::useWordProcessorLineGaps();
    const QIcon drawn = warmUp.windowIcon();
    QApplication::setWindowIcon(drawn.isNull() ? QIcon(kIconPath) : drawn);
    const auto window = quillstow::app::Main(std::move(services));
    const int code = application.exec();
    // Whatever the pages were doing, the program is gone within moments of File > Exit.
    platform::web::endProcessWithin(std::chrono::seconds(3), code);
    return code;
}
