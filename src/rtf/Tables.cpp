#include "rtf/Tables.h"

#include "rtf/Limits.h"
#include "rtf/Tokenizer.h"

#include <algorithm>

namespace quillstow::rtf {
namespace {

using limits::kMaxTwips;
// Cell edges of different rows this close together are one column edge: writers round
// their widths differently from row to row.
constexpr int kEdgeTolerance = 10;
// A cell the file gives no \cellx for is this wide.
constexpr int kDefaultCellWidth = 1440;

// Targets 0 to 3 are sides of the cell still being described, and those from 4 up are the row's
// own lines, including the two inside ones. A negative target means no line is chosen and gives
// null.
BorderLine* borderTarget(RowDefinition& row)
{
    if (row.borderTarget < 0)
        return nullptr;
    if (row.borderTarget < 4)
        return &row.pending.borders[std::size_t(row.borderTarget)];
    return &row.borders[std::size_t(row.borderTarget - 4)];
}

// A word that is no border style gives -1. BorderStyle_None is 0 and a real answer, so callers
// must test for a negative value, not for zero.
int borderStyle(Word word)
{
    using F = QTextFrameFormat;
    switch (word) {
    case Word::Brdrs:
    case Word::Brdrth:
    case Word::Brdrhair: return F::BorderStyle_Solid;
    case Word::Brdrdb:
    case Word::Brdrtriple: return F::BorderStyle_Double;
    case Word::Brdrdot: return F::BorderStyle_Dotted;
    case Word::Brdrdash:
    case Word::Brdrdashsm: return F::BorderStyle_Dashed;
    case Word::Brdrdashd: return F::BorderStyle_DotDash;
    case Word::Brdrdashdd: return F::BorderStyle_DotDotDash;
    case Word::Brdrinset: return F::BorderStyle_Inset;
    case Word::Brdroutset: return F::BorderStyle_Outset;
    case Word::Brdrnone: return F::BorderStyle_None;
    default: return -1;
    }
}

// Marks the line as given at once, even if no style, width or colour follows. The target must not
// be negative, since the pointer is used unchecked.
void select(RowDefinition& row, int target)
{
    row.borderTarget = std::int8_t(target);
    borderTarget(row)->given = true;
}

} // namespace

void applyBorderWord(BorderLine& line, Word word, int param)
{
    line.given = true;
    if (word == Word::Brdrw) {
        line.width = std::clamp(param, 0, limits::kMaxBorderWidth);
    } else if (word == Word::Brdrcf) {
        line.color = param;
    } else if (word == Word::Brsp) {
        line.spacing = std::clamp(param, 0, limits::kMaxBorderSpacing);
    } else if (const int style = borderStyle(word); style >= 0) {
        line.style = std::uint8_t(style);
        if (word == Word::Brdrth && line.width == 0)
            line.width = 30;
    }
}

// One case for each word of a row's definition.
bool applyRowWord(RowDefinition& row, Word word, int param)
{
    switch (word) {
    case Word::Brdrt:
    case Word::Brdrl:
    case Word::Brdrb:
    case Word::Brdrr:
    case Word::Box:
        row.borderTarget = -1; // the words after it describe a paragraph's border
        return false;
    case Word::Trowd: row = RowDefinition{}; return true;
    case Word::Cellx:
        if (int(row.cells.size()) < limits::kMaxTableColumns) {
            row.pending.right = std::clamp(param, -kMaxTwips, kMaxTwips);
            row.cells.push_back(row.pending);
        }
        row.pending = CellDefinition{};
        row.borderTarget = -1;
        return true;
    case Word::Clmgf: row.pending.mergeFirst = true; return true;
    case Word::Clmrg: row.pending.mergeNext = true; return true;
    case Word::Clvmgf: row.pending.vmergeFirst = true; return true;
    case Word::Clvmrg: row.pending.vmergeNext = true; return true;
    case Word::Clbrdrt: select(row, Top); return true;
    case Word::Clbrdrl: select(row, Left); return true;
    case Word::Clbrdrb: select(row, Bottom); return true;
    case Word::Clbrdrr: select(row, Right); return true;
    case Word::Trbrdrt: select(row, 4 + Top); return true;
    case Word::Trbrdrl: select(row, 4 + Left); return true;
    case Word::Trbrdrb: select(row, 4 + Bottom); return true;
    case Word::Trbrdrr: select(row, 4 + Right); return true;
    case Word::Trbrdrh: select(row, 4 + InsideHorizontal); return true;
    case Word::Trbrdrv: select(row, 4 + InsideVertical); return true;
    case Word::Brdrw:
        if (BorderLine* line = borderTarget(row)) {
            line->width = std::clamp(param, 0, limits::kMaxBorderWidth);
            return true;
        }
        return false;
    case Word::Brdrcf:
        if (BorderLine* line = borderTarget(row)) {
            line->color = param;
            return true;
        }
        return false;
    case Word::Clcbpat: row.pending.shading = param; return true;
    case Word::Clvertalt: row.pending.verticalAlignment = 0; return true;
    case Word::Clvertalc: row.pending.verticalAlignment = 1; return true;
    case Word::Clvertalb: row.pending.verticalAlignment = 2; return true;
    case Word::Trql: row.alignment = 0; return true;
    case Word::Trqc: row.alignment = 1; return true;
    case Word::Trqr: row.alignment = 2; return true;
    case Word::Trgaph: row.gap = std::clamp(param, 0, kMaxTwips); return true;
    case Word::Trleft: row.left = std::clamp(param, -kMaxTwips, kMaxTwips); return true;
    case Word::Trpaddl: row.padding[Left] = std::clamp(param, 0, kMaxTwips); return true;
    case Word::Trpaddr: row.padding[Right] = std::clamp(param, 0, kMaxTwips); return true;
    case Word::Trpaddt: row.padding[Top] = std::clamp(param, 0, kMaxTwips); return true;
    case Word::Trpaddb: row.padding[Bottom] = std::clamp(param, 0, kMaxTwips); return true;
    case Word::Trhdr: row.header = true; return true;
    case Word::Trkeep: row.keepTogether = true; return true;
    // Word and LibreOffice read \clpadl as the space above the text and \clpadt as the space
    // left of it, and write them so: the same is read here. A unit of 0 says "none given".
    case Word::Clpadl: row.pending.padding[Top] = std::clamp(param, 0, kMaxTwips); return true;
    case Word::Clpadt: row.pending.padding[Left] = std::clamp(param, 0, kMaxTwips); return true;
    case Word::Clpadb: row.pending.padding[Bottom] = std::clamp(param, 0, kMaxTwips); return true;
    case Word::Clpadr: row.pending.padding[Right] = std::clamp(param, 0, kMaxTwips); return true;
    case Word::Cltxlrtb: row.pending.textFlow = kTextAcross; return true;
    case Word::Cltxbtlr: row.pending.textFlow = kTextUpwards; return true;
    case Word::Cltxtbrl:
    case Word::Cltxtbrlv: row.pending.textFlow = kTextDownwards; return true;
    case Word::Clpadfl: if (param == 0) row.pending.padding[Top] = -1; return true;
    case Word::Clpadft: if (param == 0) row.pending.padding[Left] = -1; return true;
    case Word::Clpadfb: if (param == 0) row.pending.padding[Bottom] = -1; return true;
    case Word::Clpadfr: if (param == 0) row.pending.padding[Right] = -1; return true;
    case Word::Trftswidth: row.widthUnit = param; return true;
    case Word::Trwwidth: row.width = std::clamp(param, 0, kMaxTwips); return true;
    default:
        break;
    }
    const int style = borderStyle(word);
    if (style < 0)
        return false;
    BorderLine* line = borderTarget(row);
    if (!line)
        return false;
    line->style = std::uint8_t(style);
    if (word == Word::Brdrth && line->width == 0)
        line->width = 30;
    return true;
}

// The row must be a valid index, but the cell is clamped: with starts 0, 2 and 3, cell 7 gives
// column 3. A definition without cells gives column 0.
int TablePlan::column(int row, int cell) const
{
    const std::vector<int>& starts = startColumns[std::size_t(rows[std::size_t(row)].definition)];
    if (starts.empty())
        return 0;
    return starts[std::size_t(std::clamp<int>(cell, 0, int(starts.size()) - 1))];
}

namespace {

// The table's column edges: those of all rows' cells together, edges closer than the
// tolerance taken as one. A cell whose edge is not right of the one before it has no width
// of its own (some writers give merged cells the edge of the cell they are part of).
std::vector<int> columnEdges(const TablePlan& plan)
{
    std::vector<int> edges;
    for (const RowDefinition& definition : plan.definitions) {
        int before = plan.leftEdge;
        for (const CellDefinition& cell : definition.cells) {
            if (cell.right > before)
                edges.push_back(cell.right);
            before = std::max(before, cell.right);
        }
    }
    std::sort(edges.begin(), edges.end());
    std::vector<int> columns;
    for (const int edge : edges) {
        if (edge - (columns.empty() ? plan.leftEdge : columns.back()) > kEdgeTolerance)
            columns.push_back(edge);
    }
    return columns;
}

// A table the file gives a width in twips (\trftsWidth3\trwWidth) is that wide whatever
// its cells' edges say, its columns in their proportions.
void fitToWidth(TablePlan& plan)
{
    const RowDefinition& first = plan.definitionOf(0);
    const int span = plan.edges.back() - plan.leftEdge;
    if (first.widthUnit != kWidthInTwips || first.width <= 0 || span <= 0 || first.width == span)
        return;
    const double scale = double(first.width) / span;
    for (int& edge : plan.edges)
        edge = plan.leftEdge + int((edge - plan.leftEdge) * scale + 0.5);
}

// Where each cell of each row definition starts and how many columns it spans (0 for a
// cell without width), by the cells' edges where all rows' edges together make few enough
// columns, else by their order.
std::vector<std::vector<int>> placeCells(TablePlan& plan)
{
    plan.leftEdge = plan.definitionOf(0).left;
    std::vector<int> columns = columnEdges(plan);
    const bool byEdges = !columns.empty() && int(columns.size()) <= limits::kMaxTableColumns;
    if (!byEdges) {
        const auto widest = std::max_element(plan.definitions.begin(), plan.definitions.end(),
            [](const RowDefinition& a, const RowDefinition& b) { return a.cells.size() < b.cells.size(); });
        columns.clear();
        int before = widest->left;
        for (const CellDefinition& cell : widest->cells) {
            before = std::max(before + 1, cell.right);
            columns.push_back(before);
        }
        plan.leftEdge = widest->left;
    }
    if (columns.empty())
        columns.push_back(plan.leftEdge + kDefaultCellWidth);
    plan.edges = columns;
    plan.columns = int(columns.size());
    fitToWidth(plan);

    // The column whose edge is this one (the nearest within the tolerance).
    const auto columnOf = [&columns](int edge) {
        const auto it = std::lower_bound(columns.begin(), columns.end(), edge - kEdgeTolerance);
        return int(std::min<std::ptrdiff_t>(it - columns.begin(), std::ptrdiff_t(columns.size()) - 1));
    };
    std::vector<std::vector<int>> spans(plan.definitions.size());
    plan.startColumns.assign(plan.definitions.size(), {});
    for (std::size_t d = 0; d < plan.definitions.size(); ++d) {
        const std::vector<CellDefinition>& cells = plan.definitions[d].cells;
        int next = 0; // the first column no cell of the row covers yet
        int before = plan.leftEdge;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const bool wide = cells[i].right - before > kEdgeTolerance && next < plan.columns;
            const int first = std::min(next, plan.columns - 1);
            const int last = !wide ? first - 1 : byEdges ? std::max(first, columnOf(cells[i].right)) : first;
            // A cell without width is part of the one before it, or of the one after it
            // when it comes first: its text shows there.
            plan.startColumns[d].push_back(wide || i == 0 ? first : plan.startColumns[d].back());
            spans[d].push_back(last - first + 1);
            next = last + 1;
            before = std::max(before, cells[i].right);
        }
    }
    return spans;
}

// Where each cell of each row definition starts and how many columns it spans, and which
// cells merge into one.
void layOut(TablePlan& plan)
{
    const std::vector<std::vector<int>> spans = placeCells(plan);
    // Merges: \clmrg joins a cell to the one on its left, \clvmrg to the one above.
    struct Open {
        int row = -1;
        int columns = 0;
        int rows = 0;
        bool extended = false;
    };
    std::vector<Open> open(std::size_t(plan.columns));
    const auto close = [&plan](int column, Open& chain) {
        if (chain.row >= 0 && (chain.rows > 1 || chain.columns > 1))
            plan.merges.push_back({chain.row, column, chain.rows, chain.columns});
        chain = Open{};
    };
    for (int r = 0; r < int(plan.rows.size()); ++r) {
        const int d = plan.rows[std::size_t(r)].definition;
        const std::vector<CellDefinition>& cells = plan.definitions[std::size_t(d)].cells;
        struct Origin {
            int column;
            int columns;
            bool vmergeFirst;
            bool vmergeNext;
        };
        std::vector<Origin> origins;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const int first = plan.startColumns[std::size_t(d)][i];
            const int span = spans[std::size_t(d)][i];
            if (span == 0)
                continue;
            if (cells[i].mergeNext && !origins.empty() && first + span > origins.back().column) {
                origins.back().columns = first + span - origins.back().column;
                continue;
            }
            if (!origins.empty() && first < origins.back().column + origins.back().columns)
                continue; // overlaps the cell before: order mode's cells past the last column
            origins.push_back({first, span, cells[i].vmergeFirst, cells[i].vmergeNext});
        }
        for (Open& chain : open)
            chain.extended = false;
        for (const Origin& cell : origins) {
            Open& chain = open[std::size_t(cell.column)];
            if (cell.vmergeNext && chain.row >= 0 && chain.columns == cell.columns) {
                ++chain.rows;
                chain.extended = true;
                continue;
            }
            close(cell.column, chain);
            chain = {r, cell.columns, 1, true};
        }
        for (int c = 0; c < plan.columns; ++c) {
            if (!open[std::size_t(c)].extended)
                close(c, open[std::size_t(c)]);
        }
        // Only a chain a later row can extend stays open; the others are merged now.
        for (const Origin& cell : origins) {
            Open& chain = open[std::size_t(cell.column)];
            if (chain.rows == 1 && !cell.vmergeFirst)
                close(cell.column, chain);
        }
    }
    for (int c = 0; c < plan.columns; ++c)
        close(c, open[std::size_t(c)]);
}

// Where a group's text goes, as far as reading ahead for a table needs it.
struct ScanLevel {
    bool inTable = false;
    int depth = 1; // \itap
};

// The row a look ahead is in: its definition so far and the cells it has seen.
struct ScanRow {
    RowDefinition row;
    int cells = 0;
    bool open = true;         // the content that starts the table is in its first row
    bool cellContent = false; // content since the last \cell
};

void endRow(TablePlan& plan, ScanRow& scan)
{
    RowDefinition definition = scan.row;
    definition.pending = CellDefinition{};
    definition.borderTarget = -1;
    int right = definition.cells.empty() ? definition.left : definition.cells.back().right;
    while (int(definition.cells.size()) < std::min(scan.cells, limits::kMaxTableColumns)) {
        right += kDefaultCellWidth;
        CellDefinition extra;
        extra.right = right;
        definition.cells.push_back(extra);
    }
    if (plan.definitions.empty() || !(plan.definitions.back() == definition))
        plan.definitions.push_back(std::move(definition));
    plan.rows.push_back({int(plan.definitions.size()) - 1, scan.cells});
    scan.cells = 0;
    scan.open = false;
}

// A control word of the document's text, no destination: true when it is content.
bool scanWord(TablePlan& plan, ScanRow& scan, ScanLevel& level, const WordInfo& info, int param)
{
    switch (info.word) {
    case Word::Pard:
        level.inTable = false;
        level.depth = 1;
        return false;
    case Word::Intbl: level.inTable = true; return false;
    case Word::Itap: level.depth = std::max(param, 0); return false;
    case Word::Cell:
        if (level.depth > 1)
            return false;
        // An empty cell past those the row defines is no cell (some writers end a
        // row that holds a table with one \cell too many).
        if (scan.cellContent || scan.row.cells.empty() || scan.cells < int(scan.row.cells.size()))
            ++scan.cells;
        scan.cellContent = false;
        scan.open = true;
        return false;
    case Word::Row:
        if (level.depth <= 1)
            endRow(plan, scan);
        return false;
    case Word::Par:
    case Word::Sect:
    case Word::Page:
    case Word::Line:
    case Word::U: return true;
    default:
        if (info.kind == WordKind::Symbol)
            return true;
        if (level.depth <= 1)
            applyRowWord(scan.row, info.word, param);
        return false;
    }
}

} // namespace

TablePlan planTable(QByteArrayView input, qsizetype from, const RowDefinition& current, int cells, bool inTable,
                    std::stop_token stop)
{
    TablePlan plan;
    ScanRow scan{current, cells};
    Tokenizer tokens(input, from, std::move(stop));
    std::vector<ScanLevel> stack{{inTable, 1}};
    SkippedGroup skipped;
    bool groupStart = false;

    for (bool done = false; !done && int(plan.rows.size()) < limits::kMaxTableRows;) {
        const Token token = tokens.next();
        const bool startsGroup = std::exchange(groupStart, false);
        bool content = false;
        if (skipped.take(tokens, token))
            continue;
        switch (token.kind) {
        case Token::Kind::End: done = true; break;
        case Token::Kind::GroupStart:
            stack.push_back(stack.back());
            groupStart = true;
            break;
        case Token::Kind::GroupEnd:
            if (stack.size() > 1)
                stack.pop_back();
            break;
        case Token::Kind::ControlSymbol: {
            const WordInfo info = lookupSymbol(token.symbol);
            if (info.word == Word::Star && startsGroup && stack.size() > 1) {
                stack.pop_back();
                skipped.start();
            } else if (info.kind == WordKind::Symbol) {
                content = true;
            }
            break;
        }
        case Token::Kind::Hex: content = true; break;
        case Token::Kind::Text: content = !token.text.isEmpty(); break;
        case Token::Kind::ControlWord: {
            const WordInfo info = lookupWord(token.text, token.nameHash);
            if (info.word == Word::Bin) {
                tokens.takeBinary(token.hasParam ? token.param : 0);
                content = true;
            } else if (info.kind != WordKind::Destination) {
                content = scanWord(plan, scan, stack.back(), info, token.hasParam ? token.param : info.defaultParam);
            } else if (info.word != Word::Field && info.word != Word::Fldrslt && info.word != Word::Shppict
                       && stack.size() > 1) {
                // Other destinations are skipped; the text of fields and pictures' stand-ins
                // is the document's.
                content = info.word == Word::Pict;
                stack.pop_back();
                skipped.start();
            }
            break;
        }
        }
        if (content) {
            if (!stack.back().inTable)
                break;
            scan.open = true;
            scan.cellContent = true;
        }
    }
    if (scan.open || scan.cells > 0 || plan.rows.empty())
        endRow(plan, scan);
    layOut(plan);
    return plan;
}

} // namespace quillstow::rtf
