#include "platform/web/PreparedBrowsers.h"

#include "platform/web/EngineBrowser.h"

#include <QWidget>

namespace quillstow::platform::web {

PreparedBrowsers::PreparedBrowsers(const Volumes& volumes, int count, const QString& address)
    : m_volumes(volumes)
{
    for (int i = 0; i < count; ++i) {
        auto browser = std::make_unique<EngineBrowser>(volumes, EngineOptions(), nullptr);
        browser->preload(address);
        m_prepared.push_back(std::move(browser));
    }
}

PreparedBrowsers::~PreparedBrowsers()
{
    // Views nobody took have no parent to delete them.
    for (const auto& browser : m_prepared)
        delete browser->view();
}

WebBrowser* PreparedBrowsers::take(QWidget* parent)
{
    if (m_prepared.empty())
        return new EngineBrowser(m_volumes, EngineOptions(), parent);
    EngineBrowser* browser = m_prepared.front().release();
    m_prepared.erase(m_prepared.begin());
    browser->setParent(parent);
    browser->view()->setParent(parent);
    return browser;
}

} // namespace quillstow::platform::web
