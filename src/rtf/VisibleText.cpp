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

class VisibleTextWriter final {
public:
    explicit VisibleTextWriter(const QTextDocument& document) : m_numbering(document) {}

    // Appends the paragraphs and tables from `it` on to `lines`, a line each, or, inside
    // a cell, one piece of the cell's text each.
    void frame(QTextFrame::iterator it, QStringList& lines, bool inCell) const
    {
        for (bool first = true; !it.atEnd(); ++it, first = false) {
            if (first && opensWithTable(it))
                continue;
            if (QTextFrame* child = it.currentFrame()) {
                if (auto* table = qobject_cast<QTextTable*>(child))
                    this->table(*table, lines, inCell);
                else
                    frame(child->begin(), lines, inCell);
            } else if (const QTextBlock block = it.currentBlock(); block.isValid()) {
                paragraph(block, lines, inCell);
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

    void paragraph(const QTextBlock& block, QStringList& lines, bool inCell) const
    {
        QString text = shownText(block);
        text.remove(QChar::ObjectReplacementCharacter); // pictures: no text to show
        const QString marker = listMarker(block, m_numbering);
        if (!marker.isEmpty()) {
            const int level = std::clamp(block.textList()->format().indent(), 1, limits::kMaxListLevels);
            text = (inCell ? QString() : QString(level * kSpacesPerListLevel, u' ')) + marker + u' ' + text;
        }
        if (!inCell) {
            lines.append(text.replace(QChar::LineSeparator, u'\n'));
            return;
        }
        // A row stays on one line and its cells stay apart only by the tabs between them.
        text.replace(QChar::LineSeparator, u' ').replace(u'\t', u' ');
        if (!text.isEmpty())
            lines.append(text);
    }

    void table(QTextTable& table, QStringList& lines, bool inCell) const
    {
        QStringList rows;
        for (int row = 0; row < table.rows(); ++row) {
            QStringList cells;
            for (int column = 0; column < table.columns(); ++column) {
                const QTextTableCell cell = table.cellAt(row, column);
                QStringList pieces;
                if (cell.row() == row && cell.column() == column)
                    frame(cell.begin(), pieces, true);
                cells.append(pieces.join(u' '));
            }
            rows.append(cells.join(inCell ? u' ' : u'\t'));
        }
        if (!inCell) {
            lines.append(rows);
            return;
        }
        const QString text = rows.join(u' ').simplified();
        if (!text.isEmpty())
            lines.append(text);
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
    QStringList lines;
    VisibleTextWriter(document).frame(document.rootFrame()->begin(), lines, false);
    // Read from plain text, the last line's end opened an empty paragraph; it ends that line here.
    if (document.rootFrame()->frameFormat().hasProperty(preserved::kPlainEncoding) && lines.size() > 1 && lines.back().isEmpty())
        lines.removeLast();
    const std::vector<Note> notes = notesOf(document);
    if (!notes.empty()) {
        lines.append(QString());
        for (const Note& note : notes)
            lines.append(noteLine(note));
    }
    QString text = lines.join(u'\n');
    text += u'\n';
    return text;
}

} // namespace quillstow::rtf
