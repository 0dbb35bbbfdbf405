#pragma once

#include <QObject>

#include <functional>

class QMdiArea;

namespace quillstow::app {

// Files dropped on the workspace, where no window is (from a pane's folder listing, or
// another program), each open as a document: `open` is given every file's path.
class WorkspaceDrops final : public QObject {
    Q_OBJECT
public:
    WorkspaceDrops(QMdiArea* area, std::function<void(const QString& path)> open);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(const QString& path)> m_open;
};

} // namespace quillstow::app
