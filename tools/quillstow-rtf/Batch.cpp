/*
 * Takes the inputs in order, loads each into a fresh document, renders it for the chosen command
 * and sends the bytes to a folder, a named file or standard output. run() first makes the folder
 * and collects the input paths, because outputPathFor() checks against that set; runOne() then
 * carries one file from reading to writing. Failures pass through fail(), which prints the message
 * and sets a status that nothing resets. Only a failed write to standard output ends the loop
 * early.
 */
#include "Batch.h"

#include "Files.h"

#include "platform/core/FileKind.h"
#include "platform/core/PlainText.h"

#include "rtf/Codec.h"
#include "rtf/Preserved.h"
#include "rtf/VisibleText.h"
#include "rtf/WriterDump.h"

#include <QTextCursor>
#include <QTextFrame>

#include <cstdio>

namespace quillstow::tool {
namespace {

QByteArray render(Command command, QTextDocument& document)
{
    switch (command) {
    case Command::Text: return rtf::visibleText(document).toUtf8();
    case Command::Html: return rtf::visibleHtml(document);
    case Command::Dump: return rtf::dump(document);
    case Command::Convert: break;
    }
    // Convert leaves the switch by break and is written here, so the switch needs no default.
    return rtf::write(document, {rtf::Fonts::Installed}); // the tool is a GUI application, as the window is
}

QByteArray extensionOf(Command command)
{
    switch (command) {
    case Command::Text: return ".txt";
    case Command::Html: return ".html";
    case Command::Dump: return ".json";
    case Command::Convert: break;
    }
    return ".rtf";
}

void printMessage(const QString& message)
{
    std::fprintf(stderr, "quillstow-rtf: %s\n", qUtf8Printable(message));
}

// Reads `bytes` into `document` as a document window opens a file: RTF as rich text, text
// in its own encoding; a picture, an archive or other data is refused, saying what it is.
// Empty, or why the bytes are no document.
QString readDocument(const FileName& input, const QByteArray& bytes, QTextDocument& document)
{
    // RTF is tested for first: it is itself made of text characters and would otherwise be taken
    // in as plain text, control words and all.
    if (rtf::looksLikeRtf(bytes)) {
        rtf::read(bytes, document, {{}, rtf::Fonts::Installed});
        return {};
    }
    const QString name = shownName(input);
    if (const QString reason = platform::notTextReason(name, bytes); !reason.isEmpty())
        return reason;
    const std::optional<platform::PlainText> text = platform::decodePlainText(bytes);
    if (!text)
        return platform::undecodableReason(name, bytes);
    printMessage(u"note: "_qs + name + u" is not RTF; read as plain text");
    QTextCursor(&document).insertText(text->text);
    // Marked as read from text, as the windows mark it: its last line end opens no line.
    QTextFrameFormat root = document.rootFrame()->frameFormat();
    root.setProperty(rtf::preserved::kPlainEncoding, text->encoding.key());
    document.rootFrame()->setFrameFormat(root);
    return {};
}

} // namespace

// Headers are for several results sharing standard output: "text a.rtf b.rtf" has them, one input
// or a folder does not. The invocation is held by reference and must outlive the batch.
Batch::Batch(const Invocation& call)
    : m_call(call), m_headers(call.toFolder.isEmpty() && call.output.isEmpty() && call.inputs.size() > 1)
{
}

ExitStatus Batch::run()
{
    if (!m_call.toFolder.isEmpty()) {
        if (const QString error = makeFolder(m_call.toFolder); !error.isEmpty()) {
            fail(error);
            return m_status;
        }
        // Every input is recorded before the first output is written, so that an early file cannot
        // overwrite one still waiting to be read.
        for (const FileName& input : m_call.inputs) {
            if (const FileName canonical = canonicalPath(input); !canonical.isEmpty())
                m_inputs.insert(canonical);
        }
    }
    for (const FileName& input : m_call.inputs) {
        if (!runOne(input))
            break;
    }
    return m_status;
}

bool Batch::runOne(const FileName& input)
{
    const Input read = readInput(input);
    if (!read.error.isEmpty()) {
        fail(read.error);
        return true;
    }
    // Each file starts from an empty document, so neither text nor the plain encoding mark carries
    // over from the one before.
    m_document = std::make_unique<QTextDocument>(); // lets the one before go
    if (const QString reason = readDocument(input, read.bytes, *m_document); !reason.isEmpty()) {
        fail(u"cannot read "_qs + shownName(input) + u": " + reason);
        return true;
    }
    const QByteArray bytes = render(*m_call.command, *m_document);

    QString error;
    if (!m_call.toFolder.isEmpty()) {
        const FileName path = outputPathFor(input, error);
        if (!path.isEmpty())
            error = writeOutput(path, bytes);
    } else if (!m_call.output.isEmpty() && !isStandardStream(m_call.output)) {
        error = writeOutput(m_call.output, bytes);
    } else {
        // Reached only once the file has been read and rendered, so a file that failed leaves no
        // header. The blank line before a header is left out for the first result shown.
        if (m_headers) {
            const QByteArray name = isStandardStream(input) ? QByteArray("standard input") : input;
            error = writeStandardOutput((m_first ? "==> " : "\n==> ") + name + " <==\n");
        }
        m_first = false;
        if (error.isEmpty())
            error = writeStandardOutput(bytes);
        if (!error.isEmpty()) {
            // Every later file would go to the same stream, so this is the one failure that stops
            // the batch.
            fail(error);
            return false;
        }
    }
    if (!error.isEmpty())
        fail(error);
    return true;
}

FileName Batch::outputPathFor(const FileName& input, QString& error)
{
    // Without a slash lastIndexOf() gives -1, and mid(0) keeps the whole name.
    FileName name = input.mid(input.lastIndexOf('/') + 1);
    // Only the last extension goes: for the text command "a.b.rtf" becomes "a.b.txt", and ".rtf"
    // becomes ".rtf.txt".
    if (const qsizetype dot = name.lastIndexOf('.'); dot > 0) // ".rtf" is a name, not an extension
        name.truncate(dot);
    const FileName folder = m_call.toFolder.endsWith('/') ? m_call.toFolder : m_call.toFolder + '/';
    const FileName path = folder + name + extensionOf(*m_call.command);
    const auto refused = [&error, &path](const char* reason) {
        error = u"cannot write "_qs + shownName(path) + u": " + QLatin1StringView(reason);
        return FileName();
    };
    // Canonical paths are compared, so another spelling of an input is recognised too. Converting
    // "a.rtf" into its own folder is refused here.
    if (const FileName canonical = canonicalPath(path); !canonical.isEmpty() && m_inputs.contains(canonical))
        return refused("it is one of the files given to read");
    // Folders of the inputs are dropped from the name, so "x/a.rtf" and "y/a.rtf" both lead to
    // "a.txt"; the second is refused.
    if (m_written.contains(path))
        return refused("another file given was written there already");
    m_written.insert(path);
    return path;
}

void Batch::fail(const QString& message)
{
    printMessage(message);
    m_status = kFailure;
}

} // namespace quillstow::tool
