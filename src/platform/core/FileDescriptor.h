#pragma once

#include <QByteArray>

#include <cerrno>
#include <unistd.h>
#include <utility>

namespace quillstow::platform {

// Closes a file descriptor when it goes out of scope.
class FileDescriptor final {
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    // Closes it now, with the close's own result: a write may only fail here.
    bool close() { return ::close(std::exchange(m_fd, -1)) == 0; }

private:
    int m_fd;
};

// Writes all of `bytes`, through short writes and interruptions, at `offset` or, when it
// is negative, at the descriptor's position. 0, or the error that stopped it: "No space
// left on device" rather than a short count.
inline int writeAll(int fd, const QByteArray& bytes, off_t offset = -1)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const char* from = bytes.constData() + done;
        const auto size = size_t(bytes.size() - done);
        const ssize_t count = offset < 0 ? ::write(fd, from, size) : ::pwrite(fd, from, size, offset + off_t(done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return errno;
        if (count == 0)
            return EIO;
        done += count;
    }
    return 0;
}

} // namespace quillstow::platform
