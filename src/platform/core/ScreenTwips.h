#pragma once

#include "units/Twips.h"

#include <QPoint>
#include <QRect>
#include <QSize>

class QScreen;

namespace quillstow::platform {

// Positions and sizes are kept in twips, 1440 to the logical inch, as stored placements
// and the layout tables give them; widgets want pixels. On a screen, horizontal values
// convert with its horizontal resolution and vertical ones with its vertical resolution.
// A null screen counts as 96 dots per inch.
struct ScreenTwips final {
    explicit ScreenTwips(const QScreen* screen);

    int toPixelsX(double twips) const { return units::wholePixels(twips, m_dpiX); }
    int toPixelsY(double twips) const { return units::wholePixels(twips, m_dpiY); }
    double toTwipsX(int pixels) const { return units::pixelsToTwips(pixels, m_dpiX); }
    double toTwipsY(int pixels) const { return units::pixelsToTwips(pixels, m_dpiY); }

    QSize toPixels(double widthTwips, double heightTwips) const
    {
        return {toPixelsX(widthTwips), toPixelsY(heightTwips)};
    }
    QRect toPixels(double left, double top, double width, double height) const
    {
        return {QPoint(toPixelsX(left), toPixelsY(top)), toPixels(width, height)};
    }

private:
    double m_dpiX = 96.0;
    double m_dpiY = 96.0;
};

} // namespace quillstow::platform
