#pragma once

#include <chrono>

class QWidget;

namespace quillstow::platform {
class Volumes;
class WebBrowser;
}

namespace quillstow::platform::web {

struct EngineOptions;

// Call before the QApplication exists: sets up QtWebEngine for this process.
void prepareWebEngine();

// Call once the program's event loop is over. The engine's shutdown waits for its threads,
// and a thread may wait without end (on a file that never answers, a page's process that
// does not go): once `deadline` has passed, the process ends with `code` whatever they do.
void endProcessWithin(std::chrono::milliseconds deadline, int code);

// A web browser control over QtWebEngine, parented to `parent`, that reads drive-form
// addresses through the machine's drive table.
WebBrowser* makeWebEngineBrowser(QWidget* parent);
// The same over a given drive table, with the given limits.
WebBrowser* makeWebEngineBrowser(const Volumes& volumes, const EngineOptions& options, QWidget* parent);

} // namespace quillstow::platform::web
