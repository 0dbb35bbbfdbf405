#pragma once

#include "rtf/NestedRows.h"
#include "rtf/ReaderState.h"
#include "rtf/Tables.h"

#include <array>
#include <functional>
#include <vector>

class QTextCharFormat;
class QTextTable;

namespace quillstow::rtf {

class DocumentBuilder;

// The tables a DocumentBuilder makes, on its cursor and between its blocks: each table at
// the outer level made once at its size from the plan read ahead, with its merged cells and
// its cells' borders, and the tables inside cells, at the size read ahead too.
class TableBuilder final {
public:
    TableBuilder(DocumentBuilder& builder, const DocumentTables& tables) : m_builder(builder), m_tables(tables) {}

    // Reads ahead for the shape of the table that starts here; the argument is the number
    // of the first row's \cell words already read.
    void setPlanner(std::function<TablePlan(int)> planner) { m_planner = std::move(planner); }
    // Reads ahead for the size of the table inside a cell that starts here, at this depth.
    void setNestedMeasure(std::function<NestedTableSize(int)> measure) { m_nestedMeasure = std::move(measure); }

    bool inTable() const { return m_table != nullptr; }
    // The tables open are not the ones the paragraph is in.
    bool outOfStep(const ParaState& para) const
    {
        return para.inTable != (m_table != nullptr) || m_rowEnded || (m_table && nestingOutOfStep(para));
    }
    // Enters, leaves or moves on in the tables the paragraph is in.
    void sync(const ParaState& para, int cellsRead = 0);
    void leave();
    // Something went into the current cell.
    void noteContent() { m_cellContent = true; }

    void endCell(const ParaState& para, const CharState& chr);
    void endRow();
    // \nestcell and \nestrow: the ends of a cell and a row of a table inside a cell. The
    // file gives an inner row's definition at the row's end, with \nestrow.
    void endNestedCell(const ParaState& para);
    void endNestedRow(const RowDefinition& row);
    // A mark at the start of a cell keeps the cell's format, which Qt keeps there.
    void keepCellFormat(QTextCharFormat& mark) const;

private:
    struct InnerTable {
        QTextTable* table = nullptr;
        int row = 0;
        int cell = 0; // the row's \nestcell words read so far
        bool rowEnded = false;
    };

    void enter(int cellsRead);
    void formatCells();
    void startNextRow();
    void moveToRowCell();
    // Tables inside cells.
    static std::size_t innerDepth(const ParaState& para);
    bool nestingOutOfStep(const ParaState& para) const;
    void syncNesting(const ParaState& para);
    QTextTable* currentTable() const;
    void enterInner();
    void growInner(InnerTable& inner);
    void leaveInner();
    void moveToInnerCell();

    DocumentBuilder& m_builder;
    const DocumentTables& m_tables;
    std::function<TablePlan(int)> m_planner;
    std::function<NestedTableSize(int)> m_nestedMeasure;
    TablePlan m_plan;
    QTextTable* m_table = nullptr;
    int m_row = 0;
    int m_cell = 0;           // the row's \cell words read so far
    bool m_rowEnded = false;
    bool m_covered = false;   // the cursor is in a cell that a merged cell covers
    bool m_cellContent = false; // something went into the current cell
    bool m_shared = false;      // the current cell held text of an earlier one when entered
    std::vector<InnerTable> m_inner; // the tables inside the current cell, outermost first
};

} // namespace quillstow::rtf
