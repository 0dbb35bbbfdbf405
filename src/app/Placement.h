#pragma once

class QWidget;

namespace quillstow::app {

// The main window's outer position and size in twips, as the settings store keeps them.
struct Placement {
    float left = 1000;
    float top = 1000;
    float width = 6500;
    float height = 6500;

    friend bool operator==(const Placement&, const Placement&) = default;
};

// Each key missing from the store, or holding text that is not a number, gives its
// default.
Placement readPlacement();
void writePlacement(const Placement& placement);

// Places the window's outer frame; call it before the window is first shown. A frame
// larger than the screens together is cut to their size, and one that no screen shows any
// part of is moved onto the primary screen.
void applyPlacement(QWidget* window, const Placement& placement);
Placement currentPlacement(const QWidget* window);

} // namespace quillstow::app
