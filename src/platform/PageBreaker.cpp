#include "platform/PageBreaker.h"

#include "platform/PageUnits.h"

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

using paging::CellLine;
using paging::Unit;

constexpr qreal kLeastRoom = kLeastPageText;
// The least of a note that stands at a page's foot rather than taking its reference along
// to the next page: three lines or so (twips).
constexpr qreal kLeastNote = 720;
// Lines meet where one ends and the next begins, give or take the layout's rounding.
constexpr qreal kTouching = 0.5;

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
        const qreal height = room - page.lead;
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
    return PageFiller(paging::pageUnits(document), room).pages();
}

} // namespace quillstow::platform
