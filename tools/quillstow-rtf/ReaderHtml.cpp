#include "ReaderHtml.h"

#include "rtf/Codec.h"
#include "rtf/ListNumbering.h"
#include "rtf/Notes.h"
#include "rtf/VisibleText.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <algorithm>
#include <utility>
#include <vector>

namespace quillstow::tool {
namespace {

// Each list paragraph leaves its list, keeping its place, with its marker as its first text.
void writeOutMarkers(QTextDocument& document)
{
    const QList<QTextFormat> formats = document.allFormats();
    if (std::none_of(formats.cbegin(), formats.cend(), [](const QTextFormat& format) { return format.isListFormat(); }))
        return; // most documents have no list: their paragraphs need no look
    std::vector<std::pair<QTextBlock, QString>> items;
    {
        const rtf::ListNumbering numbering(document);
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            if (block.textList())
                items.emplace_back(block, rtf::listMarker(block, numbering));
        }
    }
    QTextCursor cursor(&document);
    for (const auto& [block, marker] : items) {
        // Out of the list, at the margin the list gave it (in pixels, which browsers read).
        QTextBlockFormat format = block.blockFormat();
        format.setObjectIndex(-1);
        format.setLeftMargin(format.leftMargin() + block.textList()->format().indent() * document.indentWidth());
        cursor.setPosition(block.position());
        cursor.setBlockFormat(format);
        if (marker.isEmpty())
            continue;
        // Drawn in the paragraph mark's font and colour.
        QTextCharFormat markerFormat = block.charFormat();
        rtf::stripKept(markerFormat);
        cursor.insertText(marker + u' ', markerFormat);
    }
}

QString dataAddress(const QTextDocument& document, const QString& name)
{
    const QImage image = qvariant_cast<QImage>(document.resource(QTextDocument::ImageResource, QUrl(name)));
    if (image.isNull())
        return name;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return u"data:image/png;base64,"_qs + QString::fromLatin1(png.toBase64());
}

// Takes out the characters that only carry what the file keeps (Preserved.h), hidden text
// among it, and gives pictures, resources of the document, as data the page holds.
void settleObjects(QTextDocument& document)
{
    std::vector<int> anchors;
    std::vector<std::pair<QTextFragment, QTextImageFormat>> pictures;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // Both are object replacement characters, which most paragraphs have none of.
        if (!block.text().contains(QChar::ObjectReplacementCharacter))
            continue;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (format.isImageFormat()) {
                pictures.emplace_back(fragment, format.toImageFormat());
                continue;
            }
            if (format.objectType() != QTextFormat::NoObject)
                continue;
            const QString text = fragment.text();
            for (qsizetype i = text.indexOf(QChar::ObjectReplacementCharacter); i >= 0;
                 i = text.indexOf(QChar::ObjectReplacementCharacter, i + 1))
                anchors.push_back(fragment.position() + int(i));
        }
    }
    QTextCursor cursor(&document);
    QHash<QString, QString> addresses; // a picture shown many times is encoded once
    for (auto& [fragment, format] : pictures) {
        auto address = addresses.find(format.name());
        if (address == addresses.end())
            address = addresses.insert(format.name(), dataAddress(document, format.name()));
        format.setName(*address);
        cursor.setPosition(fragment.position());
        cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
        cursor.setCharFormat(format);
    }
    for (auto it = anchors.crbegin(); it != anchors.crend(); ++it) {
        cursor.setPosition(*it);
        cursor.deleteChar();
    }
}

void appendNotes(QTextDocument& document, const std::vector<rtf::Note>& notes)
{
    if (notes.empty())
        return;
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    QTextBlockFormat rule;
    rule.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength(QTextLength::PercentageLength, 33));
    cursor.insertBlock(rule, QTextCharFormat());
    for (const rtf::Note& note : notes) {
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        cursor.insertText(rtf::noteLine(note));
    }
}

} // namespace

QByteArray readerHtml(QTextDocument& document)
{
    document.setUndoRedoEnabled(false);
    // Taken first: a note is found by its anchor.
    const std::vector<rtf::Note> notes = rtf::notesOf(document);
    writeOutMarkers(document);
    settleObjects(document);
    appendNotes(document, notes);
    return document.toHtml().toUtf8();
}

} // namespace quillstow::tool
