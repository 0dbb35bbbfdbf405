// Reading time of the input shapes whose formats or tables grow with the document: each
// case runs at two sizes four times apart, so time per repetition shows whether reading
// stays linear (the same figure at both sizes) or not.

#include "rtf/Codec.h"
#include "rtf/ListNumbering.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <benchmark/benchmark.h>

using namespace quillstow;

namespace {

const QByteArray kHeader = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}}";

// Every paragraph with tab stops of its own.
QByteArray ownTabStops(int n)
{
    QByteArray rtf = kHeader;
    for (int i = 0; i < n; ++i)
        rtf += "\\pard\\tx" + QByteArray::number(i + 2) + "\\tx1 p\\par\n";
    return rtf + '}';
}

// One long numbered list.
QByteArray longList(int n)
{
    QByteArray rtf = kHeader
        + "{\\*\\listtable{\\list{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}}\\listid1}}"
          "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}";
    for (int i = 0; i < n; ++i)
        rtf += "\\pard{\\listtext " + QByteArray::number(i + 1) + ".\\tab}\\ls1 item\\par\n";
    return rtf + '}';
}

// A table whose every row has cell widths of its own.
QByteArray ownCellWidths(int n)
{
    QByteArray rtf = kHeader;
    for (int i = 0; i < n; ++i) {
        rtf += "\\trowd\\cellx" + QByteArray::number(1000 + i) + "\\cellx" + QByteArray::number(5000 + i)
            + "\\pard\\intbl a\\cell b\\cell\\row\n";
    }
    return rtf + "\\pard after\\par}";
}

// A table of n rows of `columns` cells with one row definition.
QByteArray table(int n, int columns)
{
    QByteArray definition = "\\trowd";
    for (int c = 1; c <= columns; ++c)
        definition += "\\cellx" + QByteArray::number(c * 150);
    QByteArray row = definition + "\\pard\\intbl";
    for (int c = 0; c < columns; ++c)
        row += " x\\cell";
    row += "\\row\n";
    QByteArray rtf = kHeader;
    rtf.reserve(rtf.size() + row.size() * n + 32);
    for (int i = 0; i < n; ++i)
        rtf += row;
    return rtf + "\\pard after\\par}";
}

// Seconds of reading per repetition of the pattern: flat when reading is linear.
void perRepetition(benchmark::State& state)
{
    state.counters["per_repetition"] = benchmark::Counter(
        double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void readEach(benchmark::State& state, const QByteArray& rtf)
{
    for (auto _ : state) {
        QTextDocument document;
        rtf::read(rtf, document);
        benchmark::DoNotOptimize(document.characterCount());
    }
    perRepetition(state);
}

void BM_LongList(benchmark::State& state) { readEach(state, longList(int(state.range(0)))); }
void BM_OwnTabStops(benchmark::State& state) { readEach(state, ownTabStops(int(state.range(0)))); }
void BM_OwnCellWidths(benchmark::State& state) { readEach(state, ownCellWidths(int(state.range(0)))); }
void BM_Table5Columns(benchmark::State& state) { readEach(state, table(int(state.range(0)), 5)); }
void BM_Table63Columns(benchmark::State& state) { readEach(state, table(int(state.range(0)), 63)); }

// The floor for the table cases: the same table made at its size through a cursor, each
// cell's text inserted at its end, as a reader must.
void BM_TableFloor(benchmark::State& state)
{
    const int rows = int(state.range(0));
    const int columns = int(state.range(1));
    for (auto _ : state) {
        QTextDocument document;
        QTextCursor cursor(&document);
        cursor.beginEditBlock();
        QTextTable* table = cursor.insertTable(rows, columns);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c)
                table->cellAt(r, c).lastCursorPosition().insertText(QStringLiteral("x"));
        }
        cursor.endEditBlock();
        benchmark::DoNotOptimize(document.characterCount());
    }
    perRepetition(state);
}

// The numbers a long list shows, counted again as after an edit, and the list written.
void BM_LongListNumbers(benchmark::State& state)
{
    QTextDocument document;
    rtf::read(longList(int(state.range(0))), document);
    for (auto _ : state) {
        const rtf::ListNumbering numbering(document);
        benchmark::DoNotOptimize(numbering.markerText(document.lastBlock()));
    }
    perRepetition(state);
}

void BM_WriteLongList(benchmark::State& state)
{
    QTextDocument document;
    rtf::read(longList(int(state.range(0))), document);
    for (auto _ : state)
        benchmark::DoNotOptimize(rtf::write(document).size());
    perRepetition(state);
}

// A paste of the tab-stop shape into a document that already holds text.
void BM_PasteOwnTabStops(benchmark::State& state)
{
    const QByteArray rtf = ownTabStops(int(state.range(0)));
    for (auto _ : state) {
        QTextDocument document;
        document.setPlainText(QStringLiteral("before after"));
        QTextCursor cursor(&document);
        cursor.setPosition(7);
        rtf::insert(rtf, cursor);
        benchmark::DoNotOptimize(document.characterCount());
    }
    perRepetition(state);
}

BENCHMARK(BM_LongList)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LongListNumbers)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteLongList)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OwnTabStops)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PasteOwnTabStops)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OwnCellWidths)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Table5Columns)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TableFloor)->Args({10000, 5})->Args({40000, 5})->Args({10000, 63})->Args({40000, 63})
    ->Unit(benchmark::kMillisecond)->Iterations(1);
// Just past a power of two rows, and the two sizes of the other cases.
BENCHMARK(BM_Table63Columns)->Arg(2049)->Arg(8193)->Arg(10000)->Arg(40000)
    ->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
