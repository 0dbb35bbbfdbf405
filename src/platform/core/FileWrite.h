#pragma once

#include <QByteArray>
#include <QString>

namespace quillstow::platform {

// What became of a write: nothing went wrong, or why it failed and whether the file
// that stood there still holds what it held before.
struct WriteResult {
    QString error;
    bool oldContentKept = false; // on failure: there was a file, and it is as it was
    bool ok() const { return error.isEmpty(); }
};

// Writes `bytes` to `path` so that a failure never costs what stood there.
// - A symbolic link is followed: its target is written, the link stays.
// - A new file is made with the usual mode for new files.
// - A regular file is replaced by a finished copy beside it that takes its owner, group,
//   mode and extended attributes (and with them its ACLs). Where no such copy can be made
//   (a folder that takes no new files, an owner or attribute this process may not set) or
//   the file has further hard links, it is rewritten in place instead: the room for the
//   new bytes is reserved first, and on any failure the old bytes are put back.
// - A file the user may not write is refused (root may, and it stays read-only).
// - A character device (such as /dev/null) is written in place; a folder, pipe, socket
//   or block device is refused, without waiting for a reader.
WriteResult writeFileSafely(const QString& path, const QByteArray& bytes);
// The same for a path given as the bytes of its name, which need not be valid UTF-8.
WriteResult writeFileSafely(const QByteArray& path, const QByteArray& bytes);

} // namespace quillstow::platform
