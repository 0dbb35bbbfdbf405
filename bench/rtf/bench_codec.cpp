// The codec against honest floors, on three sets of input (CodecInputs.h): files LibreOffice
// wrote, our generator's documents, and LibreOffice's documents as our writer saves them.
//
// Reading is timed against ReadFloor (the very document the reader builds, built again
// through a cursor with nothing to parse, checked to agree before anything is timed),
// writing against WriteFloor (every fragment's text and format number). The two sides take
// turns, and the ratio of wall time and the ratio of processor time (every thread's) are
// given side by side, pair by pair; a goal is met only when both are within it.

#include "Alternate.h"
#include "AllocationCounter.h"
#include "CodecInputs.h"
#include "ReadFloor.h"
#include "WriteFloor.h"

#include "rtf/Codec.h"

#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <stop_token>
#include <thread>

using namespace quillstow;

namespace {

constexpr int kPairs = 7;
// Reading and writing may cost a quarter more than the least that building or walking the
// document costs: what parsing, formats and escaping add.
constexpr double kReadGoal = 1.25;
constexpr double kWriteGoal = 1.25;
// The benchmarks have fonts, as the program has.
const rtf::ReadOptions kFonts{{}, rtf::Fonts::Installed};

// The document the reader makes of an input, and the floor that builds it again. One at a
// time: the large documents take hundreds of megabytes each.
struct Fixture {
    std::string name;
    QTextDocument read;
    std::unique_ptr<bench::ReadFloor> floor;
    bool floorAgrees = false;
};

Fixture* fixture(benchmark::State& state, const std::string& name)
{
    const bench::CodecInput& input = bench::codecInput(name);
    if (!input.missing.empty()) {
        state.SkipWithError(input.missing.c_str());
        return nullptr;
    }
    static std::unique_ptr<Fixture> current;
    if (!current || current->name != name) {
        current.reset();
        current = std::make_unique<Fixture>();
        current->name = name;
        rtf::read(input.rtf, current->read, kFonts);
        current->floor = std::make_unique<bench::ReadFloor>(current->read);
        current->floorAgrees = current->floor->agreesWith(current->read);
    }
    state.counters["input_MB"] = double(input.rtf.size()) / 1e6;
    return current.get();
}

void BM_Read(benchmark::State& state, const std::string& name)
{
    Fixture* input = fixture(state, name);
    if (!input)
        return;
    if (!input->floorAgrees) {
        state.SkipWithError("the floor does not build the reader's document");
        return;
    }
    const QByteArray& rtf = bench::codecInput(name).rtf;
    for (auto _ : state) {
        const bench::CostComparison result = bench::alternateCosts(
            kPairs,
            [&] {
                QTextDocument document;
                return bench::costOnce([&] { rtf::read(rtf, document, kFonts); });
            },
            [&] {
                QTextDocument document;
                return bench::costOnce([&] { input->floor->build(document); });
            });
        bench::reportCosts(state, result, "read", "floor", kReadGoal);
    }
}

void BM_Write(benchmark::State& state, const std::string& name)
{
    Fixture* input = fixture(state, name);
    if (!input)
        return;
    for (auto _ : state) {
        const bench::CostComparison result = bench::alternateCosts(
            kPairs,
            [&] { return bench::costOnce([&] { benchmark::DoNotOptimize(rtf::write(input->read, {rtf::Fonts::Installed}).size()); }); },
            [&] { return bench::costOnce([&] { benchmark::DoNotOptimize(bench::writeFloor(input->read).size()); }); });
        bench::reportCosts(state, result, "write", "floor", kWriteGoal);
    }
}

// Qt's own HTML reader on the same document, for scale.
void BM_SetHtml(benchmark::State& state, const std::string& name)
{
    Fixture* input = fixture(state, name);
    if (!input)
        return;
    const QString html = input->read.toHtml();
    for (auto _ : state) {
        QTextDocument document;
        document.setHtml(html);
        benchmark::DoNotOptimize(document.characterCount());
    }
    state.counters["html_MB"] = double(html.toUtf8().size()) / 1e6;
}

// Heap in use at the peak of reading, against what the finished document keeps.
void BM_ReadPeakMemory(benchmark::State& state, const std::string& name)
{
    const bench::CodecInput& input = bench::codecInput(name);
    if (!input.missing.empty()) {
        state.SkipWithError(input.missing.c_str());
        return;
    }
    double peak = 0;
    double kept = 0;
    for (auto _ : state) {
        const std::size_t before = bench::heapInUse();
        bench::resetHeapPeak();
        auto* document = new QTextDocument;
        rtf::read(input.rtf, *document, kFonts);
        peak = double(bench::heapPeak() - before);
        kept = double(bench::heapInUse() - before);
        delete document;
    }
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["document_MB"] = kept / 1e6;
    state.counters["peak_per_document"] = kept > 0 ? peak / kept : 0;
}

// How long a read goes on once a stop is asked for, from another thread as Cancel asks it,
// at moments through the read: the longest and the median, in milliseconds.
void BM_StopLatency(benchmark::State& state, const std::string& name)
{
    const bench::CodecInput& input = bench::codecInput(name);
    if (!input.missing.empty()) {
        state.SkipWithError(input.missing.c_str());
        return;
    }
    using Clock = std::chrono::steady_clock;
    std::vector<double> latencies;
    for (auto _ : state) {
        for (const int after : {5, 10, 20, 40, 80, 120, 160, 200, 240}) {
            QTextDocument document;
            std::stop_source source;
            Clock::time_point asked;
            std::thread canceller([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(after));
                asked = Clock::now();
                source.request_stop();
            });
            const rtf::ReadStatus status = rtf::read(input.rtf, document, {source.get_token(), rtf::Fonts::Installed});
            const Clock::time_point returned = Clock::now();
            canceller.join();
            if (status == rtf::ReadStatus::Stopped)
                latencies.push_back(std::chrono::duration<double, std::milli>(returned - asked).count());
        }
    }
    if (latencies.empty()) {
        state.SkipWithError("every read was over before its stop");
        return;
    }
    state.counters["stops"] = double(latencies.size());
    state.counters["latency_ms"] = bench::median(latencies);
    state.counters["latency_max_ms"] = *std::max_element(latencies.begin(), latencies.end());
}

const std::vector<std::string> kInputs = {"report-2mb",     "report-12mb",       "novel-2mb",
                                          "novel-12mb",     "generated-1mb",     "generated-11mb",
                                          "saved-report-12mb", "saved-novel-12mb"};

// Each input's read and write one after the other, so that one document is made at a time.
const bool kRegistered = [] {
    for (const std::string& name : kInputs) {
        benchmark::RegisterBenchmark(("BM_Read/" + name).c_str(), BM_Read, name)
            ->Unit(benchmark::kMillisecond)->Iterations(1);
        benchmark::RegisterBenchmark(("BM_Write/" + name).c_str(), BM_Write, name)
            ->Unit(benchmark::kMillisecond)->Iterations(1);
    }
    for (const std::string name : {"report-12mb", "generated-11mb"}) {
        benchmark::RegisterBenchmark(("BM_SetHtml/" + name).c_str(), BM_SetHtml, name)
            ->Unit(benchmark::kMillisecond)->Iterations(1);
        benchmark::RegisterBenchmark(("BM_ReadPeakMemory/" + name).c_str(), BM_ReadPeakMemory, name)
            ->Unit(benchmark::kMillisecond)->Iterations(1);
        benchmark::RegisterBenchmark(("BM_StopLatency/" + name).c_str(), BM_StopLatency, name)
            ->Unit(benchmark::kMillisecond)->Iterations(1);
    }
    return true;
}();

} // namespace
