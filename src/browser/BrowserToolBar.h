#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

#include <functional>

class QToolBar;
class QWidget;

namespace quillstow::browser {

// One button of a pane's navigation toolbar.
struct PaneButton {
    QString key; // also its tool tip and object name
    QString picture;
    // The key desktop browsers use for the same step, for the pane that has the focus;
    // none is a key that the main window's commands use.
    QKeySequence shortcut;
};

// The toolbar's buttons, left to right: Back, Forward, Stop, Refresh, Home and Search.
const QList<PaneButton>& paneButtons();

// The pane's navigation toolbar `tbToolBar`, each button with its 24 x 24 picture. A
// click hands its key on.
QToolBar* makeBrowserToolBar(QWidget* pane, std::function<void(const QString& key)> onButton);

} // namespace quillstow::browser
