#pragma once

#include <thread>

namespace quillstow::platform {

// Loads, on threads of its own, what the first window needs from the system and would
// otherwise load on the main thread one after another: the font configuration (dozens
// of XML files and caches) and the image format plug-ins that the first style icon
// pulls in. Meanwhile the main thread connects to the display and starts the web
// engine, so the two mostly overlap.
class StartupWarmUp {
public:
    // Starts reading the font configuration. Safe before the application object exists:
    // it touches nothing of Qt.
    StartupWarmUp();
    ~StartupWarmUp();
    StartupWarmUp(const StartupWarmUp&) = delete;
    StartupWarmUp& operator=(const StartupWarmUp&) = delete;

    // Starts loading the image plug-ins; call once the application object exists, since
    // it finds them through the application's library paths. Later calls do nothing.
    void loadImagePlugins();
    // Returns when everything started has been loaded. Call it before the first widget
    // is made, so no font or icon is looked up while it is still loading.
    void wait();

private:
    std::thread m_fonts;
    std::thread m_imagePlugins;
    bool m_imagePluginsStarted = false;
};

} // namespace quillstow::platform
