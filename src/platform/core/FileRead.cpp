#include "platform/core/FileRead.h"

#include "platform/core/FileDescriptor.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillstow::platform {
namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("quillstow::platform::Files", text);
}

QString tooLarge(qint64 size, qint64 limit)
{
    const QLocale locale;
    return tr("It is %1, larger than the %2 a document may have.")
        .arg(locale.formattedDataSize(size), locale.formattedDataSize(limit));
}

// Why a path that open() refused cannot be read. A socket refuses with "No such device
// or address", which says nothing to someone who picked a file.
QString openFailure(const QByteArray& path, int error)
{
    struct stat status {};
    if (error == ENXIO && ::stat(path.constData(), &status) == 0) {
        if (const QString reason = notARegularFile(status.st_mode); !reason.isEmpty())
            return reason;
    }
    return qt_error_string(error);
}

} // namespace

QString notARegularFile(mode_t mode)
{
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return tr("It is a folder, not a file.");
    if (S_ISFIFO(mode))
        return tr("It is a named pipe, not a file.");
    if (S_ISSOCK(mode))
        return tr("It is a socket, not a file.");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return tr("It is a device, not a file.");
    return tr("It is not a regular file.");
}

FileBytes readRegularFile(const QString& path, qint64 limit)
{
    const QByteArray name = QFile::encodeName(path);
    // Looked at before it is opened: opening is not harmless for what is no file (a
    // program waiting to write into a pipe is let go and loses its words, a tape rewinds).
    struct stat status {};
    if (::stat(name.constData(), &status) == 0) {
        if (const QString reason = notARegularFile(status.st_mode); !reason.isEmpty())
            return {{}, reason};
    }
    // Without waiting, should it have become a pipe since: opening one would otherwise
    // block until someone writes to it.
    FileDescriptor fd(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.isOpen())
        return {{}, openFailure(name, errno)};
    if (::fstat(fd.get(), &status) != 0)
        return {{}, qt_error_string(errno)};
    if (const QString reason = notARegularFile(status.st_mode); !reason.isEmpty())
        return {{}, reason};
    if (status.st_size > limit)
        return {{}, tooLarge(status.st_size, limit)};

    // The file may grow while it is read: never take more than the limit.
    QByteArray bytes;
    bytes.reserve(qsizetype(status.st_size) + 1);
    char buffer[1 << 16];
    for (;;) {
        const ssize_t count = ::read(fd.get(), buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return {{}, qt_error_string(errno)};
        if (count == 0)
            break;
        if (bytes.size() + count > limit)
            return {{}, tooLarge(bytes.size() + count, limit)};
        bytes.append(buffer, count);
    }
    return {bytes, {}};
}

} // namespace quillstow::platform
