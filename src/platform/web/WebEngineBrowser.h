#pragma once

class QWidget;

namespace quillstow::platform {
class WebBrowser;
}

namespace quillstow::platform::web {

// Call before the QApplication exists: sets up QtWebEngine for this process.
void prepareWebEngine();

// A web browser control over QtWebEngine, parented to `parent`.
WebBrowser* makeWebEngineBrowser(QWidget* parent);

} // namespace quillstow::platform::web
