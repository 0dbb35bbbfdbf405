/*
 * Arranges the child windows of an MDI area by one of four codes. Cascading is left to Qt, while
 * tiling and lining up icons compute places within the viewport's rectangle. Both take their
 * windows from one filter on visibility and minimized state.
 */
#include "app/WindowArrangement.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace quillstow::app {
namespace {

// Creation order keeps a window's slot the same whichever one is active.
QList<QMdiSubWindow*> subWindows(const QMdiArea* area, bool minimized)
{
    QList<QMdiSubWindow*> chosen;
    const QList<QMdiSubWindow*> all = area->subWindowList(QMdiArea::CreationOrder);
    for (QMdiSubWindow* window : all) {
        if (window->isVisible() && window->isMinimized() == minimized)
            chosen.append(window);
    }
    return chosen;
}

void tile(QMdiArea* area, Qt::Orientation stacking)
{
    const QList<QMdiSubWindow*> windows = subWindows(area, false);
    const QRect room = area->viewport()->rect();
    const qsizetype count = windows.size();
    const int extent = stacking == Qt::Vertical ? room.height() : room.width();
    for (qsizetype index = 0; index < count; ++index) {
        QMdiSubWindow* window = windows[index];
        if (window->isMaximized())
            window->showNormal();
        // Integer shares that add up to the whole extent, so no strip of pixels is left.
        const int start = static_cast<int>(extent * index / count);
        // An extent of 100 for three windows gives edges 0, 33, 66 and 100: strips of 33, 33 and
        // 34.
        const int end = static_cast<int>(extent * (index + 1) / count);
        if (stacking == Qt::Vertical)
            window->setGeometry(room.left(), room.top() + start, room.width(), end - start);
        else
            window->setGeometry(room.left() + start, room.top(), end - start, room.height());
    }
}

void lineUpIcons(QMdiArea* area)
{
    const QRect room = area->viewport()->rect();
    int x = room.left();
    int rowBottom = room.bottom();
    int rowHeight = 0;
    for (QMdiSubWindow* window : subWindows(area, true)) {
        const QSize size = window->size();
        // In a room 400 wide, icons 150 wide sit at 0 and 150; a third would end at 450, so it
        // starts a new row above.
        if (x > room.left() && x + size.width() > room.right() + 1) {
            x = room.left();
            rowBottom -= rowHeight;
            rowHeight = 0;
        }
        // QRect::bottom() is the last pixel inside: with 299 and a height of 30 the icon starts at
        // 270.
        window->move(x, rowBottom - size.height() + 1);
        x += size.width();
        rowHeight = std::max(rowHeight, size.height());
    }
}

} // namespace

void arrangeSubWindows(QMdiArea* area, Arrangement arrangement)
{
    switch (arrangement) {
    case Arrangement::Cascade: area->cascadeSubWindows(); return;
    case Arrangement::TileHorizontal: tile(area, Qt::Vertical); return;
    case Arrangement::TileVertical: tile(area, Qt::Horizontal); return;
    case Arrangement::ArrangeIcons: lineUpIcons(area); return;
    }
}

} // namespace quillstow::app
