#include "platform/core/Twips.h"

#include <QScreen>

namespace quillstow::platform {

Twips::Twips(const QScreen* screen)
{
    if (screen) {
        m_dpiX = screen->logicalDotsPerInchX();
        m_dpiY = screen->logicalDotsPerInchY();
    }
}

} // namespace quillstow::platform
