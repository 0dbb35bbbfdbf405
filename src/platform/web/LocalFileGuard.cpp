#include "platform/web/LocalFileGuard.h"

namespace quillstow::platform::web {

bool mayRequestLocalFile(QWebEngineUrlRequestInfo::ResourceType type, const QUrl& initiator)
{
    using Info = QWebEngineUrlRequestInfo;
    // No initiator: the browser itself asks, for the user (typed, Back, Refresh).
    if (initiator.isEmpty())
        return type == Info::ResourceTypeMainFrame;
    // A web page never reaches the disk, not even by a link.
    if (initiator.scheme() != u"file")
        return false;
    switch (type) {
    case Info::ResourceTypeMainFrame: // a link the user followed
    case Info::ResourceTypeStylesheet:
    case Info::ResourceTypeScript:
    case Info::ResourceTypeImage:
    case Info::ResourceTypeFontResource:
    case Info::ResourceTypeMedia:
    case Info::ResourceTypeFavicon:
        return true;
    default:
        return false;
    }
}

void LocalFileGuard::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    if (info.requestUrl().isLocalFile() && !mayRequestLocalFile(info.resourceType(), info.initiator()))
        info.block(true);
}

} // namespace quillstow::platform::web
