// quillstow-rtf convert against unrtf --html, each run as its own process on the same
// generated document of about 1, 10 and 50 MB, in turn. Both read the whole file and
// write the whole result: ours to a file, unrtf to /dev/null.

#include "Alternate.h"
#include "GeneratedDocument.h"

#include "rtf/Codec.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>

using namespace quillstow;

namespace {

// The generated document's paragraphs per megabyte of RTF.
constexpr double kParagraphsPerMegabyte = bench::kLargeParagraphs / 11.6;

struct Input {
    QTemporaryDir folder;
    QString rtf;
    QString output;
    double megabytes = 0;

    explicit Input(int wantedMegabytes)
    {
        QTextDocument document;
        bench::generateDocument(int(wantedMegabytes * kParagraphsPerMegabyte), document);
        const QByteArray bytes = rtf::write(document);
        megabytes = double(bytes.size()) / 1e6;
        rtf = folder.filePath(u"input.rtf"_qs);
        output = folder.filePath(u"output.rtf"_qs);
        QFile file(rtf);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            rtf.clear();
    }
};

Input& input(int megabytes)
{
    static std::map<int, std::unique_ptr<Input>> inputs;
    auto& slot = inputs[megabytes];
    if (!slot)
        slot = std::make_unique<Input>(megabytes);
    return *slot;
}

// Milliseconds from start to exit, or a negative number when the program failed.
double runProgram(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    bool ok = false;
    const double ms = bench::timeOnce([&] {
        process.start(program, arguments);
        ok = process.waitForStarted(-1) && process.waitForFinished(-1);
    });
    return ok && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 ? ms : -1;
}

void BM_ConvertVsUnrtf(benchmark::State& state)
{
    const QString unrtf = QStandardPaths::findExecutable(u"unrtf"_qs);
    if (unrtf.isEmpty()) {
        state.SkipWithError("unrtf is not installed");
        return;
    }
    Input& in = input(int(state.range(0)));
    if (in.rtf.isEmpty()) {
        state.SkipWithError("the input could not be written");
        return;
    }
    const QString ours = QStringLiteral(QUILLSTOW_RTF_TOOL);
    const QStringList oursArguments{u"convert"_qs, in.rtf, in.output};
    const QStringList theirArguments{u"--html"_qs, in.rtf};
    for (auto _ : state) {
        const bench::Comparison result = bench::alternate(
            int(state.range(1)), [&] { return runProgram(ours, oursArguments); },
            [&] { return runProgram(unrtf, theirArguments); });
        const auto failed = [](double ms) { return ms < 0; };
        if (std::any_of(result.a.begin(), result.a.end(), failed)
            || std::any_of(result.b.begin(), result.b.end(), failed)) {
            state.SkipWithError("a converter failed on the input");
            return;
        }
        bench::report(state, result, "convert", "unrtf");
    }
    state.counters["input_MB"] = in.megabytes;
}

// Megabytes of input, pairs of runs.
BENCHMARK(BM_ConvertVsUnrtf)
    ->Args({1, 7})
    ->Args({10, 7})
    ->Args({50, 5})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
