#include "platform/RichTextBox.h"

#include "platform/DocumentFiles.h"
#include "platform/MessageBox.h"
#include "platform/core/BackgroundJob.h"
#include "platform/core/FileWrite.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>
#include <QProgressDialog>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>

namespace quillstow::platform {
namespace {

// Waits for `job` while the window goes on answering. Past `quiet` a modal dialog says
// what is going on, and offers Cancel when `cancellable`. False when the user cancelled;
// `loop` is the one the job's end wakes.
template <typename Result>
bool waitShowingProgress(BackgroundJob<Result>& job, QEventLoop& loop, QWidget* parent,
                         std::chrono::milliseconds quiet, const QString& label, bool cancellable)
{
    if (job.waitFor(quiet))
        return true;
    QProgressDialog progress(label, RichTextBox::tr("Cancel"), 0, 0, parent);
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
    if (!job.isDone())
        loop.exec();
    return !cancellable || !progress.wasCanceled();
}

// Wakes `loop` from a job's thread.
std::function<void()> wake(QEventLoop& loop)
{
    return [&loop] { QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection); };
}

} // namespace

FileResult RichTextBox::LoadFile(const QString& path)
{
    // Read into a document of its own, on a thread of its own, and put it in place whole:
    // building it inside the editor would lay it out again after every edit, several
    // times slower on big files. It also starts a fresh history, with nothing to undo
    // back into the old content. A cancelled read leaves the content as it was.
    QEventLoop loop; // outlives the job, which may wake it
    const QFont font = document()->defaultFont();
    QThread* const home = thread();
    BackgroundJob<OpenedDocument> job(
        [path, font](std::stop_token stop) { return readDocument(path, font, stop); },
        [home](OpenedDocument& opened) {
            if (opened.document)
                opened.document->moveToThread(home);
        },
        wake(loop));
    if (!waitShowingProgress(job, loop, window(), m_progressDelay,
                             tr("Opening \"%1\"...").arg(QFileInfo(path).fileName()), true))
        return {.cancelled = true};
    OpenedDocument opened = job.takeResult();
    if (!opened.document)
        return {.error = opened.error};

    m_loading = true;
    QTextDocument* loaded = opened.document.release();
    loaded->setParent(this);
    // Laid out once, when the editor's wrap settings and the page are all in place: the
    // editor's own first layout, on an endless page, may never end.
    loaded->setLayoutEnabled(false);
    chooseWrapFor(*loaded);
    const QPointer<QTextDocument> previous = document();
    keepAllOffered(); // what was copied from the old content stays on the clipboard
    setDocument(loaded);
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

FileResult RichTextBox::SaveFile(const QString& path, Unencodable unencodable)
{
    // Made and written on a thread of its own, behind a dialog that offers no Cancel: half
    // a file is worse than a wait. The dialog holds the window's input, so the document
    // stays as it is meanwhile, and the work is over before this returns.
    struct Saved {
        DocumentBytes made;
        WriteResult written;
    };
    QEventLoop loop;
    const QTextDocument* const text = document();
    BackgroundJob<Saved> job(
        [text, path, unencodable](std::stop_token) {
            Saved saved{documentBytes(*text, path, unencodable), {}};
            if (saved.made.unencodable.isEmpty())
                saved.written = writeFileSafely(path, saved.made.bytes);
            saved.made.bytes = {};
            return saved;
        },
        {}, wake(loop));
    waitShowingProgress(job, loop, window(), m_progressDelay,
                        tr("Saving \"%1\"...").arg(QFileInfo(path).fileName()), false);
    const Saved saved = job.takeResult();
    if (!saved.made.unencodable.isEmpty())
        return {.unencodable = saved.made.unencodable, .encodingName = saved.made.encodingName};
    if (!saved.written.ok())
        return {.error = saved.written.error, .oldContentKept = saved.written.oldContentKept};
    noteSaved(*document(), saved.made);
    return {};
}

} // namespace quillstow::platform
