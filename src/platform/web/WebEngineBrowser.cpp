#include "platform/web/WebEngineBrowser.h"

#include "platform/WebBrowser.h"

namespace quillstow::platform::web {

void prepareWebEngine()
{
}

WebBrowser* makeWebEngineBrowser(QWidget* parent)
{
    Q_UNUSED(parent);
    return nullptr;
}

} // namespace quillstow::platform::web
