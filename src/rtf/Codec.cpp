#include "rtf/Codec.h"

#include "rtf/DocumentSnapshot.h"
#include "rtf/FormatKey.h"
#include "rtf/PageSetup.h"
#include "rtf/Preserved.h"
#include "rtf/Reader.h"

#include <QStringDecoder>
#include <QTextFrame>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace quillstow::rtf {
namespace {

// Text that is not RTF: UTF-8 when it is valid, else the system's 8-bit code page (1252
// where the system's own encoding cannot read it either, as with UTF-8 or ASCII locales).
// `encoding` names what was used, for writing it back.
QString plainText(const QByteArray& bytes, QByteArray* encoding = nullptr)
{
    QByteArrayView view(bytes);
    QByteArray used = "UTF-8";
    if (view.startsWith("\xEF\xBB\xBF")) {
        view = view.sliced(3);
        used = "UTF-8-BOM";
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(view);
    if (utf8.hasError()) {
        QStringDecoder system(QStringDecoder::System, QStringDecoder::Flag::Stateless);
        text = system(view);
        used = "System";
        if (system.hasError()) {
            QStringDecoder windows("windows-1252", QStringDecoder::Flag::Stateless);
            text = windows(view);
            used = "windows-1252";
        }
    }
    if (encoding)
        *encoding = used;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

QByteArray lineEndOf(const QByteArray& bytes)
{
    const qsizetype cr = bytes.indexOf('\r');
    if (cr < 0)
        return "\n";
    const qsizetype lf = bytes.indexOf('\n');
    if (lf == cr + 1)
        return "\r\n";
    return lf >= 0 && lf < cr ? "\n" : "\r";
}

} // namespace

namespace {

// Some writers put a UTF-8 byte-order mark before the RTF.
QByteArrayView withoutByteOrderMark(const QByteArray& bytes)
{
    QByteArrayView view(bytes);
    return view.startsWith("\xEF\xBB\xBF") ? view.sliced(3) : view;
}

// Nothing in the document, and nothing kept of a file it was read from.
bool isFresh(const QTextDocument& document)
{
    const QTextFrameFormat root = document.rootFrame()->frameFormat();
    for (const int property : {preserved::kDocumentGroups, preserved::kFontTable, preserved::kColorTable,
                               preserved::kListTable, preserved::kPlainEncoding}) {
        if (root.hasProperty(property))
            return false;
    }
    return document.characterCount() <= 1 && document.rootFrame()->childFrames().isEmpty();
}

} // namespace

bool looksLikeRtf(const QByteArray& bytes)
{
    return withoutByteOrderMark(bytes).trimmed().startsWith("{\\rtf");
}

ReadStatus read(const QByteArray& bytes, QTextDocument& document, const ReadOptions& options)
{
    if (options.stop.stop_requested())
        return ReadStatus::Stopped;
    // Only a read that can be stopped pays for a copy of what it replaces.
    const std::unique_ptr<DocumentSnapshot> before =
        options.stop.stop_possible() ? std::make_unique<DocumentSnapshot>(document) : nullptr;
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    document.clear();
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    QString title;
    PageSetup page;
    if (looksLikeRtf(bytes)) {
        Reader reader(withoutByteOrderMark(bytes), cursor, true, options);
        reader.read();
        title = reader.title();
        page = reader.pageSetup();
    } else {
        QByteArray encoding;
        const QString text = plainText(bytes, &encoding);
        if (!options.stop.stop_requested())
            cursor.insertText(text);
        QTextFrameFormat root = document.rootFrame()->frameFormat();
        root.setProperty(preserved::kPlainEncoding, encoding);
        root.setProperty(preserved::kPlainLineEnd, lineEndOf(bytes));
        document.rootFrame()->setFrameFormat(root);
    }
    cursor.endEditBlock();
    if (options.stop.stop_requested()) {
        // Whatever was read already is worth nothing: the stop holds even when it came last.
        before->restore(document);
        document.setUndoRedoEnabled(undo);
        return ReadStatus::Stopped;
    }
    document.setMetaInformation(QTextDocument::DocumentTitle, title);
    setPageSetup(document, page);
    document.setUndoRedoEnabled(undo);
    return ReadStatus::Read;
}

void insert(const QByteArray& bytes, QTextCursor& cursor, const ReadOptions& options)
{
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    if (looksLikeRtf(bytes)) {
        // Into a new, empty document the paste comes as a file is opened: with its styles,
        // lists, fonts, colours and page, which the document has none of its own to keep.
        const bool fresh = isFresh(*cursor.document());
        Reader reader(withoutByteOrderMark(bytes), cursor, fresh, options);
        reader.read();
        if (fresh)
            setPageSetup(*cursor.document(), reader.pageSetup());
    } else {
        cursor.insertText(plainText(bytes));
    }
    cursor.endEditBlock();
}

bool stripKept(QTextCharFormat& format)
{
    bool stripped = false;
    for (const int property : {preserved::kVerbatim, preserved::kShownOnly, preserved::kHiddenText,
                               preserved::kNoteMark}) {
        if (format.hasProperty(property)) {
            // A note's text shows as tool tip on its mark and anchor, not on what follows.
            if (property != preserved::kHiddenText)
                format.clearProperty(QTextFormat::TextToolTip);
            format.clearProperty(property);
            stripped = true;
        }
    }
    if (stripped)
        keyContents(format); // the kept bytes are no longer there to tell it apart
    return stripped;
}

QString shownText(const QTextBlock& block)
{
    QString text;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QString part = fragment.text();
        if (fragment.charFormat().objectType() == QTextFormat::NoObject && part.contains(QChar::ObjectReplacementCharacter))
            text += QString(part).remove(QChar::ObjectReplacementCharacter);
        else
            text += part;
    }
    return text;
}

QString shownText(const QTextDocument& document)
{
    // toPlainText's positions are the document's, and the blocks come in their order.
    const QString text = document.toPlainText();
    QList<int> anchors;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().objectType() != QTextFormat::NoObject)
                continue;
            const QString part = fragment.text();
            for (qsizetype i = 0; i < part.size(); ++i) {
                if (part[i] == QChar::ObjectReplacementCharacter)
                    anchors.append(fragment.position() + int(i));
            }
        }
    }
    // Copied around the anchors in one pass: taking them out one by one moves the rest of
    // the text for each, and a long document holds thousands.
    QString shown;
    shown.reserve(text.size());
    qsizetype from = 0;
    for (const int at : anchors) {
        if (at < text.size() && text[at] == QChar::ObjectReplacementCharacter) {
            shown += QStringView(text).sliced(from, at - from);
            from = at + 1;
        }
    }
    shown += QStringView(text).sliced(from);
    return shown;
}

} // namespace quillstow::rtf
