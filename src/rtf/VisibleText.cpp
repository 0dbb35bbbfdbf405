#include "rtf/VisibleText.h"

#include "rtf/Codec.h"
#include "rtf/Limits.h"
#include "rtf/ListNumbering.h"
#include "rtf/Notes.h"
#include "rtf/Preserved.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <algorithm>
#include <utility>
#include <vector>

namespace quillstow::rtf {
namespace {

// Other programs' text exports indent list paragraphs by this much per level.
constexpr int kSpacesPerListLevel = 4;

// Where the text goes: lines of the document, or the pieces of one cell's single line.
struct TextSink {
    QString text;
    bool inCell = false;

    void add(QStringView piece)
    {
        if (!inCell) {
            text += piece;
            text += u'\n';
        } else if (!piece.isEmpty()) {
            if (!text.isEmpty())
                text += u' ';
            text += piece;
        }
    }
};

class VisibleTextWriter final {
public:
    explicit VisibleTextWriter(const QTextDocument& document) : m_numbering(document) {}

    // The paragraphs and tables from `it` on.
    void frame(QTextFrame::iterator it, TextSink& sink) const
    {
        for (bool first = true; !it.atEnd(); ++it, first = false) {
            if (first && opensWithTable(it))
                continue;
            if (QTextFrame* child = it.currentFrame()) {
                if (auto* table = qobject_cast<QTextTable*>(child))
                    this->table(*table, sink);
                else
                    frame(child->begin(), sink);
            } else if (const QTextBlock block = it.currentBlock(); block.isValid()) {
                paragraph(block, sink);
            }
        }
    }

private:
    // Qt keeps an empty block before a table that opens a frame; it is no paragraph of the
    // file, and the other text exports show none.
    static bool opensWithTable(QTextFrame::iterator it)
    {
        const QTextBlock block = it.currentBlock();
        if (!block.isValid() || block.length() != 1)
            return false;
        ++it;
        return !it.atEnd() && qobject_cast<QTextTable*>(it.currentFrame());
    }

    void paragraph(const QTextBlock& block, TextSink& sink) const
    {
        QString text = block.text();
        if (text.contains(QChar::ObjectReplacementCharacter)) {
            text = shownText(block);
            text.remove(QChar::ObjectReplacementCharacter); // pictures: no text to show
        }
        if (block.textList()) {
            if (const QString marker = listMarker(block, m_numbering); !marker.isEmpty()) {
                const int level = std::clamp(block.textList()->format().indent(), 1, limits::kMaxListLevels);
                text.prepend(marker + u' ');
                if (!sink.inCell)
                    text.prepend(QString(level * kSpacesPerListLevel, u' '));
            }
        }
        if (!sink.inCell) {
            sink.add(text.replace(QChar::LineSeparator, u'\n'));
            return;
        }
        // A row stays on one line and its cells stay apart only by the tabs between them.
        sink.add(text.replace(QChar::LineSeparator, u' ').replace(u'\t', u' '));
    }

    void table(QTextTable& table, TextSink& sink) const
    {
        TextSink rows{{}, true};
        for (int row = 0; row < table.rows(); ++row) {
            QString line;
            for (int column = 0; column < table.columns(); ++column) {
                if (column > 0)
                    line += sink.inCell ? u' ' : u'\t';
                const QTextTableCell cell = table.cellAt(row, column);
                if (cell.row() != row || cell.column() != column)
                    continue; // covered by a merged cell
                TextSink pieces{{}, true};
                frame(cell.begin(), pieces);
                line += pieces.text;
            }
            if (sink.inCell)
                rows.add(line.simplified());
            else
                sink.add(line);
        }
        if (sink.inCell)
            sink.add(rows.text);
    }

    const ListNumbering m_numbering;
};

} // namespace

QString listMarker(const QTextBlock& block, const ListNumbering& numbering)
{
    const QTextList* list = block.textList();
    if (!list)
        return {};
    const QTextListFormat format = list->format();
    if (isNumberedByUs(format))
        return numbering.markerText(block);
    if (const QChar bullet = bulletCharacter(format.style()); !bullet.isNull())
        return QString(bullet);
    return list->itemText(block);
}

QString noteLine(const Note& note)
{
    return note.mark.isEmpty() ? note.text : note.mark + u"  " + note.text;
}

QString visibleText(const QTextDocument& document)
{
    TextSink sink;
    sink.text.reserve(document.characterCount() + document.blockCount());
    VisibleTextWriter(document).frame(document.rootFrame()->begin(), sink);
    QString& text = sink.text;
    // Read from plain text, the last line's end opened an empty paragraph; it ends that line here.
    if (document.rootFrame()->frameFormat().hasProperty(preserved::kPlainEncoding) && text.endsWith(u"\n\n"))
        text.chop(1);
    const std::vector<Note> notes = notesOf(document);
    if (!notes.empty()) {
        text += u'\n';
        for (const Note& note : notes)
            text += noteLine(note) + u'\n';
    }
    return text;
}

namespace {

// Each list paragraph leaves its list, keeping its place, with its marker as its first text.
void writeOutMarkers(QTextDocument& document)
{
    const QList<QTextFormat> formats = document.allFormats();
    if (std::none_of(formats.cbegin(), formats.cend(), [](const QTextFormat& format) { return format.isListFormat(); }))
        return; // most documents have no list: their paragraphs need no look
    std::vector<std::pair<QTextBlock, QString>> items;
    {
        const ListNumbering numbering(document);
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            if (block.textList())
                items.emplace_back(block, listMarker(block, numbering));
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
        stripKept(markerFormat);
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
    // Selected, not deleted as a key press would: that looks for the next place a cursor
    // may stand, which takes the whole paragraph apart, each time.
    for (auto it = anchors.crbegin(); it != anchors.crend(); ++it) {
        cursor.setPosition(*it);
        cursor.setPosition(*it + 1, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
}

void appendNotes(QTextDocument& document, const std::vector<Note>& notes)
{
    if (notes.empty())
        return;
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    QTextBlockFormat rule;
    rule.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength(QTextLength::PercentageLength, 33));
    cursor.insertBlock(rule, QTextCharFormat());
    for (const Note& note : notes) {
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        cursor.insertText(noteLine(note));
    }
}

} // namespace

QByteArray visibleHtml(QTextDocument& document)
{
    document.setUndoRedoEnabled(false);
    // Taken first: a note is found by its anchor.
    const std::vector<Note> notes = notesOf(document);
    // One edit for all: the document's layout then follows once, not after every change
    // (a paragraph of many notes would be laid out again for each anchor taken out).
    QTextCursor edit(&document);
    edit.beginEditBlock();
    writeOutMarkers(document);
    settleObjects(document);
    appendNotes(document, notes);
    edit.endEditBlock();
    return document.toHtml().toUtf8();
}

} // namespace quillstow::rtf
