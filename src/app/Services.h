#pragma once

#include "platform/Dialogs.h"

#include <QDateTime>

#include <functional>

class QWidget;

namespace quillstow::platform {
class WebBrowser;
}

namespace quillstow::app {

// What the main window needs from outside the shell that differs between the program
// and its tests.
struct Services {
    // Makes the web browser control of a new browser pane, parented to `parent`:
    // QtWebEngine in the program, a scripted stand-in in tests.
    std::function<platform::WebBrowser*(QWidget* parent)> makeWebBrowser;
    // The local clock of the date stamp and the status bar; empty reads the real one.
    std::function<QDateTime()> clock;
    // Message boxes, the common dialog and the progress dialog's delay: the real, modal
    // ones unless replaced.
    platform::Dialogs dialogs;
};

} // namespace quillstow::app
