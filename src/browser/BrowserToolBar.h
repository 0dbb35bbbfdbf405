#pragma once

#include <QString>

#include <functional>

class QToolBar;
class QWidget;

namespace quillstow::browser {

// The pane's navigation toolbar `tbToolBar`: Back, Forward, Stop, Refresh, Home and Search,
// each key also its tool tip, each with its 24 x 24 picture. A click hands its key on.
QToolBar* makeBrowserToolBar(QWidget* pane, std::function<void(const QString& key)> onButton);

} // namespace quillstow::browser
