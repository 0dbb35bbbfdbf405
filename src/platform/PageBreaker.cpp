#include "platform/PageBreaker.h"

#include "rtf/FormatProperties.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>
#include <optional>

namespace quillstow::platform {
namespace {

// What a page holds whole or not at all: a line of text, or a table row with the rows
// that cells merged down from it reach.
struct Unit {
    qreal top = 0;
    qreal bottom = 0;
    int from = 0; // the document positions it holds
    int to = 0;
    bool breakBefore = false;
    // For a line of a paragraph: which line it is, of how many, and whether the paragraph
    // keeps its first and last lines off a page of their own (\widctlpar).
    int line = 0;
    int lines = 1;
    bool widows = false;
};

constexpr qreal kLeastRoom = kLeastPageText;

class Units {
public:
    explicit Units(const QTextDocument& document) : m_layout(*document.documentLayout()) {}

    void addFrame(QTextFrame& frame)
    {
        for (auto it = frame.begin(); !it.atEnd(); ++it) {
            if (QTextFrame* child = it.currentFrame()) {
                if (auto* table = qobject_cast<QTextTable*>(child))
                    addTable(*table);
                else
                    add(m_layout.frameBoundingRect(child), child->firstPosition(), child->lastPosition(),
                        child->frameFormat().pageBreakPolicy());
            } else {
                addBlock(it.currentBlock());
            }
        }
    }

    std::vector<Unit> take() { return std::move(m_units); }

private:
    void add(const QRectF& rect, int from, int to, QTextFormat::PageBreakFlags policy)
    {
        m_units.push_back({rect.top(), rect.bottom(), from, to,
                           m_breakAfter || (policy & QTextFormat::PageBreak_AlwaysBefore)});
        m_breakAfter = policy & QTextFormat::PageBreak_AlwaysAfter;
    }

    void addBlock(const QTextBlock& block)
    {
        const QTextLayout* lines = block.layout();
        const QTextFormat::PageBreakFlags policy = block.blockFormat().pageBreakPolicy();
        if (!lines || lines->lineCount() == 0) {
            add(m_layout.blockBoundingRect(block), block.position(), block.position() + block.length(), policy);
            return;
        }
        const QRectF rect = m_layout.blockBoundingRect(block);
        const bool widows = block.blockFormat().boolProperty(rtf::kWidowControl);
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            const qreal top = rect.top() + line.y(); // lines stand relative to their block
            const int from = block.position() + line.textStart();
            add(QRectF(rect.left(), top, rect.width(), line.height()), from, from + line.textLength(),
                i == 0 ? policy & ~QTextFormat::PageBreak_AlwaysAfter : QTextFormat::PageBreak_Auto);
            m_units.back().line = i;
            m_units.back().lines = lines->lineCount();
            m_units.back().widows = widows;
        }
        m_breakAfter = policy & QTextFormat::PageBreak_AlwaysAfter;
    }

    // Where the content of row `row` starts: the top of its first cell's box.
    qreal rowTop(const QTextTable& table, int row) const
    {
        qreal top = -1;
        for (int column = 0; column < table.columns(); ++column) {
            const QTextTableCell cell = table.cellAt(row, column);
            if (cell.row() != row || cell.column() != column)
                continue;
            const QTextTableCellFormat format = cell.format().toTableCellFormat();
            const qreal inset = format.topPadding() + format.topBorder();
            const qreal at = m_layout.blockBoundingRect(cell.firstCursorPosition().block()).top() - inset;
            top = top < 0 ? at : std::min(top, at);
        }
        return top;
    }

    void addTable(const QTextTable& table)
    {
        const QRectF box = m_layout.frameBoundingRect(const_cast<QTextTable*>(&table));
        const QTextFormat::PageBreakFlags policy = table.format().pageBreakPolicy();
        int reach = 0; // the last row a cell of the rows so far merges down to
        int start = 0;
        qreal top = box.top();
        for (int row = 0; row < table.rows(); ++row) {
            for (int column = 0; column < table.columns(); ++column) {
                const QTextTableCell cell = table.cellAt(row, column);
                reach = std::max(reach, cell.row() + cell.rowSpan() - 1);
            }
            if (row < reach)
                continue;
            const qreal next = row + 1 < table.rows() ? rowTop(table, row + 1) : box.bottom();
            const int from = table.cellAt(start, 0).firstPosition();
            const int to = table.cellAt(row, table.columns() - 1).lastPosition();
            add(QRectF(box.left(), top, box.width(), std::max(next, top) - top), from, to,
                start == 0 ? policy : QTextFormat::PageBreak_Auto);
            top = std::max(next, top);
            start = row + 1;
        }
    }

    QAbstractTextDocumentLayout& m_layout;
    std::vector<Unit> m_units;
    bool m_breakAfter = false;
};

} // namespace

std::vector<PageSlice> breakPages(const QTextDocument& document, const PageRoom& room)
{
    Units collect(document);
    collect.addFrame(*document.rootFrame());
    std::vector<Unit> units = collect.take();
    // Notes by the position of their reference, to find those of each unit.
    std::vector<std::pair<int, int>> notes;
    for (std::size_t i = 0; i < room.notePositions.size(); ++i)
        notes.emplace_back(room.notePositions[i], int(i));
    std::sort(notes.begin(), notes.end());
    const auto notesIn = [&notes](const Unit& unit) {
        std::vector<int> found;
        auto it = std::lower_bound(notes.begin(), notes.end(), std::make_pair(unit.from, -1));
        for (; it != notes.end() && it->first < unit.to; ++it)
            found.push_back(it->second);
        return found;
    };

    std::vector<PageSlice> pages;
    std::size_t next = 0;
    while (next < units.size()) {
        PageSlice page;
        // The first page starts at the document's top, the others at their first line:
        // the space above a paragraph stays on the page before.
        page.top = pages.empty() ? std::min<qreal>(0, units[next].top) : units[next].top;
        const qreal height = std::max(room.body(int(pages.size())), kLeastRoom);
        const std::size_t first = next;
        qreal notesHeight = 0;
        std::size_t end = first; // the units the page holds whole
        std::optional<qreal> cut; // where a unit taller than the page is cut
        for (; end < units.size(); ++end) {
            const Unit& unit = units[end];
            if (end > first && unit.breakBefore)
                break;
            const std::vector<int> here = notesIn(unit);
            qreal more = notesHeight == 0 && !here.empty() ? room.noteSeparator : 0;
            for (const int note : here)
                more += room.noteHeights[std::size_t(note)];
            if (unit.bottom - page.top + notesHeight + more <= height) {
                notesHeight += more;
                continue;
            }
            if (end == first)
                cut = page.top + std::max(height - notesHeight - more, kLeastRoom);
            break;
        }
        if (cut && *cut < units[first].bottom) {
            page.bottom = *cut;
            page.notes = notesIn(units[first]);
            units[first].top = *cut;
            units[first].from = units[first].to; // its notes are on this page
            units[first].breakBefore = false;
            pages.push_back(std::move(page));
            continue;
        }
        end = std::max(end, first + 1);
        // No paragraph that asks for it leaves a single line at the page's foot or the next
        // page's head, when moving lines over leaves this page with some.
        if (end < units.size() && units[end].widows && units[end].line > 0) {
            const Unit& broken = units[end];
            int onThisPage = broken.line;
            if (broken.lines - onThisPage == 1 && broken.lines >= 3)
                --onThisPage;
            if (onThisPage == 1)
                onThisPage = 0;
            const std::size_t moved = std::size_t(broken.line - onThisPage);
            if (end - first > moved)
                end -= moved;
        }
        page.bottom = units[end - 1].bottom;
        for (std::size_t unit = first; unit < end; ++unit) {
            const std::vector<int> here = notesIn(units[unit]);
            page.notes.insert(page.notes.end(), here.begin(), here.end());
        }
        if (units[first].line > 0)
            page.continues = units[first].from;
        next = end;
        pages.push_back(std::move(page));
    }
    if (pages.empty())
        pages.push_back({});
    return pages;
}

} // namespace quillstow::platform
