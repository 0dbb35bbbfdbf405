#include "platform/core/FileReplacement.h"

#include "platform/core/FileDescriptor.h"

#include <QList>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace quillstow::platform {
namespace {

// Room for the name's end that mkostemp fills in, within the usual 255 bytes of a name.
constexpr qsizetype kKeptNameBytes = 200;

// The names of a file's extended attributes; nothing when the file system has none.
// False when they cannot be listed.
bool attributeNames(const QByteArray& path, int fd, QList<QByteArray>& names)
{
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = fd >= 0 ? ::flistxattr(fd, nullptr, 0) : ::listxattr(path.constData(), nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP;
        QByteArray list(size, '\0');
        const ssize_t got = fd >= 0 ? ::flistxattr(fd, list.data(), size_t(size))
                                    : ::listxattr(path.constData(), list.data(), size_t(size));
        if (got < 0 && errno == ERANGE)
            continue; // they changed meanwhile
        if (got < 0)
            return false;
        names = list.left(got).split('\0');
        names.removeAll(QByteArray());
        return true;
    }
    return false;
}

bool attributeValue(const QByteArray& path, const QByteArray& name, QByteArray& value)
{
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = ::getxattr(path.constData(), name.constData(), nullptr, 0);
        if (size < 0)
            return false;
        value.resize(size);
        const ssize_t got = ::getxattr(path.constData(), name.constData(), value.data(), size_t(size));
        if (got >= 0) {
            value.resize(got);
            return true;
        }
        if (errno != ERANGE)
            return false;
    }
    return false;
}

// Gives the copy exactly the file's extended attributes: its ACLs, its user attributes,
// and none that the folder's defaults gave the copy and the file never had.
bool copyAttributes(const QByteArray& path, int copy)
{
    QList<QByteArray> names;
    QList<QByteArray> copyNames;
    if (!attributeNames(path, -1, names) || !attributeNames({}, copy, copyNames))
        return false;
    for (const QByteArray& name : names) {
        QByteArray value;
        if (!attributeValue(path, name, value)
            || ::fsetxattr(copy, name.constData(), value.constData(), size_t(value.size()), 0) != 0)
            return false;
    }
    for (const QByteArray& name : copyNames) {
        if (!names.contains(name) && ::fremovexattr(copy, name.constData()) != 0)
            return false;
    }
    return true;
}

bool keepOwner(int copy, const struct stat& status)
{
    struct stat made {};
    if (::fstat(copy, &made) != 0)
        return false;
    if (made.st_uid == status.st_uid && made.st_gid == status.st_gid)
        return true;
    return ::fchown(copy, status.st_uid, status.st_gid) == 0;
}

void syncFolder(const QByteArray& folder)
{
    FileDescriptor fd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.isOpen())
        ::fsync(fd.get());
}

} // namespace

ReplaceResult replaceWithCopy(const QByteArray& path, const struct stat& status, const QByteArray& bytes)
{
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray folder = slash > 0 ? path.left(slash) : QByteArray(slash == 0 ? "/" : ".");
    const QByteArray name = path.mid(slash + 1);
    QByteArray temporary = folder + "/." + name.left(kKeptNameBytes) + "-XXXXXX";
    FileDescriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd.isOpen())
        return {}; // a folder that takes no new files
    bool renamed = false;
    struct Remover {
        const QByteArray& path;
        const bool& done;
        ~Remover()
        {
            if (!done)
                ::unlink(path.constData());
        }
    } remover{temporary, renamed};

    // Chown first: it clears set-id bits that the mode then puts back.
    if (!keepOwner(fd.get(), status) || !copyAttributes(path, fd.get())
        || ::fchmod(fd.get(), status.st_mode & 07777) != 0)
        return {};
    if (const int error = writeAll(fd.get(), bytes))
        return {ReplaceResult::Failed, error};
    if (::fsync(fd.get()) != 0 || !fd.close())
        return {ReplaceResult::Failed, errno};
    if (::rename(temporary.constData(), path.constData()) != 0) {
        // A folder whose sticky bit keeps others' files from being replaced.
        if (errno == EPERM || errno == EACCES)
            return {};
        return {ReplaceResult::Failed, errno};
    }
    renamed = true;
    syncFolder(folder);
    return {ReplaceResult::Replaced, 0};
}

} // namespace quillstow::platform
