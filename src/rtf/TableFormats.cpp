#include "rtf/TableFormats.h"

#include "rtf/FormatKey.h"
#include "rtf/FormatProperties.h"

#include <QBrush>

#include <algorithm>

namespace quillstow::rtf {
namespace {

qreal borderPixels(const BorderLine& line)
{
    return line.width > 0 ? twipsToPixels(line.width) : 1.0; // a line without a width is a hairline
}

QColor colorAt(const DocumentTables& tables, int index, const QColor& fallback)
{
    if (index > 0 && index < tables.colors.size() && tables.colors.at(index).isValid())
        return tables.colors.at(index);
    return fallback;
}

} // namespace

void setWidths(QTextTableFormat& format, const QList<QTextLength>& widths)
{
    format.setColumnWidthConstraints(widths);
    keyContents(format);
}

QTextTableFormat tableFormat(const TablePlan& plan)
{
    const RowDefinition& first = plan.definitionOf(0);
    QTextTableFormat format;
    format.setCellSpacing(0);
    format.setBorder(0); // cells draw the borders the file gives them, and only those
    format.setBorderCollapse(true);
    format.setCellPadding(first.gap >= 0 ? twipsToPixels(first.gap) : 0);
    if (first.alignment == 1)
        format.setAlignment(Qt::AlignHCenter);
    else if (first.alignment == 2)
        format.setAlignment(Qt::AlignRight);
    // \trleft places the first cell's left edge, into the margin when it is less than
    // nothing (a table whose text lines up with the paragraphs' has -\trgaph).
    if (first.left != 0)
        format.setLeftMargin(twipsToPixels(first.left));
    QList<QTextLength> widths;
    int left = plan.leftEdge;
    for (const int right : plan.edges) {
        widths.append(QTextLength(QTextLength::FixedLength, twipsToPixels(std::max(right - left, 1))));
        left = right;
    }
    setWidths(format, widths);
    int header = 0;
    while (header < int(plan.rows.size()) && plan.definitionOf(header).header)
        ++header;
    if (header > 0 && header < int(plan.rows.size()))
        format.setHeaderRowCount(header);
    return format;
}

bool hasCellFormat(const RowDefinition& row)
{
    const auto styled = [](const BorderLine& line) { return line.present(); };
    if (row.gap > 0 || row.keepTogether || std::any_of(row.borders.begin(), row.borders.end(), styled)
        || std::any_of(row.padding.begin(), row.padding.end(), [](int p) { return p >= 0; }))
        return true;
    return std::any_of(row.cells.begin(), row.cells.end(), [&styled](const CellDefinition& cell) {
        return cell.shading != 0 || cell.verticalAlignment != 0 || cell.textFlow != kTextAcross
            || std::any_of(cell.padding.begin(), cell.padding.end(), [](int p) { return p >= 0; })
            || std::any_of(cell.borders.begin(), cell.borders.end(), styled);
    });
}

QTextTableCellFormat cellFormat(const CellDefinition& def, const RowDefinition& row,
                                const std::array<BorderLine, 4>& fallback, const DocumentTables& tables)
{
    QTextTableCellFormat format;
    if (row.keepTogether)
        format.setProperty(kKeepRowTogether, true);
    int rowSides = 0;
    for (int side = 0; side < 4; ++side) {
        const bool own = def.borders[std::size_t(side)].given;
        const BorderLine& line = own ? def.borders[std::size_t(side)] : fallback[std::size_t(side)];
        if (!line.present())
            continue;
        if (!own)
            rowSides |= 1 << side;
        const QBrush brush(colorAt(tables, line.color, Qt::black));
        const auto style = QTextFrameFormat::BorderStyle(line.style);
        switch (side) {
        case Top:
            format.setTopBorder(borderPixels(line));
            format.setTopBorderStyle(style);
            format.setTopBorderBrush(brush);
            break;
        case Left:
            format.setLeftBorder(borderPixels(line));
            format.setLeftBorderStyle(style);
            format.setLeftBorderBrush(brush);
            break;
        case Bottom:
            format.setBottomBorder(borderPixels(line));
            format.setBottomBorderStyle(style);
            format.setBottomBorderBrush(brush);
            break;
        default:
            format.setRightBorder(borderPixels(line));
            format.setRightBorderStyle(style);
            format.setRightBorderBrush(brush);
            break;
        }
    }
    if (rowSides != 0)
        format.setProperty(kRowBorderSides, rowSides);
    if (def.textFlow != kTextAcross)
        format.setProperty(kCellTextFlow, int(def.textFlow));
    if (const QColor shade = colorAt(tables, def.shading, QColor()); shade.isValid())
        format.setBackground(shade);
    if (def.verticalAlignment == 1)
        format.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    else if (def.verticalAlignment == 2)
        format.setVerticalAlignment(QTextCharFormat::AlignBottom);
    // The cell's own padding, else the row's. \trgaph is the room left and right of a cell's
    // text: the table's padding gives it, and the cell takes none above and below its text
    // unless it or the row asks for it.
    const auto padding = [&](BorderSide side) { return def.padding[side] >= 0 ? def.padding[side] : row.padding[side]; };
    if (padding(Top) >= 0 || row.gap > 0)
        format.setTopPadding(twipsToPixels(std::max(padding(Top), 0)));
    if (padding(Left) >= 0)
        format.setLeftPadding(twipsToPixels(padding(Left)));
    if (padding(Bottom) >= 0 || row.gap > 0)
        format.setBottomPadding(twipsToPixels(std::max(padding(Bottom), 0)));
    if (padding(Right) >= 0)
        format.setRightPadding(twipsToPixels(padding(Right)));
    return format;
}

} // namespace quillstow::rtf
