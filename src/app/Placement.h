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

// Places the window's outer frame; call it before the window is first shown. The frame
// keeps its stored left and top edges unless part of it would be on no screen; then it is
// cut to the screen that shows most of it and moved onto it (ScreenFit.h).
void applyPlacement(QWidget* window, const Placement& placement);
Placement currentPlacement(const QWidget* window);

} // namespace quillstow::app
