#include "Files.h"

#include "platform/core/FileDescriptor.h"
#include "platform/core/FileWrite.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Files are opened by the bytes of their names with the system's calls: Qt's file classes
// take names as text, and a name that is not valid UTF-8 would name no file there.
namespace quillstow::tool {
namespace {

// Pipes and standard input are read in pieces of this size, up to the limit.
constexpr qint64 kReadPiece = qint64(1) << 20;
// Names tried for the new file that takes an old one's place, before giving up.
constexpr int kTemporaryNameTries = 100;

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString systemError()
{
    return errorText(errno);
}

QString cannotRead(const FileName& name, const QString& reason)
{
    return u"cannot read "_qs + shownName(name) + u": " + reason;
}

QString cannotWrite(const FileName& name, const QString& reason)
{
    return u"cannot write "_qs + shownName(name) + u": " + reason;
}

Input readOpen(QFile& file, const FileName& name)
{
    Input input;
    if (!file.isSequential()) {
        if (file.size() > kMaxInputBytes)
            return {{}, cannotRead(name, u"larger than "_qs + QString::number(kMaxInputBytes >> 20) + u" MB")};
        input.bytes = file.readAll();
    } else {
        for (;;) {
            const QByteArray piece = file.read(kReadPiece);
            if (piece.isEmpty())
                break;
            if (input.bytes.size() + piece.size() > kMaxInputBytes)
                return {{}, cannotRead(name, u"larger than "_qs + QString::number(kMaxInputBytes >> 20) + u" MB")};
            input.bytes += piece;
        }
    }
    if (file.error() != QFileDevice::NoError)
        return {{}, cannotRead(name, file.errorString())};
    return input;
}

// Writes all of `bytes` to `descriptor` and closes it: an empty reason, or why it failed
// (the close is checked too: a write may fail only there).
QString writeAndClose(int descriptor, const QByteArray& bytes)
{
    platform::FileDescriptor file(descriptor);
    int error = platform::writeAll(file.get(), bytes);
    if (!error && !file.close())
        error = errno;
    return error ? errorText(error) : QString();
}

// A new file beside `target`, made as any new file would be (the umask applies).
int createBeside(const FileName& target, FileName& made)
{
    const qsizetype slash = target.lastIndexOf('/');
    const FileName folder = slash >= 0 ? target.left(slash + 1) : FileName();
    const FileName name = target.mid(slash + 1);
    for (int i = 0; i < kTemporaryNameTries; ++i) {
        made = folder + '.' + name + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        const int descriptor = ::open(made.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0 || errno != EEXIST)
            return descriptor;
    }
    return -1;
}

// Writes into a named pipe.
QString writeInPlace(const FileName& path, const QByteArray& bytes)
{
    const int descriptor = ::open(path.constData(), O_WRONLY | O_CLOEXEC);
    if (descriptor < 0)
        return cannotWrite(path, systemError());
    const QString reason = writeAndClose(descriptor, bytes);
    return reason.isEmpty() ? QString() : cannotWrite(path, reason);
}

// A new file, made under a name of its own and then given its name once it is whole, so
// that no reader ever sees half of it.
QString createFile(const FileName& path, const QByteArray& bytes)
{
    FileName temporary;
    const int descriptor = createBeside(path, temporary);
    if (descriptor < 0)
        return cannotWrite(path, systemError());
    QString reason = writeAndClose(descriptor, bytes);
    if (reason.isEmpty() && ::rename(temporary.constData(), path.constData()) != 0)
        reason = systemError();
    if (reason.isEmpty())
        return {};
    ::unlink(temporary.constData());
    return cannotWrite(path, reason);
}

} // namespace

QString shownName(const FileName& name)
{
    return isStandardStream(name) ? QStringLiteral("standard input") : QString::fromLocal8Bit(name);
}

Input readInput(const FileName& name)
{
    QFile file;
    if (isStandardStream(name)) {
        if (!file.open(stdin, QIODevice::ReadOnly))
            return {{}, cannotRead(name, file.errorString())};
        return readOpen(file, name);
    }
    const int descriptor = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return {{}, cannotRead(name, systemError())};
    struct stat status {};
    if (::fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode)) {
        ::close(descriptor);
        return {{}, cannotRead(name, QStringLiteral("it is a folder"))};
    }
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return {{}, cannotRead(name, file.errorString())};
    }
    return readOpen(file, name);
}

QString writeOutput(const FileName& path, const QByteArray& bytes)
{
    struct stat status {};
    if (::lstat(path.constData(), &status) != 0)
        return createFile(path, bytes);
    if (::stat(path.constData(), &status) == 0) {
        if (S_ISDIR(status.st_mode))
            return cannotWrite(path, QStringLiteral("it is a folder"));
        // A reader waits at the other end, as for a shell's redirection.
        if (S_ISFIFO(status.st_mode))
            return writeInPlace(path, bytes);
    }
    // A file that stands there is replaced as the document windows replace it, so that a
    // full disk or a folder that takes no new files never costs it; a link's target is
    // written, made where the link leads nowhere yet.
    const platform::WriteResult written = platform::writeFileSafely(path, bytes);
    if (written.ok())
        return {};
    return cannotWrite(path, written.oldContentKept ? written.error + u"; the file is as it was"_qs : written.error);
}

QString writeStandardOutput(const QByteArray& bytes)
{
    errno = 0;
    const auto size = std::size_t(bytes.size());
    if (std::fwrite(bytes.constData(), 1, size, stdout) == size && std::fflush(stdout) == 0)
        return {};
    return u"cannot write to standard output: "_qs + systemError();
}

QString makeFolder(const FileName& path)
{
    // Each folder from the top down, as mkdir -p makes them.
    for (qsizetype end = path.indexOf('/', 1); end >= 0; end = path.indexOf('/', end + 1))
        ::mkdir(path.left(end).constData(), 0777);
    struct stat status {};
    if (::mkdir(path.constData(), 0777) != 0 && errno != EEXIST)
        return u"cannot make the folder "_qs + shownName(path) + u": " + systemError();
    if (::stat(path.constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        return u"cannot make the folder "_qs + shownName(path) + u": a file has its name";
    return {};
}

FileName canonicalPath(const FileName& name)
{
    char* resolved = ::realpath(name.constData(), nullptr);
    if (!resolved)
        return {};
    FileName path(resolved);
    std::free(resolved);
    return path;
}

} // namespace quillstow::tool
