#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

// Files as the system sees them, for tests of what reads and writes them: bytes, stat,
// attributes, devices, pipes and sockets, another user, a small disk of its own.
namespace quillstow::testing {

inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// lstat: the entry itself, a link as a link.
inline std::optional<struct stat> statOf(const QString& path)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return status;
}

inline QByteArray attribute(const QString& path, const char* name)
{
    char value[256];
    const ssize_t size = ::getxattr(QFile::encodeName(path).constData(), name, value, sizeof value);
    return size < 0 ? QByteArray() : QByteArray(value, size);
}

inline bool setAttribute(const QString& path, const char* name, const QByteArray& value)
{
    return ::setxattr(QFile::encodeName(path).constData(), name, value.constData(), size_t(value.size()), 0) == 0;
}

// A named pipe, or a socket nobody listens on any more.
inline bool makePipe(const QString& path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

inline bool makeSocket(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof address.sun_path);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

// A device of our own that works as /dev/null does, so that a test never risks the
// system's own; needs root.
inline bool makeNullDevice(const QString& path)
{
    return ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
}

inline uid_t uidOf(const char* user)
{
    const passwd* entry = getpwnam(user);
    return entry ? entry->pw_uid : uid_t(-1);
}

inline gid_t gidOf(const char* user)
{
    const passwd* entry = getpwnam(user);
    return entry ? entry->pw_gid : gid_t(-1);
}

// Runs as another user while it lives, without root's right to ignore permissions.
// Effective ids only, so the test gets them back; every thread of the process follows.
// Without root it changes nothing: the test already runs without that right.
class AsUser final {
public:
    explicit AsUser(const char* name)
    {
        if (geteuid() != 0)
            return;
        if (const passwd* user = getpwnam(name))
            m_switched = setegid(user->pw_gid) == 0 && seteuid(user->pw_uid) == 0;
    }
    ~AsUser()
    {
        if (m_switched) {
            [[maybe_unused]] const int restored = seteuid(0) + setegid(0);
        }
    }
    AsUser(const AsUser&) = delete;
    AsUser& operator=(const AsUser&) = delete;

private:
    bool m_switched = false;
};

// Gives the test process mount points of its own, so that a small disk mounted for a test
// is seen by no other process and goes with the process whatever happens. Call from
// initMain(), before the process has threads. Needs root; false without.
inline bool usePrivateMounts()
{
    if (geteuid() != 0 || ::unshare(CLONE_NEWNS) != 0)
        return false;
    return ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// A file system of `bytes` in memory, in a folder of its own, while it lives: a disk
// that fills up at once. Needs usePrivateMounts().
class SmallDisk final {
public:
    explicit SmallDisk(qint64 bytes)
    {
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
        m_mounted = m_folder.isValid()
            && ::mount("tmpfs", QFile::encodeName(m_folder.path()).constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder.path()).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool isMounted() const { return m_mounted; }
    QString path() const { return m_folder.path(); }
    QString filePath(const QString& name) const { return m_folder.filePath(name); }

    // Fills the disk until at most `room` bytes are left.
    bool fillLeaving(qint64 room) const
    {
        QFile filler(filePath(u".filler"_qs));
        if (!filler.open(QIODevice::WriteOnly))
            return false;
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
        // Space freed in whole pages until just under `room` remain.
        qint64 size = filler.size();
        size -= room - room % 4096;
        return filler.resize(qMax<qint64>(0, size));
    }

private:
    QTemporaryDir m_folder;
    bool m_mounted = false;
};

} // namespace quillstow::testing
