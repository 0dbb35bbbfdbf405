#include "platform/core/FileWrite.h"

#include "platform/core/FileDescriptor.h"
#include "platform/core/FileRead.h"
#include "platform/core/FileReplacement.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <linux/falloc.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillstow::platform {
namespace {

WriteResult failure(int error, bool oldContentKept)
{
    return {qt_error_string(error), oldContentKept};
}

// The file a path names once every symbolic link on the way is followed, including a
// last link whose target does not exist yet (that target is what gets created).
QByteArray resolvedPath(const QByteArray& path)
{
    QByteArray current = path;
    for (int hops = 0; hops < 40; ++hops) {
        char resolved[PATH_MAX];
        if (::realpath(current.constData(), resolved))
            return QByteArray(resolved);
        char target[PATH_MAX];
        const ssize_t length = ::readlink(current.constData(), target, sizeof target - 1);
        if (length < 0)
            return current; // not a dangling link: the caller's stat says what it is
        QByteArray next(target, length);
        if (!next.startsWith('/')) {
            const qsizetype slash = current.lastIndexOf('/');
            next = (slash >= 0 ? current.left(slash + 1) : QByteArray()) + next;
        }
        current = next;
    }
    return current;
}

// A device is written where it is, never replaced. Opened without waiting, so a device
// that takes nothing fails instead of hanging.
WriteResult writeDevice(const QByteArray& path, const QByteArray& bytes)
{
    FileDescriptor fd(::open(path.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.isOpen())
        return failure(errno, false);
    if (const int error = writeAll(fd.get(), bytes))
        return failure(error, false);
    return {};
}

// Nothing stood there, so nothing can be lost; a file that cannot be finished is removed.
WriteResult writeNewFile(const QByteArray& path, const QByteArray& bytes)
{
    FileDescriptor fd(::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666));
    if (!fd.isOpen())
        return failure(errno, false);
    int error = writeAll(fd.get(), bytes);
    if (!error && ::fsync(fd.get()) != 0)
        error = errno;
    if (!error && !fd.close())
        error = errno;
    if (error) {
        ::unlink(path.constData());
        return failure(error, false);
    }
    return {};
}

// The first `size` bytes of the file open as `fd`: 0, or the error that stopped the read.
int readWhole(int fd, qint64 size, QByteArray& bytes)
{
    bytes.resize(qsizetype(size));
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t count = ::pread(fd, bytes.data() + done, size_t(bytes.size() - done), off_t(done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return errno;
        if (count == 0)
            break; // it shrank meanwhile
        done += count;
    }
    bytes.truncate(done);
    return 0;
}

// Puts `old` back after a failed rewrite; true when the file holds it again.
bool restore(int fd, const QByteArray& old)
{
    return writeAll(fd, old, 0) == 0 && ::ftruncate(fd, off_t(old.size())) == 0 && ::fsync(fd) == 0;
}

// Rewrites a file in place, for when it cannot be replaced. The old bytes are kept in
// memory and the room for the new ones reserved before anything is written, so a full
// disk stops the save before it starts, and any other failure puts the old bytes back.
WriteResult rewriteInPlace(const QByteArray& path, const QByteArray& bytes)
{
    FileDescriptor fd(::open(path.constData(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!fd.isOpen())
        return failure(errno, true);
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0)
        return failure(errno, true);
    QByteArray old;
    if (const int error = readWhole(fd.get(), qint64(status.st_size), old))
        return failure(error, true);
    if (bytes.size() > old.size()
        && ::fallocate(fd.get(), FALLOC_FL_KEEP_SIZE, 0, off_t(bytes.size())) != 0
        && errno != EOPNOTSUPP && errno != ENOSYS) {
        // Whatever stops the reservation (no room, a quota) would stop the write midway.
        return failure(errno, true);
    }
    int error = writeAll(fd.get(), bytes, 0);
    if (!error && ::ftruncate(fd.get(), off_t(bytes.size())) != 0)
        error = errno;
    if (!error && ::fsync(fd.get()) != 0)
        error = errno;
    if (error) {
        const bool restored = restore(fd.get(), old);
        return failure(error, restored);
    }
    if (!fd.close())
        return failure(errno, false);
    return {};
}

WriteResult writeRegularFile(const QByteArray& path, const struct stat& status, const QByteArray& bytes)
{
    // A file this user may not write is refused: a copy renamed over it would otherwise
    // replace it all the same. Root may write any, and the file keeps its mode.
    if (::faccessat(AT_FDCWD, path.constData(), W_OK, AT_EACCESS) != 0)
        return failure(errno, true);
    if (status.st_nlink == 1) {
        const ReplaceResult replaced = replaceWithCopy(path, status, bytes);
        if (replaced.outcome == ReplaceResult::Replaced)
            return {};
        if (replaced.outcome == ReplaceResult::Failed)
            return failure(replaced.error, true);
    }
    // Its other links stay the same file, or no copy could stand in for it.
    return rewriteInPlace(path, bytes);
}

} // namespace

WriteResult writeFileSafely(const QString& path, const QByteArray& bytes)
{
    return writeFileSafely(QFile::encodeName(path), bytes);
}

WriteResult writeFileSafely(const QByteArray& path, const QByteArray& bytes)
{
    const QByteArray target = resolvedPath(path);
    struct stat status {};
    if (::stat(target.constData(), &status) != 0) {
        if (errno == ENOENT)
            return writeNewFile(target, bytes);
        return failure(errno, false);
    }
    if (S_ISREG(status.st_mode))
        return writeRegularFile(target, status, bytes);
    if (S_ISCHR(status.st_mode))
        return writeDevice(target, bytes);
    return {notARegularFile(status.st_mode), false};
}

} // namespace quillstow::platform
