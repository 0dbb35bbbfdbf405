#pragma once

#include <QByteArray>

#include <sys/stat.h>

namespace quillstow::platform {

struct ReplaceResult {
    enum Outcome {
        Replaced,    // the path holds the new bytes, with the old file's owner, mode, attributes
        NotPossible, // no copy could stand in for the file; nothing was changed
        Failed,      // `error` stopped the new copy; the old file is as it was
    };
    Outcome outcome = NotPossible;
    int error = 0;
};

// Writes `bytes` into a new file beside the regular file `path` (whose stat is `status`),
// gives it the file's owner, group, extended attributes and mode, and renames it over
// the file once every byte is on disk.
ReplaceResult replaceWithCopy(const QByteArray& path, const struct stat& status, const QByteArray& bytes);

} // namespace quillstow::platform
