#include "platform/StartupWarmUp.h"

#include <QImageReader>

#include <fontconfig/fontconfig.h>

namespace quillstow::platform {

StartupWarmUp::StartupWarmUp()
    // Qt's font database calls FcInit() itself; once this one has finished, that call
    // finds the configuration ready. Should both run at once, fontconfig keeps one.
    : m_fonts([] { FcInit(); })
{
}

StartupWarmUp::~StartupWarmUp()
{
    wait();
}

void StartupWarmUp::loadImagePlugins()
{
    if (m_imagePluginsStarted)
        return;
    m_imagePluginsStarted = true;
    // Asking what can be read loads every image format plug-in, which is what the first
    // icon loaded from a file does on its own.
    m_imagePlugins = std::thread([] { QImageReader::supportedImageFormats(); });
}

void StartupWarmUp::wait()
{
    if (m_fonts.joinable())
        m_fonts.join();
    if (m_imagePlugins.joinable())
        m_imagePlugins.join();
}

} // namespace quillstow::platform
