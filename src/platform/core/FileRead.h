#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace quillstow::platform {

// The largest file that Open reads. A document takes about seven times its file's size in
// memory once read, so this keeps the largest one within what a desktop machine holds.
constexpr qint64 kMaxDocumentFileBytes = qint64(256) << 20;

// A file's bytes, or why they could not be read.
struct FileBytes {
    QByteArray bytes;
    QString error;
};

// Reads a regular file of at most `limit` bytes. Anything else (a pipe, a device, a
// socket, a folder) is refused at once, without waiting for it or reading from it.
FileBytes readRegularFile(const QString& path, qint64 limit = kMaxDocumentFileBytes);

// Why something of this file type (st_mode) is no file to read or replace, as a sentence;
// empty for a regular file.
QString notARegularFile(mode_t mode);

} // namespace quillstow::platform
