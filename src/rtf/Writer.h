#pragma once

// Units shared by the writer's output and the tool's dump. QTextDocument measures
// margins, indents, tab stops and image sizes in device-independent pixels (1/96 inch,
// the unit its HTML import and export use); the Rich Text Format measures in twips
// (1/1440 inch) and font sizes in half points.
namespace quillstow::rtf {

inline constexpr double kTwipsPerPixel = 15.0;
// Text width of a US Letter page with one-inch margins, for tables without a width.
inline constexpr int kDefaultTextWidthTwips = 9360;

constexpr int pixelsToTwips(double pixels)
{
    const double twips = pixels * kTwipsPerPixel;
    return int(twips < 0 ? twips - 0.5 : twips + 0.5);
}

} // namespace quillstow::rtf
