/*
 * Holds the engine setup for the whole process, a deadline on the process's exit, and the
 * functions that make browser controls.
 */
#include "platform/web/WebEngineBrowser.h"

#include "platform/core/Volumes.h"
#include "platform/web/EngineAccessibility.h"
#include "platform/web/EngineBrowser.h"
#include "platform/web/PageQuestions.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include <unistd.h>

namespace quillstow::platform::web {

void prepareWebEngine()
{
    // Chromium refuses to start its sandbox as root; it stays on for everyone else.
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    PageQuestions::registerSchemes();
    prepareEngineAccessibility();
}

void endProcessWithin(std::chrono::milliseconds deadline, int code)
{
    // Detached, so a process that ends in time is not held up by the sleeping thread.
    std::thread([deadline, code] {
        std::this_thread::sleep_for(deadline);
        std::fflush(nullptr);
        // _Exit runs no static destructors or exit handlers, which might themselves wait. It need
        // not flush open streams either, hence the fflush before it.
        std::_Exit(code);
    }).detach();
}

WebBrowser* makeWebEngineBrowser(QWidget* parent)
{
    return makeWebEngineBrowser(Volumes::system(), EngineOptions(), parent);
}

WebBrowser* makeWebEngineBrowser(const Volumes& volumes, const EngineOptions& options, QWidget* parent)
{
    return new EngineBrowser(volumes, options, parent);
}

} // namespace quillstow::platform::web
