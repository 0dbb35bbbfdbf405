// The floor for Quillstow's start-up: the least a main window with two browser panes on
// the root folder can cost. startup_floor.sh measures it side by side with Quillstow.
#include <QApplication>
#include <QMainWindow>
#include <QSplitter>
#include <QUrl>
#include <QWebEngineView>

#include <unistd.h>

int main(int argc, char* argv[])
{
    // QtWebEngine's sandbox cannot run as root.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication application(argc, argv);

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Start-up floor"));
    auto* panes = new QSplitter(&window);
    for (int pane = 0; pane < 2; ++pane) {
        auto* view = new QWebEngineView(panes);
        view->setUrl(QUrl(QStringLiteral("file:///")));
    }
    window.setCentralWidget(panes);
    // Quillstow's default outer size, 6500 twips at 96 dpi, so both paint the same area.
    window.resize(433, 433);
    window.show();
    return application.exec();
}
