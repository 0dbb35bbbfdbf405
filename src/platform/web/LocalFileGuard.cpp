#include "platform/web/LocalFileGuard.h"

#include "platform/core/FileRead.h"

#include <QFile>

#include <sys/stat.h>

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

QString whyNotReadable(const QString& path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || S_ISDIR(status.st_mode))
        return {};
    return notARegularFile(status.st_mode);
}

bool isReadableKind(const QString& path)
{
    return whyNotReadable(path).isEmpty();
}

void LocalFileGuard::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    const QUrl& url = info.requestUrl();
    // The engine keeps a local page from every web address but through a socket, which
    // would let it say it was opened and send out what it shows.
    if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeWebSocket) {
        if (info.firstPartyUrl().isLocalFile() || info.initiator().isLocalFile())
            info.block(true);
        return;
    }
    if (!url.isLocalFile())
        return;
    // A pipe, a socket or a device would hold the engine's reader until someone writes
    // to it, and the program with it when it ends.
    if (!mayRequestLocalFile(info.resourceType(), info.initiator()) || !isReadableKind(url.toLocalFile()))
        info.block(true);
}

} // namespace quillstow::platform::web
