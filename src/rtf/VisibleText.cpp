#include "rtf/VisibleText.h"

#include "rtf/Codec.h"
#include "rtf/Limits.h"
#include "rtf/ListNumbering.h"
#include "rtf/Notes.h"
#include "rtf/Preserved.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <algorithm>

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
    switch (format.style()) {
    case QTextListFormat::ListDisc: return QStringLiteral("\u2022");
    case QTextListFormat::ListCircle: return QStringLiteral("\u25E6");
    case QTextListFormat::ListSquare: return QStringLiteral("\u25AA");
    default: return list->itemText(block);
    }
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

} // namespace quillstow::rtf
