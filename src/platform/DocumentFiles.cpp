#include "platform/DocumentFiles.h"

#include "platform/core/FileKind.h"
#include "platform/core/FileRead.h"
#include "platform/core/PlainText.h"
#include "rtf/Codec.h"
#include "rtf/Preserved.h"

#include <QFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextFrame>

namespace quillstow::platform {
namespace {

using rtf::preserved::kPlainEncoding;
using rtf::preserved::kPlainLineEnd;

bool isText(const QTextDocument& document)
{
    return document.rootFrame()->frameFormat().hasProperty(kPlainEncoding);
}

// Text goes in a piece of about this many characters at a time, each ended at a line end,
// so that a stop is seen between them.
constexpr qsizetype kTextPiece = 1 << 20;

// The text's lines as blocks; the root frame keeps the encoding and the common line end,
// a block that ends otherwise keeps its own. False when stopped.
bool buildText(QTextDocument& document, const PlainText& text, const std::stop_token& stop)
{
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    for (qsizetype from = 0; from < text.text.size();) {
        if (stop.stop_requested())
            return false;
        const qsizetype lineEnd = text.text.indexOf(u'\n', from + kTextPiece);
        const qsizetype to = lineEnd < 0 ? text.text.size() : lineEnd + 1;
        cursor.insertText(QStringView(text.text).sliced(from, to - from).toString());
        from = to;
    }
    for (const auto& [line, end] : text.otherLineEnds) {
        QTextBlockFormat own;
        own.setProperty(kPlainLineEnd, end);
        QTextCursor(document.findBlockByNumber(int(line))).mergeBlockFormat(own);
    }
    QTextFrameFormat root = document.rootFrame()->frameFormat();
    root.setProperty(kPlainEncoding, text.encoding.key());
    root.setProperty(kPlainLineEnd, text.lineEnd);
    document.rootFrame()->setFrameFormat(root);
    cursor.endEditBlock();
    return true;
}

// A line's characters. Pictures pasted in have no text, nor has what pasted rich text
// keeps out of sight on its anchors; any other U+FFFC is a character of the file's own.
QString lineText(const QTextBlock& block)
{
    QString line;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QTextCharFormat format = fragment.charFormat();
        if (format.objectType() != QTextFormat::NoObject)
            continue;
        if (format.hasProperty(rtf::preserved::kVerbatim) || format.hasProperty(rtf::preserved::kHiddenText))
            line += fragment.text().remove(QChar::ObjectReplacementCharacter);
        else
            line += fragment.text();
    }
    return line;
}

// The document's text with each line's end: the one it was read with, the common one
// for lines the user added. A line break typed within a paragraph ends a line too.
QString textWithLineEnds(const QTextDocument& document)
{
    const QByteArray common = document.rootFrame()->frameFormat().property(kPlainLineEnd).toByteArray();
    const QString commonEnd = common.isEmpty() ? u"\n"_qs : QString::fromUtf8(common);
    QString text;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QVariant own = block.blockFormat().property(kPlainLineEnd);
        const QString end = own.isValid() ? QString::fromUtf8(own.toByteArray()) : commonEnd;
        QString line = lineText(block);
        line.replace(QChar::LineSeparator, end);
        text += line;
        if (block.next().isValid())
            text += end;
    }
    return text;
}

} // namespace

OpenedDocument readDocument(const QString& path, const QFont& defaultFont, std::stop_token stop)
{
    FileBytes file = readRegularFile(path);
    if (!file.error.isEmpty())
        return {nullptr, file.error};
    const bool rich = rtf::looksLikeRtf(file.bytes);
    std::optional<PlainText> text;
    if (!rich) {
        if (const QString reason = notTextReason(path, file.bytes); !reason.isEmpty())
            return {nullptr, reason};
        text = decodePlainText(file.bytes);
        if (!text)
            return {nullptr, undecodableReason(path, file.bytes)};
    }
    if (stop.stop_requested())
        return {};

    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(defaultFont);
    document->setUndoRedoEnabled(false);
    if (rich) {
        if (rtf::read(file.bytes, *document, {stop, rtf::Fonts::Installed}) == rtf::ReadStatus::Stopped)
            return {};
    } else if (!buildText(*document, *text, stop)) {
        return {};
    }
    file.bytes = {};
    if (stop.stop_requested())
        return {};
    document->setUndoRedoEnabled(true);
    document->setModified(false);
    return {std::move(document), {}};
}

DocumentBytes documentBytes(const QTextDocument& document, const QString& path, Unencodable unencodable)
{
    if (!isText(document) || path.endsWith(u".rtf"_qs, Qt::CaseInsensitive))
        return {rtf::write(document, {rtf::Fonts::Installed}), {}, {}, {}};
    const QString text = textWithLineEnds(document);
    const TextEncoding encoding =
        TextEncoding::fromKey(document.rootFrame()->frameFormat().property(kPlainEncoding).toByteArray());
    EncodedText encoded = encodePlainText(text, encoding);
    if (encoded.unencodable.isEmpty())
        return {encoded.bytes, {}, {}, encoding.key()};
    if (unencodable == Unencodable::Refuse)
        return {{}, encoded.unencodable, encoding.displayName(), {}};
    const TextEncoding utf8{"UTF-8", true};
    return {encodePlainText(text, utf8).bytes, {}, {}, utf8.key()};
}

void noteSaved(QTextDocument& document, const DocumentBytes& saved)
{
    if (isText(document)) {
        QTextFrameFormat root = document.rootFrame()->frameFormat();
        if (saved.textEncoding.isEmpty()) {
            root.clearProperty(kPlainEncoding);
            root.clearProperty(kPlainLineEnd);
        } else {
            root.setProperty(kPlainEncoding, saved.textEncoding);
        }
        document.rootFrame()->setFrameFormat(root);
    }
    document.setModified(false);
}

} // namespace quillstow::platform
