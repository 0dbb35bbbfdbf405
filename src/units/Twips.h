#pragma once

// Twips (1/1440 inch) and pixels, the two units of every position and size in the tree:
// documents and stored placements measure in twips; widgets measure in pixels of their
// screen, and QTextDocument in pixels of 1/96 inch (the unit of its HTML import and
// export). Every conversion between them is one of these, and every whole result follows
// the one rounding rule below.
namespace quillstow::units {

inline constexpr double kTwipsPerInch = 1440.0;
inline constexpr double kTwipsPerPoint = 20.0;
// QTextDocument's margins, indents, tab stops and picture sizes.
inline constexpr double kDocumentDotsPerInch = 96.0;
// Beyond any screen and within what a window system takes as a coordinate, so that sums
// and differences of pixel results never overflow; a hand-edited store can hold any number.
inline constexpr double kPixelLimit = 1 << 24;
inline constexpr double kIntLimit = 2147483647.0;

constexpr double twipsPerPixel(double dotsPerInch)
{
    return kTwipsPerInch / dotsPerInch;
}

// Exact: a pixel position converted to twips reads back as the same pixel.
constexpr double twipsToPixels(double twips, double dotsPerInch = kDocumentDotsPerInch)
{
    return twips / twipsPerPixel(dotsPerInch);
}
constexpr double pixelsToTwips(double pixels, double dotsPerInch = kDocumentDotsPerInch)
{
    return pixels * twipsPerPixel(dotsPerInch);
}

// The rounding rule for a measure that must be whole: the nearest whole number, halves
// away from zero, never beyond `bound` either way. Not a number counts as zero.
constexpr int rounded(double measure, double bound = kIntLimit)
{
    if (!(measure == measure))
        return 0;
    const double magnitude = measure < 0 ? -measure : measure;
    if (magnitude >= bound)
        return static_cast<int>(measure < 0 ? -bound : bound);
    auto whole = static_cast<long long>(magnitude); // towards zero
    if (magnitude - static_cast<double>(whole) >= 0.5)
        ++whole;
    return static_cast<int>(measure < 0 ? -whole : whole);
}

// Whole pixels for a twips value, within kPixelLimit.
constexpr int wholePixels(double twips, double dotsPerInch = kDocumentDotsPerInch)
{
    return rounded(twipsToPixels(twips, dotsPerInch), kPixelLimit);
}
// Whole twips for a pixel value, as the Rich Text Format writes them.
constexpr int wholeTwips(double pixels, double dotsPerInch = kDocumentDotsPerInch)
{
    return rounded(pixelsToTwips(pixels, dotsPerInch));
}

} // namespace quillstow::units
