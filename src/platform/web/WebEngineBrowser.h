#pragma once

class QWidget;

namespace quillstow::platform {
class Volumes;
class WebBrowser;
}

namespace quillstow::platform::web {

struct EngineOptions;

// Call before the QApplication exists: sets up QtWebEngine for this process.
void prepareWebEngine();

// A web browser control over QtWebEngine, parented to `parent`, that reads drive-form
// addresses through the machine's drive table.
WebBrowser* makeWebEngineBrowser(QWidget* parent);
// The same over a given drive table, with the given limits.
WebBrowser* makeWebEngineBrowser(const Volumes& volumes, const EngineOptions& options, QWidget* parent);

} // namespace quillstow::platform::web
