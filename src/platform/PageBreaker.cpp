#include "platform/PageBreaker.h"

#include "rtf/FormatProperties.h"
#include "rtf/ParagraphBorders.h"
#include "units/Twips.h"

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

// A line of a table cell, or a table inside one, which a row breaks above or below.
struct CellLine {
    qreal top = 0;
    qreal bottom = 0;
    int block = -1; // the position of its paragraph, -1 for a table inside the cell
};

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
    bool keepsWithNext = false; // on the page of the unit after it
    qreal above = 0; // room above `top` that is the unit's own: a paragraph border's
    qreal spaceAbove = 0; // the paragraph's space above its first line, kept after a page break
    std::vector<CellLine> cellLines; // for a row that may break between its cells' lines
    qreal cellInset = 0; // the room above the text of the row's cells, again on a page it goes on to
    qreal headerTop = 0; // the table's header rows, which a page that starts with this row repeats
    qreal headerBottom = 0;
    std::vector<int> continuing; // paragraphs of a broken row that go on from the page before
};

constexpr qreal kLeastRoom = kLeastPageText;
// The least of a note that stands at a page's foot rather than taking its reference along
// to the next page: three lines or so (twips).
constexpr qreal kLeastNote = 720;
// Lines meet where one ends and the next begins, give or take the layout's rounding.
constexpr qreal kTouching = 0.5;

class Units {
public:
    explicit Units(const QTextDocument& document) : m_layout(*document.documentLayout())
    {
        if (const QPaintDevice* device = m_layout.paintDevice())
            m_scale = device->logicalDpiY() / 96.0;
    }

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
        Unit unit;
        unit.top = rect.top();
        unit.bottom = rect.bottom();
        unit.from = from;
        unit.to = to;
        unit.breakBefore = m_breakAfter || (policy & QTextFormat::PageBreak_AlwaysBefore);
        m_units.push_back(std::move(unit));
        m_breakAfter = policy & QTextFormat::PageBreak_AlwaysAfter;
    }

    void addBlock(const QTextBlock& block)
    {
        const QTextLayout* lines = block.layout();
        const QTextBlockFormat format = block.blockFormat();
        const QTextFormat::PageBreakFlags policy = format.pageBreakPolicy();
        const bool withNext = format.boolProperty(rtf::kKeepWithNext);
        if (!lines || lines->lineCount() == 0) {
            add(m_layout.blockBoundingRect(block), block.position(), block.position() + block.length(), policy);
            m_units.back().keepsWithNext = withNext;
            return;
        }
        const QRectF rect = m_layout.blockBoundingRect(block);
        const bool widows = format.boolProperty(rtf::kWidowControl);
        const qreal above = borderAbove(block);
        const bool together = format.boolProperty(rtf::kKeepTogether);
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            const qreal top = rect.top() + line.y(); // lines stand relative to their block
            const int from = block.position() + line.textStart();
            add(QRectF(rect.left(), top, rect.width(), line.height()), from, from + line.textLength(),
                i == 0 ? policy & ~QTextFormat::PageBreak_AlwaysAfter : QTextFormat::PageBreak_Auto);
            Unit& unit = m_units.back();
            unit.line = i;
            unit.lines = lines->lineCount();
            unit.widows = widows;
            unit.keepsWithNext = i + 1 < lines->lineCount() ? together : withNext;
            if (i == 0) {
                unit.above = above;
                unit.spaceAbove = format.topMargin() * m_scale;
            }
        }
        m_breakAfter = policy & QTextFormat::PageBreak_AlwaysAfter;
    }

    // The room a paragraph's top border takes above its first line, in layout units.
    qreal borderAbove(const QTextBlock& block) const
    {
        if (!block.blockFormat().hasProperty(rtf::kParagraphBorders))
            return 0;
        const rtf::ParagraphBorders borders = rtf::paragraphBorders(block.blockFormat());
        if (!borders[0].isPresent() || (block.previous().isValid() && rtf::paragraphBorders(block.previous().blockFormat()) == borders))
            return 0;
        return units::twipsToPixels(borders[0].laidOutSpacing() + borders[0].width) * m_scale;
    }

    // The room above the text of a cell: its padding and its top border (the half of it
    // inside the cell where borders collapse, as neighbouring cells share them).
    qreal inset(const QTextTable& table, const QTextTableCell& cell) const
    {
        const QTextTableCellFormat format = cell.format().toTableCellFormat();
        const qreal border = table.format().borderCollapse() ? format.topBorder() / 2 : format.topBorder();
        return (format.topPadding() + border) * m_scale;
    }

    // Where the content of row `row` starts: the top of its first cell's box.
    qreal rowTop(const QTextTable& table, int row) const
    {
        qreal top = -1;
        for (int column = 0; column < table.columns(); ++column) {
            const QTextTableCell cell = table.cellAt(row, column);
            if (cell.row() != row || cell.column() != column)
                continue;
            const qreal at = m_layout.blockBoundingRect(cell.firstCursorPosition().block()).top() - inset(table, cell);
            top = top < 0 ? at : std::min(top, at);
        }
        return top;
    }

    // The lines of the row's cells, each where it stands: a row breaks only between them.
    std::vector<CellLine> cellLines(const QTextTable& table, int row) const
    {
        std::vector<CellLine> found;
        for (int column = 0; column < table.columns(); ++column) {
            const QTextTableCell cell = table.cellAt(row, column);
            if (cell.row() != row || cell.column() != column)
                continue;
            for (auto it = cell.begin(); !it.atEnd(); ++it) {
                if (QTextFrame* inner = it.currentFrame()) {
                    const QRectF box = m_layout.frameBoundingRect(inner);
                    found.push_back({box.top(), box.bottom(), -1});
                    continue;
                }
                const QTextBlock block = it.currentBlock();
                const QTextLayout* lines = block.layout();
                const QRectF rect = m_layout.blockBoundingRect(block);
                for (int i = 0; lines && i < lines->lineCount(); ++i) {
                    const QTextLine line = lines->lineAt(i);
                    found.push_back({rect.top() + line.y(), rect.top() + line.y() + line.height(), block.position()});
                }
            }
        }
        return found;
    }

    void addTable(const QTextTable& table)
    {
        const QRectF box = m_layout.frameBoundingRect(const_cast<QTextTable*>(&table));
        const QTextFormat::PageBreakFlags policy = table.format().pageBreakPolicy();
        int reach = 0; // the last row a cell of the rows so far merges down to
        int start = 0;
        qreal top = box.top();
        const int headers = std::min(table.format().headerRowCount(), table.rows() - 1);
        const qreal headerBottom = headers > 0 ? rowTop(table, headers) : box.top();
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
            if (start >= headers && headers > 0) {
                m_units.back().headerTop = box.top();
                m_units.back().headerBottom = headerBottom;
            }
            // Rows that cells merge across stay whole, and rows the file keeps together (\trkeep).
            if (start == row && !table.cellAt(row, 0).format().boolProperty(rtf::kKeepRowTogether)) {
                m_units.back().cellLines = cellLines(table, row);
                for (int column = 0; column < table.columns(); ++column)
                    m_units.back().cellInset = std::max(m_units.back().cellInset, inset(table, table.cellAt(row, column)));
            }
            top = std::max(next, top);
            start = row + 1;
        }
    }

    QAbstractTextDocumentLayout& m_layout;
    qreal m_scale = 1; // the layout's units to a pixel of 96 to the inch
    std::vector<Unit> m_units;
    bool m_breakAfter = false;
};

// The lowest place at or above `limit` where the row breaks between lines in every cell,
// or nothing when the first lines of its cells already reach below it.
std::optional<qreal> rowBreak(const Unit& row, qreal limit)
{
    qreal at = limit;
    for (bool moved = true; moved;) {
        moved = false;
        for (const CellLine& line : row.cellLines) {
            if (line.top < at - kTouching && line.bottom > at + kTouching) {
                at = line.top;
                moved = true;
            }
        }
    }
    const bool above = std::any_of(row.cellLines.begin(), row.cellLines.end(),
                                   [at](const CellLine& line) { return line.bottom <= at + kTouching; });
    if (!above || at <= row.top)
        return std::nullopt;
    return at;
}

// The rest of a row that breaks at `at`, for the next page: the paragraphs it goes on with.
void continueRow(Unit& row, qreal at)
{
    std::vector<int> going;
    for (const CellLine& line : row.cellLines) {
        if (line.block >= 0 && line.top < at - kTouching)
            going.push_back(line.block);
    }
    std::vector<CellLine> rest;
    for (const CellLine& line : row.cellLines) {
        if (line.top >= at - kTouching) {
            rest.push_back(line);
            if (line.block >= 0 && std::find(going.begin(), going.end(), line.block) != going.end()
                && std::find(row.continuing.begin(), row.continuing.end(), line.block) == row.continuing.end())
                row.continuing.push_back(line.block);
        }
    }
    row.cellLines = std::move(rest);
    row.top = at;
    row.above = 0;
    row.breakBefore = false;
}

class PageFiller {
public:
    PageFiller(std::vector<Unit> units, const PageRoom& room) : m_units(std::move(units)), m_room(room)
    {
        // Notes by the position of their reference, to find those of each unit.
        for (std::size_t i = 0; i < room.notePositions.size(); ++i)
            m_notes.emplace_back(room.notePositions[i], int(i));
        std::sort(m_notes.begin(), m_notes.end());
    }

    std::vector<PageSlice> pages()
    {
        while (m_next < m_units.size())
            fillPage();
        // Notes that go on past the text's last page, on pages of their own.
        while (!m_carried.empty()) {
            PageSlice page;
            page.top = page.bottom = m_pages.empty() ? 0 : m_pages.back().bottom;
            const qreal height = std::max(m_room.body(int(m_pages.size()), m_units.empty() ? 0 : m_units.back().to), kLeastRoom);
            placeNotes(page, {}, height);
            m_pages.push_back(std::move(page));
        }
        if (m_pages.empty())
            m_pages.push_back({});
        return std::move(m_pages);
    }

private:
    std::vector<int> notesIn(const Unit& unit) const
    {
        std::vector<int> found;
        auto it = std::lower_bound(m_notes.begin(), m_notes.end(), std::make_pair(unit.from, -1));
        for (; it != m_notes.end() && it->first < unit.to; ++it)
            found.push_back(it->second);
        return found;
    }

    qreal notesHeight(const std::vector<int>& notes, bool first) const
    {
        qreal height = first && !notes.empty() ? m_room.noteSeparator : 0;
        for (const int note : notes)
            height += m_room.noteHeights[std::size_t(note)];
        return height;
    }

    void fillPage()
    {
        PageSlice page;
        const std::size_t first = m_next;
        // The first page starts at the document's top, the others at their first line:
        // the space above a paragraph stays on the page before, but for a page the file
        // breaks, which has none before it to keep it.
        const Unit& opening = m_units[first];
        const qreal above = opening.breakBefore ? std::max(opening.above, opening.spaceAbove) : opening.above;
        page.top = m_pages.empty() ? std::min<qreal>(0, opening.top - opening.above) : opening.top - above;
        page.continuing = opening.continuing;
        // The rest of a row that breaks stands as far below the page's top as its cells' text
        // stood below the row's.
        page.lead = opening.continuing.empty() || opening.line > 0 ? 0 : opening.cellInset;
        // A table that goes on from the page before shows its header rows again first, when
        // they leave the page room for more than themselves.
        const qreal room = std::max(m_room.body(int(m_pages.size()), opening.from), kLeastRoom);
        if (first > 0 && opening.headerBottom > opening.headerTop
            && opening.headerBottom - opening.headerTop < room / 2) {
            page.headerTop = opening.headerTop;
            page.headerBottom = opening.headerBottom;
            page.lead += page.headerBottom - page.headerTop;
        }
        const qreal height = std::max(m_room.body(int(m_pages.size()), opening.from), kLeastRoom) - page.lead;
        // Notes going on from the page before come first, leaving the text some room.
        qreal notes = m_carried.empty() ? 0 : std::min(carriedHeight(), height - kLeastRoom);
        std::size_t end = first; // the units the page holds whole
        for (; end < m_units.size(); ++end) {
            const Unit& unit = m_units[end];
            if (end > first && unit.breakBefore)
                break;
            const std::vector<int> here = notesIn(unit);
            const qreal more = notesHeight(here, notes == 0);
            if (unit.bottom - page.top + notes + more > height) {
                // A unit whose notes do not all fit stays with what of them does, when that is
                // some lines: the rest go on at the foot of the next page.
                const qreal separator = notes == 0 ? m_room.noteSeparator : 0;
                if (!here.empty() && unit.bottom - page.top + notes + separator + kLeastNote <= height)
                    ++end;
                break;
            }
            notes += more;
        }
        if (end < m_units.size() && !m_units[end].breakBefore && !m_units[end].cellLines.empty()) {
            // A row that does not fit breaks between its lines, its first part on this page.
            Unit& row = m_units[end];
            const qreal limit = page.top + height - notes - notesHeight(notesIn(row), notes == 0);
            if (const std::optional<qreal> at = rowBreak(row, limit)) {
                finishPage(page, first, end, *at, height);
                continueRow(row, *at);
                return;
            }
        }
        if (end == first) {
            // A unit whose notes are too tall to go with it stands here with what of them fits.
            const Unit& unit = m_units[first];
            const qreal cut = page.top + std::max(height - notes - notesHeight(notesIn(unit), notes == 0), kLeastRoom);
            const bool fitsAlone = unit.bottom - page.top + notes + m_room.noteSeparator + kLeastNote <= height;
            if (cut < unit.bottom && !fitsAlone) {
                cutUnit(page, cut, height);
                return;
            }
        }
        end = std::max(end, first + 1);
        end = avoidWidows(first, end);
        end = keepTogether(first, end);
        finishPage(page, first, end, m_units[end - 1].bottom, height);
        m_next = end;
    }

    qreal carriedHeight() const
    {
        qreal height = m_room.noteSeparator;
        for (const auto& [note, from] : m_carried)
            height += m_room.noteHeights[std::size_t(note)] - from;
        return height;
    }

    // Where the note's part from `from` ends when it may take `room`: at the end of the last
    // line that fits, the note's end when all of it does.
    qreal lineEndBefore(int note, qreal from, qreal room) const
    {
        const qreal whole = m_room.noteHeights[std::size_t(note)];
        if (whole - from <= room)
            return whole;
        qreal end = from;
        if (std::size_t(note) < m_room.noteLineEnds.size()) {
            for (const qreal line : m_room.noteLineEnds[std::size_t(note)]) {
                if (line > from && line - from <= room)
                    end = line;
            }
        }
        return end;
    }

    // The page's notes, those going on from the page before first: as many as fit under its
    // text whole, then what fits of the next, the rest going on to the next page.
    void placeNotes(PageSlice& page, const std::vector<int>& notes, qreal height)
    {
        std::vector<std::pair<int, qreal>> waiting = std::move(m_carried);
        m_carried.clear();
        for (const int note : notes)
            waiting.emplace_back(note, 0);
        if (waiting.empty())
            return;
        const qreal available = height - (page.bottom - page.top) - m_room.noteSeparator;
        qreal used = 0;
        for (const auto& [note, from] : waiting) {
            const qreal whole = m_room.noteHeights[std::size_t(note)];
            const qreal shown = m_carried.empty() ? lineEndBefore(note, from, available - used) - from : 0;
            if (shown > 0) {
                page.notes.push_back(note);
                page.noteParts.push_back({note, from, from + shown});
                used += shown;
            }
            if (from + shown < whole)
                m_carried.emplace_back(note, from + shown);
        }
    }

    // A unit taller than the page is cut where the page ends, the rest on the next.
    void cutUnit(PageSlice& page, qreal cut, qreal height)
    {
        Unit& unit = m_units[m_next];
        page.bottom = cut;
        placeNotes(page, notesIn(unit), height);
        unit.top = cut;
        unit.from = unit.to; // its notes are on this page
        unit.breakBefore = false;
        unit.continuing.clear();
        m_pages.push_back(std::move(page));
    }

    void finishPage(PageSlice& page, std::size_t first, std::size_t end, qreal bottom, qreal height)
    {
        page.bottom = bottom;
        std::vector<int> notes;
        for (std::size_t unit = first; unit < end; ++unit) {
            const std::vector<int> here = notesIn(m_units[unit]);
            notes.insert(notes.end(), here.begin(), here.end());
        }
        placeNotes(page, notes, height);
        if (m_units[first].line > 0)
            page.continuing.push_back(m_units[first].from);
        m_next = end;
        m_pages.push_back(std::move(page));
    }

    // Units that keep with the ones after them go on to the next page with the first unit
    // that does, when the page keeps something of its own.
    std::size_t keepTogether(std::size_t first, std::size_t end) const
    {
        if (end >= m_units.size() || m_units[end].breakBefore)
            return end;
        std::size_t start = end;
        while (start > first && m_units[start - 1].keepsWithNext)
            --start;
        return start > first ? start : end;
    }

    // No paragraph that asks for it leaves a single line at the page's foot or the next
    // page's head, when moving lines over leaves this page with some.
    std::size_t avoidWidows(std::size_t first, std::size_t end) const
    {
        if (end >= m_units.size() || !m_units[end].widows || m_units[end].line == 0)
            return end;
        const Unit& broken = m_units[end];
        int onThisPage = broken.line;
        if (broken.lines - onThisPage == 1 && broken.lines >= 3)
            --onThisPage;
        if (onThisPage == 1)
            onThisPage = 0;
        const std::size_t moved = std::size_t(broken.line - onThisPage);
        return end - first > moved ? end - moved : end;
    }

    std::vector<Unit> m_units;
    const PageRoom& m_room;
    std::vector<std::pair<int, int>> m_notes;
    std::vector<std::pair<int, qreal>> m_carried; // notes going on to the next page, and from where
    std::vector<PageSlice> m_pages;
    std::size_t m_next = 0;
};

} // namespace

std::vector<PageSlice> breakPages(const QTextDocument& document, const PageRoom& room)
{
    Units collect(document);
    collect.addFrame(*document.rootFrame());
    return PageFiller(collect.take(), room).pages();
}

} // namespace quillstow::platform
