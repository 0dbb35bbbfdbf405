#include "platform/RichTextFile.h"

#include "platform/MessageBox.h"
#include "platform/RichTextBox.h"
#include "rtf/Codec.h"
#include "rtf/Preserved.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMutex>
#include <QPointer>
#include <QProgressDialog>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace quillstow::platform {
namespace {

QString trFile(const char* text)
{
    return QCoreApplication::translate("quillstow::platform::RichTextBox", text);
}

// Why a file of this type is no document; empty for a regular file.
QString notAFile(mode_t mode)
{
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return trFile("It is a folder, not a file.");
    if (S_ISFIFO(mode))
        return trFile("It is a named pipe, not a file.");
    if (S_ISSOCK(mode))
        return trFile("It is a socket, not a file.");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return trFile("It is a device, not a file.");
    return trFile("It is not a regular file.");
}

QString tooLarge(qint64 size)
{
    const QLocale locale;
    return trFile("It is %1, larger than the %2 a document may have.")
        .arg(locale.formattedDataSize(size), locale.formattedDataSize(kMaxDocumentFileBytes));
}

// Closes a descriptor when it goes out of scope.
class Descriptor final {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

// Writes every byte and flushes them. A short write sets no error of its own, so the
// rest is written again until the system refuses and says why ("No space left on device");
// otherwise the file's reason would be "Unknown error".
bool writeAll(QFileDevice& file, const QByteArray& bytes)
{
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 chunk = file.write(bytes.constData() + written, bytes.size() - written);
        if (chunk <= 0)
            return false;
        written += chunk;
    }
    return file.flush();
}

// A device is written in place, never replaced by a regular file. Opened without waiting,
// so a device that takes nothing fails instead of hanging.
QString writeInPlace(const QString& path, const QByteArray& bytes)
{
    Descriptor fd(::open(QFile::encodeName(path).constData(),
                         O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0)
        return qt_error_string(errno);
    QFile file;
    if (!file.open(fd.release(), QIODevice::WriteOnly, QFileDevice::AutoCloseHandle))
        return file.errorString();
    if (!writeAll(file, bytes))
        return file.errorString();
    return {};
}

QString writeReplacing(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    // A folder that takes no new file may still hold a file the user may write: then it
    // is rewritten in place, without the safety of a finished copy beside it.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // Flushed before commit(), which would forget why the last bytes did not fit.
    if (!writeAll(file, bytes)) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    if (!file.commit())
        return file.errorString();
    return {};
}

// Runs `work` on a thread of its own while the window goes on answering. Past a moment a
// modal dialog says what is going on, and offers Cancel when `cancellable`. False when the
// user cancelled: the work then runs to its end unseen, and must own all it touches.
bool runInBackground(QWidget* parent, std::chrono::milliseconds quiet, const QString& label,
                     bool cancellable, std::function<void()> work)
{
    QThread* worker = QThread::create(std::move(work));
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    QPointer<QThread> running = worker;
    QEventLoop loop;
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    if (worker->wait(QDeadlineTimer(quiet.count())))
        return true;

    QProgressDialog progress(label, trFile("Cancel"), 0, 0, parent);
    progress.setWindowTitle(kApplicationTitle);
    progress.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    if (cancellable) {
        QObject::connect(&progress, &QProgressDialog::canceled, &loop, &QEventLoop::quit);
    } else {
        // Escape or the close button would otherwise hide it while the work goes on.
        progress.setCancelButton(nullptr);
        QObject::connect(&progress, &QProgressDialog::canceled, &progress, &QWidget::show);
    }
    progress.show();
    if (running && !running->isFinished())
        loop.exec();
    return !cancellable || !progress.wasCanceled();
}

} // namespace

FileBytes readDocumentFile(const QString& path)
{
    // Without waiting: opening a pipe would otherwise block until someone writes to it.
    Descriptor fd(::open(QFile::encodeName(path).constData(),
                         O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0)
        return {{}, qt_error_string(errno)};
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0)
        return {{}, qt_error_string(errno)};
    if (const QString reason = notAFile(status.st_mode); !reason.isEmpty())
        return {{}, reason};
    if (status.st_size > kMaxDocumentFileBytes)
        return {{}, tooLarge(status.st_size)};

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
        if (bytes.size() + count > kMaxDocumentFileBytes)
            return {{}, tooLarge(bytes.size() + count)};
        bytes.append(buffer, count);
    }
    return {bytes, {}};
}

QString writeDocumentFile(const QString& path, const QByteArray& bytes)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) == 0 && !S_ISREG(status.st_mode)) {
        if (S_ISCHR(status.st_mode))
            return writeInPlace(path, bytes);
        return notAFile(status.st_mode);
    }
    return writeReplacing(path, bytes);
}

FileResult RichTextBox::LoadFile(const QString& path)
{
    // Read into a document of its own, on a thread of its own, and put it in place whole:
    // building it inside the editor would lay it out again after every edit, several
    // times slower on big files. It also starts a fresh history, with nothing to undo
    // back into the old content. A cancelled read leaves the content as it was.
    struct Load {
        QMutex mutex;
        bool abandoned = false;
        std::unique_ptr<QTextDocument> document;
        QString error;
    };
    const auto load = std::make_shared<Load>();
    const QFont font = document()->defaultFont();
    QThread* const home = thread();
    const bool done = runInBackground(
        window(), m_progressDelay, tr("Opening \"%1\"...").arg(QFileInfo(path).fileName()), true,
        [load, path, font, home] {
            FileBytes file = readDocumentFile(path);
            std::unique_ptr<QTextDocument> loaded;
            if (file.error.isEmpty()) {
                loaded = std::make_unique<QTextDocument>();
                loaded->setDefaultFont(font);
                loaded->setUndoRedoEnabled(false);
                rtf::read(file.bytes, *loaded);
                file.bytes = {};
                loaded->setUndoRedoEnabled(true);
                loaded->setModified(false);
            }
            const QMutexLocker lock(&load->mutex);
            if (load->abandoned)
                return;
            if (loaded)
                loaded->moveToThread(home);
            load->document = std::move(loaded);
            load->error = file.error;
        });
    std::unique_ptr<QTextDocument> loaded;
    {
        const QMutexLocker lock(&load->mutex);
        if (!done) {
            load->abandoned = true;
            load->document.reset();
            return {{}, true};
        }
        if (!load->error.isEmpty())
            return {load->error};
        loaded = std::move(load->document);
    }

    m_loading = true;
    loaded->setParent(this);
    // Laid out once, when the editor's wrap settings and the page are all in place: the
    // editor's own first layout, on an endless page, may never end.
    loaded->setLayoutEnabled(false);
    chooseWrapFor(*loaded);
    const QPointer<QTextDocument> previous = document();
    keepAllOffered(); // what was copied from the old content stays on the clipboard
    setDocument(loaded.release());
    if (previous && previous->parent() == this)
        delete previous;
    applyWrapWidth();
    document()->setLayoutEnabled(true);
    QTextCursor start(document());
    setTextCursor(start);
    m_loading = false;
    m_lastAnchor = 0;
    m_lastPosition = 0;
    Q_EMIT SelChange();
    return {};
}

FileResult RichTextBox::SaveFile(const QString& path)
{
    // A plain text file stays plain text, in its encoding, unless it is saved under a
    // Rich Text Format name; from then on it is a Rich Text Format document.
    const bool plain = rtf::isPlainText(*document()) && !path.endsWith(u".rtf"_qs, Qt::CaseInsensitive);
    // Made and written on a thread of its own, behind a dialog that offers no Cancel: half
    // a file is worse than a wait. The dialog holds the window's input, so the document
    // stays as it is meanwhile, and the work is over before this returns.
    QString error;
    const QTextDocument* const text = document();
    runInBackground(window(), m_progressDelay, tr("Saving \"%1\"...").arg(QFileInfo(path).fileName()), false,
                    [&error, text, path, plain] {
                        error = writeDocumentFile(path, plain ? rtf::writePlainText(*text) : rtf::write(*text));
                    });
    FileResult result{error};
    if (result.ok()) {
        if (!plain && rtf::isPlainText(*document())) {
            QTextFrameFormat root = document()->rootFrame()->frameFormat();
            root.clearProperty(rtf::preserved::kPlainEncoding);
            root.clearProperty(rtf::preserved::kPlainLineEnd);
            document()->rootFrame()->setFrameFormat(root);
        }
        document()->setModified(false);
    }
    return result;
}

} // namespace quillstow::platform
