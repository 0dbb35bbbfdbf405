#pragma once

class QMdiArea;

namespace quillstow::app {

// The arrangement codes of the Window menu.
enum class Arrangement {
    Cascade = 0,
    TileHorizontal = 1, // full-width strips, one above another
    TileVertical = 2,   // full-height strips, side by side
    ArrangeIcons = 3,   // minimized windows in rows along the bottom edge
};

// Cascading and tiling move only the child windows that are not minimized; lining up
// icons moves only the minimized ones. An unknown code does nothing.
void arrangeSubWindows(QMdiArea* area, Arrangement arrangement);

} // namespace quillstow::app
