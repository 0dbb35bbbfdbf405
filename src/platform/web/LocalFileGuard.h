#pragma once

#include <QWebEngineUrlRequestInterceptor>

namespace quillstow::platform::web {

// Whether a request for a local file may go ahead: the user's own navigations (typed,
// clicked, Back, Refresh) and a local page's pictures, style sheets, scripts, fonts and
// media may; a script reading files (fetch, XMLHttpRequest, workers), frames and objects
// whose documents a local page could read, and anything a web page asks of the disk may
// not. Requests for other schemes are not this guard's business, but for a local page's
// sockets, which it refuses.
bool mayRequestLocalFile(QWebEngineUrlRequestInfo::ResourceType type, const QUrl& initiator);

// Whether the engine may read what `path` names: a folder or a regular file (or nothing,
// which it then reports), never a pipe, a socket or a device; and why not, in the words
// File > Open uses.
bool isReadableKind(const QString& path);
QString whyNotReadable(const QString& path);

// Applies these rules to every request of the pages it is installed on.
class LocalFileGuard final : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;
};

} // namespace quillstow::platform::web
