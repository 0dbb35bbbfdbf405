#include "ReadFloor.h"

#include <QHash>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <variant>
#include <vector>

namespace quillstow::bench {
// The parts of a Shape, which the header names only.
namespace parts {

struct Run {
    QString text;
    QTextCharFormat format;
};

struct Block {
    QTextBlockFormat format; // without its list: the floor makes lists of its own
    QTextCharFormat charFormat;
    int list = -1; // index into Shape::lists
    std::vector<Run> runs;
};

struct Cell {
    int row = 0;
    int column = 0;
    int rowSpan = 1;
    int columnSpan = 1;
    QTextTableCellFormat format;
    std::vector<Block> blocks;
};

struct Table {
    int rows = 0;
    int columns = 0;
    QTextTableFormat format;
    std::vector<Cell> cells;
};

} // namespace parts

// A document as plain data: what the reader made, to be built again without parsing.
struct Shape {
    std::vector<std::variant<parts::Block, parts::Table>> items;
    std::vector<QTextListFormat> lists;
};

namespace {

using namespace parts;

class ShapeTaker final {
public:
    Shape take(const QTextDocument& document)
    {
        for (auto it = document.rootFrame()->begin(); !it.atEnd(); ++it) {
            if (auto* table = qobject_cast<QTextTable*>(it.currentFrame()))
                m_shape.items.emplace_back(takeTable(*table));
            else if (it.currentBlock().isValid())
                m_shape.items.emplace_back(takeBlock(it.currentBlock()));
        }
        return std::move(m_shape);
    }

private:
    Block takeBlock(const QTextBlock& source)
    {
        Block block;
        block.format = source.blockFormat();
        block.format.clearProperty(QTextFormat::ObjectIndex);
        block.charFormat = source.charFormat();
        if (const QTextList* list = source.textList()) {
            auto found = m_lists.constFind(list);
            if (found == m_lists.cend()) {
                found = m_lists.insert(list, int(m_shape.lists.size()));
                m_shape.lists.push_back(list->format());
            }
            block.list = *found;
        }
        for (auto it = source.begin(); !it.atEnd(); ++it)
            block.runs.push_back({it.fragment().text(), it.fragment().charFormat()});
        return block;
    }

    Table takeTable(const QTextTable& source)
    {
        Table table;
        table.rows = source.rows();
        table.columns = source.columns();
        table.format = source.format();
        for (int row = 0; row < table.rows; ++row) {
            for (int column = 0; column < table.columns; ++column) {
                const QTextTableCell cell = source.cellAt(row, column);
                if (cell.row() != row || cell.column() != column)
                    continue; // covered by a merged cell
                Cell taken{row, column, cell.rowSpan(), cell.columnSpan(),
                           cell.format().toTableCellFormat(), {}};
                for (auto it = cell.begin(); it != cell.end(); ++it) {
                    if (it.currentBlock().isValid())
                        taken.blocks.push_back(takeBlock(it.currentBlock()));
                }
                table.cells.push_back(std::move(taken));
            }
        }
        return table;
    }

    Shape m_shape;
    QHash<const QTextList*, int> m_lists;
};

class FloorBuilder final {
public:
    FloorBuilder(const Shape& shape, QTextDocument& document)
        : m_shape(shape), m_document(document), m_cursor(&document), m_lists(shape.lists.size(), nullptr)
    {
    }

    void build()
    {
        m_document.setUndoRedoEnabled(false);
        m_document.clear();
        m_cursor = QTextCursor(&m_document);
        m_cursor.beginEditBlock();
        bool fresh = true; // the cursor stands in an empty block of its own
        for (const auto& item : m_shape.items) {
            if (const auto* block = std::get_if<Block>(&item)) {
                addBlock(m_cursor, *block, fresh);
                fresh = false;
            } else {
                addTable(std::get<Table>(item));
                fresh = true; // a table is always followed by a block
            }
        }
        m_cursor.endEditBlock();
    }

private:
    void addBlock(QTextCursor& cursor, const Block& block, bool fresh)
    {
        if (fresh) {
            cursor.setBlockFormat(block.format);
            cursor.setBlockCharFormat(block.charFormat);
        } else {
            cursor.insertBlock(block.format, block.charFormat);
        }
        if (block.list >= 0) {
            QTextList*& list = m_lists[std::size_t(block.list)];
            if (list)
                list->add(cursor.block());
            else
                list = cursor.createList(m_shape.lists[std::size_t(block.list)]);
        }
        for (const Run& run : block.runs) {
            if (run.format.isImageFormat()) {
                for (qsizetype i = 0; i < run.text.size(); ++i)
                    cursor.insertImage(run.format.toImageFormat());
            } else {
                cursor.insertText(run.text, run.format);
            }
        }
    }

    void addTable(const Table& table)
    {
        QTextTable* made = m_cursor.insertTable(table.rows, table.columns, table.format);
        for (const Cell& cell : table.cells) {
            if (cell.rowSpan > 1 || cell.columnSpan > 1)
                made->mergeCells(cell.row, cell.column, cell.rowSpan, cell.columnSpan);
            QTextTableCell target = made->cellAt(cell.row, cell.column);
            target.setFormat(cell.format);
            QTextCursor cursor = target.firstCursorPosition();
            bool fresh = true;
            for (const Block& block : cell.blocks) {
                addBlock(cursor, block, fresh);
                fresh = false;
            }
        }
        m_cursor = made->lastCursorPosition();
        m_cursor.movePosition(QTextCursor::NextBlock);
    }

    const Shape& m_shape;
    QTextDocument& m_document;
    QTextCursor m_cursor;
    std::vector<QTextList*> m_lists;
};

struct Counts {
    int blocks = 0;
    int fragments = 0;
    int formats = 0; // in use: a reader may leave formats behind that nothing refers to
    int characters = 0;
    bool operator==(const Counts&) const = default;
};

void noteFrameFormats(const QTextFrame* frame, QSet<int>& used)
{
    used.insert(frame->formatIndex());
    for (const QTextFrame* child : frame->childFrames())
        noteFrameFormats(child, used);
}

Counts countsOf(const QTextDocument& document)
{
    Counts counts;
    counts.blocks = document.blockCount();
    counts.characters = document.characterCount();
    QSet<int> used;
    noteFrameFormats(document.rootFrame(), used);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        used.insert(block.blockFormatIndex());
        used.insert(block.charFormatIndex());
        if (const QTextList* list = block.textList())
            used.insert(list->formatIndex());
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            ++counts.fragments;
            used.insert(it.fragment().charFormatIndex());
        }
    }
    counts.formats = int(used.size());
    return counts;
}

} // namespace

ReadFloor::ReadFloor(const QTextDocument& read) : m_shape(std::make_unique<Shape>(ShapeTaker().take(read))) {}

ReadFloor::~ReadFloor() = default;

void ReadFloor::build(QTextDocument& document) const
{
    FloorBuilder(*m_shape, document).build();
}

bool ReadFloor::agreesWith(const QTextDocument& read) const
{
    QTextDocument floor;
    build(floor);
    return countsOf(floor) == countsOf(read) && floor.toRawText() == read.toRawText();
}

} // namespace quillstow::bench
