/*
 * Writes a text table as RTF rows, nested tables included. writeTable first turns the column
 * widths into right edges in twips, then writes a definition and the cells' content for each row,
 * calling itself for a table inside a cell. The definition has one \cellx for every column of the
 * grid, merged-away cells included, and readers match cell contents to it by position, so both
 * loops must visit the same columns in the same order. Outer rows carry the definition before
 * their cells, nested rows after them.
 */
#include "rtf/FormatProperties.h"
#include "rtf/WriterDocument.h"

namespace quillstow::rtf::writer {

namespace {

// Gives the right edge of each column, counted from the table's left side. With 9000 twips to
// fill, a table width of 50% and three columns of which only the first has a constraint, 25%, the
// total is 4500, the first column takes 1125 and the others share 3375 as 1687 each: edges 1125,
// 2812, 4499.
std::vector<int> columnEdges(const QTextTable* table, int widthTwips)
{
    const int columns = table->columns();
    const QTextTableFormat format = table->format();
    const QTextLength tableWidth = format.width();
    int total = widthTwips;
    if (tableWidth.type() == QTextLength::FixedLength)
        total = wholeTwips(tableWidth.rawValue());
    else if (tableWidth.type() == QTextLength::PercentageLength)
        total = int(widthTwips * tableWidth.rawValue() / 100.0 + 0.5);

    const QList<QTextLength> constraints = format.columnWidthConstraints();
    // -1 marks a column without a width of its own, also one past the end of the constraint list;
    // 0 is a real width and counts as fixed.
    std::vector<int> widths(std::size_t(columns), -1);
    int fixed = 0;
    int variable = 0;
    for (int c = 0; c < columns; ++c) {
        const QTextLength length = c < constraints.size() ? constraints[c] : QTextLength();
        if (length.type() == QTextLength::FixedLength)
            widths[std::size_t(c)] = wholeTwips(length.rawValue());
        else if (length.type() == QTextLength::PercentageLength)
            widths[std::size_t(c)] = int(total * length.rawValue() / 100.0 + 0.5);
        if (widths[std::size_t(c)] >= 0)
            fixed += widths[std::size_t(c)];
        else
            ++variable;
    }
    // At least 1, even when the fixed columns already use up the total and the remainder is zero
    // or negative.
    const int share = variable > 0 ? qMax(1, (total - fixed) / variable) : 0;
    std::vector<int> edges;
    int x = 0;
    for (int c = 0; c < columns; ++c) {
        x += qMax(1, widths[std::size_t(c)] >= 0 ? widths[std::size_t(c)] : share);
        edges.push_back(x);
    }
    return edges;
}

// Where a cell stands among merged ones, told by comparing it with its neighbours: asking a
// cell for its row, column or spans searches the whole table.
struct Merge {
    bool spansDown = false;
    bool fromAbove = false;
    bool spansRight = false;
    bool fromLeft = false;
};

Merge mergeAt(const QTextTable* table, int row, int column)
{
    // cellAt() gives the same cell for every grid place a merged cell covers, so an equal
    // neighbour means the merge goes on in that direction. The bounds are tested first because the
    // table's edge has no neighbour. In a merge of three columns the middle place has both
    // spansRight and fromLeft set.
    const QTextTableCell cell = table->cellAt(row, column);
    return {row + 1 < table->rows() && table->cellAt(row + 1, column) == cell,
            row > 0 && table->cellAt(row - 1, column) == cell,
            column + 1 < table->columns() && table->cellAt(row, column + 1) == cell,
            column > 0 && table->cellAt(row, column - 1) == cell};
}

} // namespace

// Solid and every style without a case become a plain single line. That includes BorderStyle_None,
// so callers test for it before asking for a word.
const char* borderStyleWord(QTextFrameFormat::BorderStyle style)
{
    switch (style) {
    case QTextFrameFormat::BorderStyle_Double: return "brdrdb";
    case QTextFrameFormat::BorderStyle_Dotted: return "brdrdot";
    case QTextFrameFormat::BorderStyle_Dashed: return "brdrdash";
    case QTextFrameFormat::BorderStyle_DotDash: return "brdrdashd";
    case QTextFrameFormat::BorderStyle_DotDotDash: return "brdrdashdd";
    case QTextFrameFormat::BorderStyle_Inset: return "brdrinset";
    case QTextFrameFormat::BorderStyle_Outset: return "brdroutset";
    default: return "brdrs";
    }
}

void DocumentWriter::writeCellBorders(const QTextTableCellFormat& cell, const QTextTableFormat& table)
{
    const int tableBorder = table.border() > 0 ? qMax(1, wholeTwips(table.border())) : 0;
    struct Side {
        const char* word;
        QTextFormat::Property width;
        QTextFormat::Property style;
        QTextFormat::Property brush;
    };
    static constexpr Side kSides[] = {
        {"clbrdrt", QTextFormat::TableCellTopBorder, QTextFormat::TableCellTopBorderStyle, QTextFormat::TableCellTopBorderBrush},
        {"clbrdrl", QTextFormat::TableCellLeftBorder, QTextFormat::TableCellLeftBorderStyle, QTextFormat::TableCellLeftBorderBrush},
        {"clbrdrb", QTextFormat::TableCellBottomBorder, QTextFormat::TableCellBottomBorderStyle, QTextFormat::TableCellBottomBorderBrush},
        {"clbrdrr", QTextFormat::TableCellRightBorder, QTextFormat::TableCellRightBorderStyle, QTextFormat::TableCellRightBorderBrush},
    };
    for (const Side& side : kSides) {
        // A cell's own border where it has one, else the table's border around every cell.
        if (cell.hasProperty(side.width)) {
            // Having the width property is enough to set the table's border aside: a cell width of
            // 0, or style None, leaves this side without a line.
            const qreal width = cell.doubleProperty(side.width);
            const auto style = cell.hasProperty(side.style)
                ? QTextFrameFormat::BorderStyle(cell.intProperty(side.style))
                : QTextFrameFormat::BorderStyle_Solid;
            if (width <= 0 || style == QTextFrameFormat::BorderStyle_None)
                continue;
            m_out->word(side.word);
            m_out->word(borderStyleWord(style));
            m_out->word("brdrw", qMax(1, wholeTwips(width)));
            const QBrush brush = cell.brushProperty(side.brush);
            if (brush.style() != Qt::NoBrush)
                m_out->word("brdrcf", m_tables.colorIndex(brush.color()));
        } else if (tableBorder > 0 && table.borderStyle() != QTextFrameFormat::BorderStyle_None) {
            m_out->word(side.word);
            m_out->word(borderStyleWord(table.borderStyle()));
            m_out->word("brdrw", tableBorder);
            if (table.borderBrush().style() != Qt::NoBrush)
                m_out->word("brdrcf", m_tables.colorIndex(table.borderBrush().color()));
        }
    }
}

void DocumentWriter::writeCellPadding(const QTextTableCellFormat& cell)
{
    // Word and LibreOffice take \clpadl for the room above the text and \clpadt for the room
    // left of it: written so, each with its unit (3, twips).
    struct Padding {
        QTextFormat::Property property;
        const char* unit;
        const char* word;
    };
    static constexpr Padding kPaddings[] = {
        {QTextFormat::TableCellTopPadding, "clpadfl", "clpadl"},
        {QTextFormat::TableCellLeftPadding, "clpadft", "clpadt"},
        {QTextFormat::TableCellBottomPadding, "clpadfb", "clpadb"},
        {QTextFormat::TableCellRightPadding, "clpadfr", "clpadr"},
    };
    for (const Padding& padding : kPaddings) {
        if (cell.hasProperty(padding.property)) {
            m_out->word(padding.unit, 3);
            m_out->word(padding.word, wholeTwips(cell.doubleProperty(padding.property)));
        }
    }
}

// Each \cellx closes the description of one cell, so the merge, flow, alignment, border, padding
// and shading words of a column must come before it. \trowd resets the row settings, which is why
// every row states all of its own.
void DocumentWriter::writeRowDefinition(const QTextTable* table, int row, const std::vector<int>& edges)
{
    const QTextTableFormat format = table->format();
    m_out->word("trowd");
    m_out->word("trgaph", wholeTwips(format.cellPadding()));
    const int left = wholeTwips(format.leftMargin());
    m_out->word("trleft", left); // cell edges count from the margin, not from the table
    const Qt::Alignment alignment = format.alignment() & Qt::AlignHorizontal_Mask;
    if (alignment & Qt::AlignHCenter)
        m_out->word("trqc");
    else if (alignment & (Qt::AlignRight | Qt::AlignTrailing))
        m_out->word("trqr");
    if (row < format.headerRowCount())
        m_out->word("trhdr");
    for (int c = 0; c < table->columns(); ++c) {
        // The row's first cell of its own says what the row asks.
        const QTextTableCell cell = table->cellAt(row, c);
        // A cell merged down from an earlier row reports that row's number. If the whole row is
        // covered from above, the loop finds no cell and writes no \trkeep.
        if (cell.row() != row)
            continue;
        if (cell.format().boolProperty(kKeepRowTogether))
            m_out->word("trkeep");
        break;
    }
    for (int c = 0; c < table->columns(); ++c) {
        const QTextTableCell cell = table->cellAt(row, c);
        const Merge merge = mergeAt(table, row, c);
        // The place where a merge begins gets the first-cell word, the covered places the
        // continuation word. Covered wins where both flags are set: a merge over three rows gives
        // \clvmgf, \clvmrg, \clvmrg.
        if (merge.spansDown || merge.fromAbove)
            m_out->word(merge.fromAbove ? "clvmrg" : "clvmgf");
        if (merge.spansRight || merge.fromLeft)
            m_out->word(merge.fromLeft ? "clmrg" : "clmgf");
        const QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
        if (const int flow = cellFormat.intProperty(kCellTextFlow); flow == kTextUpwards)
            m_out->word("cltxbtlr");
        else if (flow == kTextDownwards)
            m_out->word("cltxtbrl");
        switch (cellFormat.verticalAlignment()) {
        case QTextCharFormat::AlignMiddle: m_out->word("clvertalc"); break;
        case QTextCharFormat::AlignBottom: m_out->word("clvertalb"); break;
        default: break;
        }
        writeCellBorders(cellFormat, format);
        writeCellPadding(cellFormat);
        if (cellFormat.background().style() != Qt::NoBrush)
            m_out->word("clcbpat", m_tables.colorIndex(cellFormat.background().color()));
        // With a left margin of 100, edges 1125 and 2812 become \cellx1225 and \cellx2912.
        m_out->word("cellx", left + edges[std::size_t(c)]);
    }
}

// An outermost table has depth 1, and each table around it adds one. widthTwips is the room to
// fill, which for a nested table is the width of the column it stands in.
void DocumentWriter::writeTable(const QTextTable* table, int depth, int widthTwips)
{
    const std::vector<int> edges = columnEdges(table, widthTwips);
    const bool nested = depth > 1;
    for (int row = 0; row < table->rows(); ++row) {
        m_out->newline();
        if (!nested)
            writeRowDefinition(table, row, edges);
        int left = 0;
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(row, c);
            const char* end = nested ? "nestcell" : "cell";
            if (const Merge merge = mergeAt(table, row, c); merge.fromAbove || merge.fromLeft) {
                // A cell merged into its neighbour: empty, as readers expect.
                m_out->word("pard");
                m_out->word("intbl");
                if (nested)
                    m_out->word("itap", depth);
                m_out->word(end);
            } else {
                const QTextFrame::iterator begin = cell.begin();
                const int width = edges[std::size_t(c)] - left;
                // A cell's content is a run of blocks and nested tables.
                for (auto it = begin; it != cell.end();) {
                    const QTextFrame* child = it.currentFrame();
                    const QTextBlock block = it.currentBlock();
                    // The step comes before the writing so that the last piece is known: it takes
                    // the cell's end word in place of \par. A nested table is given no end word,
                    // so the block after it has to close the cell.
                    ++it;
                    const bool last = it == cell.end();
                    if (const auto* inner = qobject_cast<const QTextTable*>(child))
                        writeTable(inner, depth + 1, width);
                    else if (child)
                        writeFrame(child, depth, last ? end : "par", width);
                    else if (block.isValid())
                        writeBlock(block, depth, last ? end : "par");
                }
            }
            left = edges[std::size_t(c)];
        }
        // A nested row's definition follows its cells, in a destination that readers may skip.
        // Readers without nested tables take the \nonesttables group instead, whose paragraph
        // break keeps the rows apart; the others ignore that group.
        if (nested) {
            m_out->destination("nesttableprops");
            writeRowDefinition(table, row, edges);
            m_out->word("nestrow");
            m_out->close();
            m_out->open();
            m_out->word("nonesttables");
            m_out->word("par");
            m_out->close();
        } else {
            m_out->word("row");
        }
    }
    m_out->newline();
}

} // namespace quillstow::rtf::writer
