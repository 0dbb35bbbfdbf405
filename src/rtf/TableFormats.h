#pragma once

#include "rtf/ReaderState.h"
#include "rtf/Tables.h"

#include <QList>
#include <QTextLength>
#include <QTextTableCellFormat>
#include <QTextTableFormat>

#include <array>

namespace quillstow::rtf {

// The format of a table made from its plan: its columns' widths, its header rows, and cells
// that draw only the borders the file gives them.
QTextTableFormat tableFormat(const TablePlan& plan);
// Column widths, with the key their list needs (FormatKey.h).
void setWidths(QTextTableFormat& format, const QList<QTextLength>& widths);
// The row's cells have borders, shading, padding or an alignment of their own.
bool hasCellFormat(const RowDefinition& row);
// A cell's format from its definition, the row's, and the row's borders for the sides the
// cell gives none (`fallback`, by BorderSide).
QTextTableCellFormat cellFormat(const CellDefinition& def, const RowDefinition& row,
                                const std::array<BorderLine, 4>& fallback, const DocumentTables& tables);

} // namespace quillstow::rtf
