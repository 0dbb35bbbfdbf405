/*
 * Filters the drag events of the MDI area's viewport. Entering, moving and dropping all apply the
 * same test, localFiles(), so a drag is accepted on the way just when it carries a file to open.
 */
#include "app/WorkspaceDrops.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QMimeData>
#include <QUrl>

namespace quillstow::app {
namespace {

// The local files a drag carries; folders and web addresses are no documents.
QStringList localFiles(const QMimeData* data)
{
    QStringList files;
    if (!data)
        return files;
    for (const QUrl& url : data->urls()) {
        // A mixed drag is thinned, not refused: two files and a folder give two paths.
        if (url.isLocalFile() && !QFileInfo(url.toLocalFile()).isDir())
            files.append(url.toLocalFile());
    }
    return files;
}

} // namespace

WorkspaceDrops::WorkspaceDrops(QMdiArea* area, std::function<void(const QString& path)> open)
    : QObject(area)
    , m_open(std::move(open))
{
    area->viewport()->setAcceptDrops(true);
    // Drags over an empty part of the area arrive at its viewport, not at the area itself.
    area->viewport()->installEventFilter(this);
}

bool WorkspaceDrops::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Drag enter and move events both derive from QDropEvent, so one cast serves them.
        auto* drag = static_cast<QDropEvent*>(event);
        if (localFiles(drag->mimeData()).isEmpty())
            return false;
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList files = localFiles(drop->mimeData());
        if (files.isEmpty())
            return false;
        // Copy, whatever was proposed, so that the drag's source does not take this for a move and
        // remove its files.
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        // The files are opened once the drag is over, not inside it.
        for (const QString& file : files)
            QMetaObject::invokeMethod(this, [this, file] { m_open(file); }, Qt::QueuedConnection);
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace quillstow::app
