#include "platform/Twips.h"

#include <QScreen>

#include <algorithm>
#include <cmath>

namespace quillstow::platform {
namespace {

// Beyond any screen and within what a window system takes as a coordinate, so that sums
// and differences of results never overflow; a hand-edited store can hold any number.
constexpr double kPixelLimit = 1 << 24;

} // namespace

int twipsToPixels(double twips, double dotsPerInch)
{
    const double pixels = std::clamp(twips * dotsPerInch / kTwipsPerInch, -kPixelLimit, kPixelLimit);
    return static_cast<int>(std::lround(pixels));
}

double pixelsToTwips(int pixels, double dotsPerInch)
{
    return pixels * kTwipsPerInch / dotsPerInch;
}

Twips::Twips(const QScreen* screen)
{
    if (screen) {
        m_dpiX = screen->logicalDotsPerInchX();
        m_dpiY = screen->logicalDotsPerInchY();
    }
}

} // namespace quillstow::platform
