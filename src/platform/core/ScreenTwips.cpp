#include "platform/core/ScreenTwips.h"

#include <QScreen>

namespace quillstow::platform {

ScreenTwips::ScreenTwips(const QScreen* screen)
{
    if (screen) {
        m_dpiX = screen->logicalDotsPerInchX();
        m_dpiY = screen->logicalDotsPerInchY();
    }
}

} // namespace quillstow::platform
