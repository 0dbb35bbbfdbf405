// quillstow-rtf convert against unrtf --html, each run as its own process on the same
// generated document of about 1, 10 and 50 MB, in turn. Both read the whole file and
// write the whole result: ours to a file, unrtf to /dev/null.
//
// And a folder of small real documents converted in one call against one call per file.

#include "Alternate.h"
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

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include <sys/resource.h>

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

// Milliseconds of CPU the finished children of this process have used so far.
double childrenCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto ms = [](const timeval& time) { return double(time.tv_sec) * 1e3 + double(time.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

void BM_FolderInOneCall(benchmark::State& state)
{
    static Folder in;
    if (in.files.size() < 100) {
        state.SkipWithError("the fixtures could not be copied");
        return;
    }
    const QString tool = QStringLiteral(QUILLSTOW_RTF_TOOL);
    const QStringList oneCall = QStringList{u"convert"_qs, u"--to-dir"_qs, in.output} + in.files;
    std::vector<double> cpuOne;
    std::vector<double> cpuEach;
    const auto inOneCall = [&] {
        const double cpu = childrenCpuMs();
        const double ms = runProgram(tool, oneCall);
        cpuOne.push_back(childrenCpuMs() - cpu);
        return ms;
    };
    const auto callPerFile = [&] {
        const double cpu = childrenCpuMs();
        double total = 0;
        for (const QString& file : in.files) {
            const double ms = runProgram(tool, {u"convert"_qs, file, in.output + u'/' + QFileInfo(file).fileName()});
            if (ms < 0)
                return ms;
            total += ms;
        }
        cpuEach.push_back(childrenCpuMs() - cpu);
        return total;
    };
    for (auto _ : state) {
        const bench::Comparison result = bench::alternate(int(state.range(0)), inOneCall, callPerFile);
        const auto failed = [](double ms) { return ms < 0; };
        if (std::any_of(result.a.begin(), result.a.end(), failed)
            || std::any_of(result.b.begin(), result.b.end(), failed)) {
            state.SkipWithError("a conversion failed");
            return;
        }
        bench::report(state, result, "one_call", "per_file");
    }
    // CPU pair by pair, the warm-up of each side left out.
    std::vector<double> cpuRatios;
    for (std::size_t i = 1; i < cpuOne.size() && i < cpuEach.size(); ++i)
        cpuRatios.push_back(cpuEach[i] > 0 ? cpuOne[i] / cpuEach[i] : 0);
    state.counters["cpu_one_call_ms"] = bench::median({cpuOne.begin() + 1, cpuOne.end()});
    state.counters["cpu_per_file_ms"] = bench::median({cpuEach.begin() + 1, cpuEach.end()});
    state.counters["cpu_ratio"] = bench::median(cpuRatios);
    state.counters["cpu_ratio_min"] = *std::min_element(cpuRatios.begin(), cpuRatios.end());
    state.counters["cpu_ratio_max"] = *std::max_element(cpuRatios.begin(), cpuRatios.end());
    state.counters["files"] = double(in.files.size());
}

// Megabytes of input, pairs of runs.
BENCHMARK(BM_ConvertVsUnrtf)
    ->Args({1, 7})
    ->Args({10, 7})
    ->Args({50, 5})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Pairs of runs.
BENCHMARK(BM_FolderInOneCall)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
