#pragma once

#include <QIcon>
#include <QString>

namespace quillstow::platform {

// A picture from one of our own SVG files that follows the application's palette: every
// "currentColor" in the file is drawn in the palette's button text colour (its disabled
// form for a disabled button), read each time the picture is drawn. Line art so drawn
// stays light on a dark theme and dark on a light one; the file's other colours are kept.
QIcon paletteIcon(const QString& svgPath);

} // namespace quillstow::platform
