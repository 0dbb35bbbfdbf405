#pragma once

#include <QIcon>
#include <QImage>
#include <QString>

#include <thread>
#include <vector>

namespace quillstow::platform {

// Loads, on threads of its own, what the first window needs from the system and would
// otherwise load on the main thread one after another: the font configuration (dozens
// of XML files and caches), Qt's font database with the fallback families of the common
// kinds of face, the image format plug-ins that the first style icon pulls in, and the
// program's icon drawn at the window manager's sizes. Meanwhile the main thread connects
// to the display and starts the web engine, so the two mostly overlap.
class StartupWarmUp {
public:
    // Starts reading the font configuration. Safe before the application object exists:
    // it touches nothing of Qt.
    StartupWarmUp();
    ~StartupWarmUp();
    StartupWarmUp(const StartupWarmUp&) = delete;
    StartupWarmUp& operator=(const StartupWarmUp&) = delete;

    // Starts loading the image plug-ins and the font database; call once the application
    // object exists, since it finds them through the application's library paths and
    // platform. Later calls do nothing.
    void loadImagePlugins();
    // Starts drawing the program's icon, an SVG file, at the sizes window managers ask
    // a window for; call once the application object exists. Later calls do nothing.
    void drawWindowIcon(const QString& svgPath);
    // Returns when everything started has been loaded. Call it before the first widget
    // is made, so no font or icon is looked up while it is still loading.
    void wait();
    // The icon drawWindowIcon() drew, as ready pictures, so that the first window shown
    // does not draw it on the main thread; null when none was asked for. Call after wait().
    QIcon windowIcon() const;

private:
    std::thread m_fonts;
    std::thread m_imagePlugins;
    std::thread m_fontDatabase;
    std::thread m_windowIcon;
    std::vector<QImage> m_windowIconImages;
    bool m_imagePluginsStarted = false;
};

} // namespace quillstow::platform
