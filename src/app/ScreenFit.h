#pragma once

#include <QList>
#include <QRect>
#include <QSize>

namespace quillstow::app {

// Where a window's outer frame goes so that all of it can be seen and its title bar
// reached, given the work area of each screen (what panels and docks leave) and which of
// them is the primary one. The frame keeps its left and top edges where it can:
// - a size below `minimum` grows to it, right and down;
// - a frame that lies wholly on the screens' work areas stays as it is, across
//   screens too;
// - otherwise it goes to the screen that shows most of it (the primary one when none
//   shows any, at that screen's top left corner), cut to that screen's size and moved the
//   least way that puts all of it there.
QRect fitFrameToScreens(QRect frame, QSize minimum, const QList<QRect>& workAreas, qsizetype primary);

} // namespace quillstow::app
