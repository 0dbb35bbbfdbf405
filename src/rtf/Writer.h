#pragma once

#include "units/Twips.h"

// Units shared by the writer's output and the tool's dump. QTextDocument measures
// margins, indents, tab stops and image sizes in device-independent pixels (1/96 inch,
// the unit its HTML import and export use); the Rich Text Format measures in twips
// (1/1440 inch) and font sizes in half points.
namespace quillstow::rtf {

using units::wholeTwips;

// Text width of a US Letter page with one-inch margins, for tables without a width.
inline constexpr int kDefaultTextWidthTwips = 9360;

} // namespace quillstow::rtf
