#pragma once

#include <QByteArray>
#include <QString>

namespace quillstow::platform {

// The largest file that Open reads. A document takes about seven times its file's size in
// memory once read, so this keeps the largest one within what a desktop machine holds.
constexpr qint64 kMaxDocumentFileBytes = qint64(256) << 20;

// A file's bytes, or why they could not be read.
struct FileBytes {
    QByteArray bytes;
    QString error;
};

// Reads a regular file of at most kMaxDocumentFileBytes. Anything else (a pipe, a device,
// a socket, a folder) is refused at once, without waiting for it or reading from it.
FileBytes readDocumentFile(const QString& path);

// Writes `bytes` to `path`. A regular file is replaced only once the whole new content is
// on disk, or, in a folder that takes no new files, rewritten in place. A character
// device (such as /dev/null) is written in place; a pipe, socket or block device is
// refused without waiting for a reader. Empty when it worked, else the reason.
QString writeDocumentFile(const QString& path, const QByteArray& bytes);

} // namespace quillstow::platform
