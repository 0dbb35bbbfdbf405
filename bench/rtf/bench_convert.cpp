// quillstow-rtf convert against unrtf --html, each run as its own process on the same
// document, in turn: generated ones of about 1, 10 and 50 MB, and files LibreOffice wrote
// (CodecInputs.h). Both read the whole file and write the whole result: ours to a file,
// unrtf to /dev/null. Wall time and the processes' own processor time, side by side.
//
// And a folder of small real documents converted in one call against one call per file.

#include "Alternate.h"
#include "CodecInputs.h"
#include "GeneratedDocument.h"

#include "rtf/Codec.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

using namespace quillstow;

namespace {

// Converting may take as long as unrtf takes to turn the file into HTML.
constexpr double kGoal = 1.0;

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
        const QByteArray bytes = rtf::write(document, {rtf::Fonts::Installed});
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

double childrenCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto ms = [](const timeval& time) { return double(time.tv_sec) * 1e3 + double(time.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// The run from start to exit, and the program's processor time; a negative wall time when
// the program failed.
bench::Cost runProgram(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    bool ok = false;
    const double cpuBefore = childrenCpuMs();
    const double ms = bench::timeOnce([&] {
        process.start(program, arguments);
        ok = process.waitForStarted(-1) && process.waitForFinished(-1);
    });
    const double cpu = childrenCpuMs() - cpuBefore;
    const bool succeeded = ok && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return {succeeded ? ms : -1, cpu};
}

void convert(benchmark::State& state, const QString& rtf, const QString& output, int pairs)
{
    const QString unrtf = QStandardPaths::findExecutable(u"unrtf"_qs);
    if (unrtf.isEmpty()) {
        state.SkipWithError("unrtf is not installed");
        return;
    }
    const QString ours = QStringLiteral(QUILLSTOW_RTF_TOOL);
    const QStringList oursArguments{u"convert"_qs, rtf, output};
    const QStringList theirArguments{u"--html"_qs, rtf};
    for (auto _ : state) {
        const bench::CostComparison result = bench::alternateCosts(
            pairs, [&] { return runProgram(ours, oursArguments); }, [&] { return runProgram(unrtf, theirArguments); });
        const auto failed = [](const bench::Cost& cost) { return cost.wall < 0; };
        if (std::any_of(result.a.begin(), result.a.end(), failed)
            || std::any_of(result.b.begin(), result.b.end(), failed)) {
            state.SkipWithError("a converter failed on the input");
            return;
        }
        bench::reportCosts(state, result, "convert", "unrtf", kGoal);
    }
}

void BM_ConvertVsUnrtf(benchmark::State& state)
{
    Input& in = input(int(state.range(0)));
    if (in.rtf.isEmpty()) {
        state.SkipWithError("the input could not be written");
        return;
    }
    convert(state, in.rtf, in.output, int(state.range(1)));
    state.counters["input_MB"] = in.megabytes;
}

void BM_ConvertLibreOfficeFile(benchmark::State& state, const std::string& name)
{
    const bench::CodecInput& in = bench::codecInput(name);
    if (!in.missing.empty()) {
        state.SkipWithError(in.missing.c_str());
        return;
    }
    QTemporaryDir folder;
    convert(state, in.path, folder.filePath(u"output.rtf"_qs), 7);
    state.counters["input_MB"] = double(in.rtf.size()) / 1e6;
}

// The RTF files of the tests' fixtures (written by LibreOffice, pandoc and by hand), each
// this many times under a name of its own.
constexpr int kFolderCopies = 4;

struct Folder {
    QTemporaryDir folder;
    QStringList files;
    QString output;

    Folder()
    {
        output = folder.filePath(u"out"_qs);
        for (int copy = 1; copy <= kFolderCopies; ++copy) {
            QDirIterator it(QStringLiteral(QUILLSTOW_RTF_FIXTURES), {u"*.rtf"_qs}, QDir::Files,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString source = it.next();
                const QString file = folder.filePath(QString::number(copy) + u'-' + QFileInfo(source).fileName());
                if (QFile::copy(source, file))
                    files.append(file);
            }
        }
    }
};

void BM_FolderInOneCall(benchmark::State& state)
{
    static Folder in;
    if (in.files.size() < 100) {
        state.SkipWithError("the fixtures could not be copied");
        return;
    }
    const QString tool = QStringLiteral(QUILLSTOW_RTF_TOOL);
    const QStringList oneCall = QStringList{u"convert"_qs, u"--to-dir"_qs, in.output} + in.files;
    const auto callPerFile = [&] {
        bench::Cost total;
        for (const QString& file : in.files) {
            const bench::Cost cost =
                runProgram(tool, {u"convert"_qs, file, in.output + u'/' + QFileInfo(file).fileName()});
            if (cost.wall < 0)
                return cost;
            total.wall += cost.wall;
            total.cpu += cost.cpu;
        }
        return total;
    };
    for (auto _ : state) {
        const bench::CostComparison result =
            bench::alternateCosts(int(state.range(0)), [&] { return runProgram(tool, oneCall); }, callPerFile);
        const auto failed = [](const bench::Cost& cost) { return cost.wall < 0; };
        if (std::any_of(result.a.begin(), result.a.end(), failed)
            || std::any_of(result.b.begin(), result.b.end(), failed)) {
            state.SkipWithError("a conversion failed");
            return;
        }
        bench::reportCosts(state, result, "one_call", "per_file", 1.0);
    }
    state.counters["files"] = double(in.files.size());
}

// Megabytes of input, pairs of runs.
BENCHMARK(BM_ConvertVsUnrtf)
    ->Args({1, 7})
    ->Args({10, 7})
    ->Args({50, 5})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_ConvertLibreOfficeFile, report_12mb, std::string("report-12mb"))
    ->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ConvertLibreOfficeFile, novel_12mb, std::string("novel-12mb"))
    ->Unit(benchmark::kMillisecond)->Iterations(1);

// Pairs of runs.
BENCHMARK(BM_FolderInOneCall)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
