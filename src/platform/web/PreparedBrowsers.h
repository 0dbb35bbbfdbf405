#pragma once

#include <QString>

#include <memory>
#include <vector>

class QWidget;

namespace quillstow::platform {
class Volumes;
class WebBrowser;
}

namespace quillstow::platform::web {

class EngineBrowser;

// Browser controls made before the window they will sit in, each already loading the
// address its pane will open. Making the first control starts the web engine, and the
// render processes then start and load while the rest of the window is built, instead
// of after it. The first panes take these; later ones get new controls.
class PreparedBrowsers {
public:
    PreparedBrowsers(const Volumes& volumes, int count, const QString& address);
    ~PreparedBrowsers();
    PreparedBrowsers(const PreparedBrowsers&) = delete;
    PreparedBrowsers& operator=(const PreparedBrowsers&) = delete;

    // A prepared control while any is left, else a new one; parented to `parent`.
    WebBrowser* take(QWidget* parent);

private:
    const Volumes& m_volumes;
    std::vector<std::unique_ptr<EngineBrowser>> m_prepared; // taken from the front
};

} // namespace quillstow::platform::web
