/*
 * Refills an allowance by the time passed at each request, then spends one unit or blocks the
 * request.
 */
#include "platform/web/RequestBudget.h"

#include <algorithm>

namespace quillstow::platform::web {

RequestBudget::RequestBudget(int burst, int perSecond, QObject* parent)
    : QWebEngineUrlRequestInterceptor(parent)
    , m_burst(burst)
    , m_perSecond(perSecond)
    , m_left(burst)
{
    m_since.start();
}

void RequestBudget::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    // At 50 a second, 30 ms give back 1.5, capped at the burst.
    m_left = std::min(m_burst, m_left + double(m_since.restart()) * m_perSecond / 1000);
    if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame)
        return;
    if (m_left >= 1)
        m_left -= 1;
    else
        info.block(true);
}

} // namespace quillstow::platform::web
