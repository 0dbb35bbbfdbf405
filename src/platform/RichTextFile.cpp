#include "platform/RichTextBox.h"

#include "rtf/Codec.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>

namespace quillstow::platform {
namespace {

// A device or pipe cannot be replaced by renaming a finished file over it, and must not
// be: such a target is written in place.
FileResult writeInPlace(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {file.errorString()};
    if (file.write(bytes) != bytes.size() || !file.flush())
        return {file.errorString()};
    return {};
}

FileResult writeReplacing(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {file.errorString()};
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return {reason};
    }
    if (!file.commit())
        return {file.errorString()};
    return {};
}

} // namespace

FileResult RichTextBox::LoadFile(const QString& path)
{
    QFile file(path);
    if (QFileInfo(path).isDir())
        return {tr("It is a folder, not a file.")};
    if (!file.open(QIODevice::ReadOnly))
        return {file.errorString()};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {file.errorString()};

    // Read into a document of its own and put it in place whole: building it inside the
    // editor would lay it out again after every edit, several times slower on big files.
    // It also starts a fresh history, with nothing to undo back into the old content.
    m_loading = true;
    auto* loaded = new QTextDocument(this);
    loaded->setDefaultFont(document()->defaultFont());
    loaded->setUndoRedoEnabled(false);
    rtf::read(bytes, *loaded);
    loaded->setUndoRedoEnabled(true);
    loaded->setModified(false);
    const QPointer<QTextDocument> previous = document();
    setDocument(loaded);
    if (previous && previous->parent() == this)
        delete previous;
    applyWrapWidth();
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
    const QByteArray bytes = rtf::write(*document());
    const QFileInfo target(path);
    const bool special = target.exists() && !target.isFile() && !target.isDir();
    FileResult result = special ? writeInPlace(path, bytes) : writeReplacing(path, bytes);
    if (result.ok())
        document()->setModified(false);
    return result;
}

} // namespace quillstow::platform
