// The codec against honest floors and against Qt's HTML, on generated documents of about
// 1 MB (10 000 paragraphs) and 11 MB (100 000 paragraphs): mixed character formatting in
// several fonts and colours, with some lists and a table.
//
// The read floor is the least any reader can cost: it builds the very document the
// reader builds (the same blocks, fragments and formats, taken from the reader's own
// output), through a cursor, with undo off as the reader has it, and with nothing to
// parse. Both documents are checked to agree before anything is timed.

#include "AllocationCounter.h"
#include "Alternate.h"
#include "GeneratedDocument.h"

#include "rtf/Codec.h"

#include <QHash>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <benchmark/benchmark.h>

#include <ctime>
#include <map>
#include <variant>
#include <vector>

using namespace quillstow;

namespace {

constexpr int kPairs = 7;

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

// A document as plain data: what the reader made, to be built again without parsing.
struct Shape {
    std::vector<std::variant<Block, Table>> items;
    std::vector<QTextListFormat> lists;
};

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

struct Fixture {
    QByteArray rtf;
    QTextDocument read; // what the reader makes of `rtf`: the document saving writes
    Shape shape;
    QString html;
    bool floorAgrees = false;

    explicit Fixture(int paragraphs)
    {
        QTextDocument generated;
        bench::generateDocument(paragraphs, generated);
        rtf = rtf::write(generated);
        rtf::read(rtf, read);
        shape = ShapeTaker().take(read);
        QTextDocument floor;
        FloorBuilder(shape, floor).build();
        const Counts reader = countsOf(read);
        const Counts built = countsOf(floor);
        // The floor is made from what the reader built; that must be the generated text.
        floorAgrees = reader == built && floor.toRawText() == read.toRawText()
            && read.toRawText() == generated.toRawText();
        std::fprintf(stderr,
                     "%d paragraphs, %.1f MB of RTF: reader %d blocks, %d fragments, %d formats; "
                     "floor %d blocks, %d fragments, %d formats\n",
                     paragraphs, double(rtf.size()) / 1e6, reader.blocks, reader.fragments,
                     reader.formats, built.blocks, built.fragments, built.formats);
        html = read.toHtml();
    }
};

Fixture& fixture(int paragraphs)
{
    static std::map<int, std::unique_ptr<Fixture>> fixtures;
    auto& slot = fixtures[paragraphs];
    if (!slot)
        slot = std::make_unique<Fixture>(paragraphs);
    return *slot;
}

double processCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void BM_ReadVsFloor(benchmark::State& state)
{
    Fixture& input = fixture(int(state.range(0)));
    if (!input.floorAgrees) {
        state.SkipWithError("the floor does not build the reader's document");
        return;
    }
    // Besides the time each takes, the CPU time each spends.
    std::vector<double> readCpu;
    std::vector<double> floorCpu;
    const auto onCpu = [](std::vector<double>& into, auto&& job) {
        const double before = processCpuMs();
        const double ms = bench::timeOnce(job);
        into.push_back(processCpuMs() - before);
        return ms;
    };
    for (auto _ : state) {
        const bench::Comparison result = bench::alternate(
            kPairs,
            [&] {
                QTextDocument document;
                return onCpu(readCpu, [&] { rtf::read(input.rtf, document); });
            },
            [&] {
                QTextDocument document;
                return onCpu(floorCpu, [&] { FloorBuilder(input.shape, document).build(); });
            });
        bench::report(state, result, "read", "floor");
    }
    state.counters["read_cpu_ms"] = bench::median(readCpu);
    state.counters["cpu_ratio"] = bench::median(readCpu) / std::max(bench::median(floorCpu), 1e-3);
    state.counters["input_MB"] = double(input.rtf.size()) / 1e6;
}

void BM_WriteVsToHtml(benchmark::State& state)
{
    Fixture& input = fixture(int(state.range(0)));
    for (auto _ : state) {
        const bench::Comparison result = bench::alternate(
            kPairs,
            [&] { return bench::timeOnce([&] { benchmark::DoNotOptimize(rtf::write(input.read).size()); }); },
            [&] { return bench::timeOnce([&] { benchmark::DoNotOptimize(input.read.toHtml().size()); }); });
        bench::report(state, result, "write", "toHtml");
    }
}

void BM_SetHtml(benchmark::State& state)
{
    const QString& html = fixture(int(state.range(0))).html;
    for (auto _ : state) {
        QTextDocument document;
        document.setHtml(html);
        benchmark::DoNotOptimize(document.characterCount());
    }
    state.counters["input_MB"] = double(html.toUtf8().size()) / 1e6;
}

// Heap in use at the peak of reading, against what the finished document keeps.
void BM_ReadPeakMemory(benchmark::State& state)
{
    const QByteArray& bytes = fixture(int(state.range(0))).rtf;
    double peak = 0;
    double kept = 0;
    for (auto _ : state) {
        const std::size_t before = bench::heapInUse();
        bench::resetHeapPeak();
        auto* document = new QTextDocument;
        rtf::read(bytes, *document);
        peak = double(bench::heapPeak() - before);
        kept = double(bench::heapInUse() - before);
        delete document;
    }
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["document_MB"] = kept / 1e6;
    state.counters["peak_per_document"] = kept > 0 ? peak / kept : 0;
}

constexpr int kSmall = bench::kLargeParagraphs / 10;

BENCHMARK(BM_ReadVsFloor)->Arg(kSmall)->Arg(bench::kLargeParagraphs)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WriteVsToHtml)->Arg(kSmall)->Arg(bench::kLargeParagraphs)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SetHtml)->Arg(bench::kLargeParagraphs)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReadPeakMemory)->Arg(bench::kLargeParagraphs)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
