// Quillstow's document window against the least an editor of the same documents can cost: a
// window with a plain QTextEdit over the same codec, both at the same size and wrap width,
// each in a process of its own (bench/documents/document_editor.cpp), timed from outside as
// a user meets them: keys go in through the X server (XTest), a repaint counts when the
// server receives it (DAMAGE), and a step is over when the window answers the window
// manager's ping again. Processor time is the editor's own, until it is idle again, so work
// left for later is counted too.
//
// Documents: the generated 11.6 MB one (100 000 paragraphs), one of 100 MB in 1 090 000
// paragraphs, and one paragraph of 100 MB. The two editors take turns, every other round in
// the opposite order, and ratios are taken round by round; figures are medians with the
// lowest and highest value. Runs under an X server with a window manager
// (documents_vs_plain.sh).
//
//   documents_vs_plain [--rounds N] [--large-rounds N] [--no-paragraph] [--editor-program PATH]

#include "Alternate.h"
#include "EditorProcess.h"
#include "GeneratedDocument.h"
#include "RepeatedFile.h"
#include "XProbe.h"

#include "rtf/Codec.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace quillstow;
using bench::EditorProcess;
using bench::median;
using bench::kRtfHead;
using bench::kWords;
using bench::writeRepeated;
using bench::XProbe;

namespace {

constexpr int kKeys = 5; // keys typed at each place, each timed on its own
constexpr int kPageDowns = 3;
constexpr double kNoRepaint = -1;

// One step as seen from outside: until the repaint, until the window answers, and the
// processor time it took until the editor was idle again (milliseconds).
struct Sample {
    double repaint = kNoRepaint;
    double answer = 0;
    double cpu = 0;
};

Sample medianOf(const std::vector<Sample>& samples)
{
    std::vector<double> repaint, answer, cpu;
    for (const Sample& sample : samples) {
        repaint.push_back(sample.repaint);
        answer.push_back(sample.answer);
        cpu.push_back(sample.cpu);
    }
    return {median(repaint), median(answer), median(cpu)};
}

using Steps = std::map<std::string, Sample>;

XProbe::Key letter(int i)
{
    return {uint32_t('a' + i % 26)};
}

constexpr XProbe::Key kCtrlEnd{0xff57, true};
constexpr XProbe::Key kPageDown{0xff56};
constexpr XProbe::Key kCtrlA{'a', true};
constexpr XProbe::Key kCtrlB{'b', true};

// A key typed into the editor, from the key until the repaint, until the window answers,
// and until the editor is idle (processor time).
Sample press(EditorProcess& editor, XProbe& probe, const XProbe::Key& key)
{
    editor.waitIdle();
    probe.forgetRepaints();
    const double cpuBefore = editor.processorMs();
    const double start = probe.now();
    probe.type(key);
    Sample sample;
    if (const std::optional<double> repaint = probe.repaintAfter(start, 60000))
        sample.repaint = *repaint - start;
    const std::optional<double> answered = probe.answer(120000);
    sample.answer = answered ? *answered - start : 120000;
    editor.waitIdle();
    sample.cpu = editor.processorMs() - cpuBefore;
    return sample;
}

// A command on standard input, from sending it until the editor is idle again.
Sample command(EditorProcess& editor, XProbe& probe, const QByteArray& line)
{
    editor.waitIdle();
    const double cpuBefore = editor.processorMs();
    const double start = probe.now();
    editor.ask(line);
    Sample sample;
    sample.answer = probe.now() - start;
    editor.waitIdle();
    sample.cpu = editor.processorMs() - cpuBefore;
    return sample;
}

struct Document {
    std::string name;
    QString path;
    bool full = true; // every step, or typing and moving only
};

struct Side {
    std::string name;
    QStringList arguments; // before the document
};

// One editor through one document: open it, type, move, select, format, save.
Steps runOnce(const QString& program, const Side& side, const Document& document, const QStringList& sizing,
              XProbe& probe, const QString& savePath)
{
    Steps steps;
    EditorProcess editor(program, side.arguments + QStringList{document.path} + sizing);
    const double start = probe.now();
    if (!editor.start(600000)) {
        std::fprintf(stderr, "%s did not open %s\n", side.name.c_str(), document.name.c_str());
        return steps;
    }
    steps["open"].answer = probe.now() - start;
    const double shown = probe.now();
    const double shownCpu = editor.processorMs();
    steps["open"].cpu = shownCpu; // reading included: the whole process until it shows
    const double waiting = probe.now();
    editor.waitIdle(600000, 20);
    steps["lay out"].answer = waiting - shown + editor.lastBusyMs();
    steps["lay out"].cpu = editor.processorMs() - shownCpu;
    probe.watch(editor.window(), editor.viewport());
    probe.focus(editor.window());

    for (const char* where : {"start", "middle", "end"}) {
        editor.ask(QByteArray("caret ") + where);
        std::vector<Sample> keys;
        for (int i = 0; i < kKeys; ++i)
            keys.push_back(press(editor, probe, letter(i)));
        steps[std::string("type at ") + where] = medianOf(keys);
    }
    editor.ask("caret start");
    steps["Ctrl+End"] = press(editor, probe, kCtrlEnd);
    editor.ask("caret start");
    std::vector<Sample> pages;
    for (int i = 0; i < kPageDowns; ++i)
        pages.push_back(press(editor, probe, kPageDown));
    steps["Page Down"] = medianOf(pages);
    if (!document.full)
        return steps;
    steps["select all"] = press(editor, probe, kCtrlA);
    steps["bold"] = press(editor, probe, kCtrlB);
    steps["save"] = command(editor, probe, "save " + QFile::encodeName(savePath));
    return steps;
}

struct Column {
    std::vector<double> a, b, ratios;
};

void printTable(const char* title, const std::vector<std::string>& order, const std::map<std::string, Column>& columns,
                const std::string& nameA, const std::string& nameB)
{
    std::printf("\n%s\n%-14s %22s %22s %20s\n", title, "step", (nameA + " ms").c_str(), (nameB + " ms").c_str(),
                "ratio");
    for (const std::string& step : order) {
        const auto found = columns.find(step);
        if (found == columns.end() || found->second.a.empty())
            continue;
        const Column& c = found->second;
        const auto spread = [](const std::vector<double>& v) {
            char text[64];
            const bool small = median(v) < 20; // ratios and short times get two decimals
        std::snprintf(text, sizeof text, small ? "%8.2f [%.2f-%.2f]" : "%8.1f [%.1f-%.1f]", median(v),
                      *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()));
            return std::string(text);
        };
        std::printf("%-14s %22s %22s %20s\n", step.c_str(), spread(c.a).c_str(),
                    c.b.empty() ? "" : spread(c.b).c_str(), c.ratios.empty() ? "" : spread(c.ratios).c_str());
    }
}

// Rounds of both editors in turn through `document`; prints key-to-repaint, until the window
// answers, and processor time, each with the ratio of Quillstow to the plain editor.
void compare(const QString& program, const Document& document, int rounds, const QStringList& sizing,
             XProbe& probe, const QString& folder, bool print = true)
{
    const std::vector<Side> sides = {{"quillstow", {QStringLiteral("quillstow")}}, {"plain", {QStringLiteral("plain")}}};
    std::map<std::string, std::vector<Steps>> results;
    int saves = 0;
    const auto save = [&] { return folder + QStringLiteral("/saved-%1.rtf").arg(++saves); };
    for (int round = 0; round < rounds; ++round) {
        const bool reversed = round % 2;
        for (int turn = 0; turn < 2; ++turn) {
            const Side& side = sides[std::size_t(reversed ? 1 - turn : turn)];
            results[side.name].push_back(runOnce(program, side, document, sizing, probe, save()));
        }
    }
    const std::vector<std::string> order = {"open", "lay out", "type at start", "type at middle", "type at end",
                                            "Ctrl+End", "Page Down", "select all", "bold", "save"};
    const auto column = [&](double Sample::*field) {
        std::map<std::string, Column> columns;
        for (int round = 0; round < rounds; ++round) {
            const Steps& a = results["quillstow"][std::size_t(round)];
            const Steps& b = results["plain"][std::size_t(round)];
            for (const auto& [step, sample] : a) {
                const double value = sample.*field;
                if (value == kNoRepaint)
                    continue;
                Column& c = columns[step];
                c.a.push_back(value);
                const auto other = b.find(step);
                if (other != b.end() && other->second.*field != kNoRepaint) {
                    c.b.push_back(other->second.*field);
                    if (other->second.*field > 0)
                        c.ratios.push_back(value / other->second.*field);
                }
            }
        }
        return columns;
    };
    if (!print)
        return;
    std::printf("\n== %s: %d rounds, each editor in turn\n", document.name.c_str(), rounds);
    printTable("key to repaint (the first repaint of the editor the server receives)", order,
               column(&Sample::repaint), "quillstow", "plain");
    printTable("until the window answers (key or command to the answer of a ping; open: start to shown; lay "
               "out: shown to the last work seen, within 20 ms)",
               order, column(&Sample::answer), "quillstow", "plain");
    printTable("processor time until idle (open: start to shown, reading included)", order, column(&Sample::cpu), "quillstow", "plain");
    std::fflush(stdout);
}

// One paragraph of 100 MB, in Quillstow only: how long until it shows, how long the window
// takes to answer while the caret blinks, and typing into it. Nothing here waits for the
// editor to become idle: with a paragraph it cannot lay out cheaply it never would.
void oneParagraph(const QString& program, const QString& path, const QStringList& sizing, XProbe& probe)
{
    std::printf("\n== one paragraph of 100 MB, Quillstow, caret blinking\n");
    EditorProcess editor(program, QStringList{QStringLiteral("quillstow"), path, QStringLiteral("--blink")} + sizing);
    const double start = probe.now();
    if (!editor.start(600000)) {
        std::printf("did not open\n");
        return;
    }
    std::printf("start to shown: %.0f ms\n", probe.now() - start);
    probe.watch(editor.window(), editor.viewport());
    probe.focus(editor.window());
    std::vector<double> answers;
    const double idleStart = probe.now();
    const double cpuBefore = editor.processorMs();
    while (probe.now() - idleStart < 5000) {
        const double ping = probe.now();
        const std::optional<double> answered = probe.answer(10000);
        answers.push_back(answered ? *answered - ping : 10000);
        QThread::msleep(100);
    }
    const double idleMs = probe.now() - idleStart;
    std::printf("%.0f s with the caret blinking: the window answers in %.1f ms (median), %.1f ms at most; "
                "%.0f %% of a processor\n",
                idleMs / 1000, median(answers), *std::max_element(answers.begin(), answers.end()),
                100 * (editor.processorMs() - cpuBefore) / idleMs);
    for (int i = 0; i < 3; ++i) {
        probe.forgetRepaints();
        const double typed = probe.now();
        probe.type(letter(i));
        const std::optional<double> repaint = probe.repaintAfter(typed, 10000);
        const std::optional<double> answered = probe.answer(10000);
        std::printf("a key at the start: repaint %s, answers after %s\n",
                    repaint ? qPrintable(QString::number(*repaint - typed, 'f', 1) + u" ms"_qs) : "none in 10 s",
                    answered ? qPrintable(QString::number(*answered - typed, 'f', 1) + u" ms"_qs) : "over 10 s");
        QThread::msleep(300);
    }
    std::fflush(stdout);
}

constexpr qint64 kParagraphs = 1090000; // some 92 bytes each: 100 MB

} // namespace

int main(int argc, char** argv)
{
    // This process only writes the documents; the editors it starts show them on the display.
    std::vector<char*> withPlatform(argv, argv + argc);
    char platform[] = "-platform";
    char offscreen[] = "offscreen";
    withPlatform.insert(withPlatform.begin() + 1, {platform, offscreen});
    int count = int(withPlatform.size());
    QGuiApplication application(count, withPlatform.data());
    const QStringList arguments = QGuiApplication::arguments();
    const auto option = [&arguments](const QString& name, const QString& fallback) {
        const qsizetype at = arguments.indexOf(name);
        return at > 0 && at + 1 < arguments.size() ? arguments[at + 1] : fallback;
    };
    const QString program = option(QStringLiteral("--editor-program"), QStringLiteral(QUILLSTOW_DOCUMENT_EDITOR));
    const int rounds = option(QStringLiteral("--rounds"), QStringLiteral("9")).toInt();
    const int largeRounds = option(QStringLiteral("--large-rounds"), QStringLiteral("3")).toInt();

    XProbe probe;
    if (!probe.connect())
        return 1;
    QTemporaryDir folder;
    const QString generated = folder.filePath(QStringLiteral("generated.rtf"));
    {
        QTextDocument document;
        bench::generateDocument(bench::kLargeParagraphs, document);
        QFile file(generated);
        if (!file.open(QIODevice::WriteOnly) || file.write(rtf::write(document)) <= 0)
            return 1;
    }
    const QString paragraphs = folder.filePath(QStringLiteral("paragraphs.rtf"));
    writeRepeated(paragraphs, kRtfHead, kParagraphs, [](qint64 i) -> QByteArray {
        return QByteArray("\\pard ") + kWords + (i % 2 ? "{\\b bold} " : "{\\i italic} ") + QByteArray::number(i)
            + "\\par\n";
    }, "}");
    const QString paragraph = folder.filePath(QStringLiteral("paragraph.rtf"));
    writeRepeated(paragraph, kRtfHead, (100 << 20) / kWords.size(), [](qint64) { return kWords; }, "\\par}");

    // Quillstow's window sets the size and the wrap width; the plain editor gets both.
    QStringList sizing;
    {
        EditorProcess first(program, {QStringLiteral("quillstow"), generated});
        if (!first.start(600000)) {
            std::fprintf(stderr, "document_editor did not start\n");
            return 1;
        }
        sizing = {QStringLiteral("--editor"),
                  QStringLiteral("%1x%2").arg(first.viewport().width()).arg(first.viewport().height()),
                  QStringLiteral("--wrap"), QString::number(first.wrap())};
    }
    std::printf("editors %s wide and high, lines wrapped at %s pixels\n", qPrintable(sizing[1]),
                qPrintable(sizing[3]));
    std::printf("documents: generated %.1f MB, paragraphs %.1f MB, one paragraph %.1f MB\n",
                double(QFile(generated).size()) / 1e6, double(QFile(paragraphs).size()) / 1e6,
                double(QFile(paragraph).size()) / 1e6);
    std::fflush(stdout);

    const QString saves = folder.path();
    // One round of each first, not counted: caches and fonts.
    compare(program, {"warm-up", generated}, 1, sizing, probe, saves, false);
    if (rounds > 0)
        compare(program, {"generated 11.6 MB", generated}, rounds, sizing, probe, saves);
    if (largeRounds > 0)
        compare(program, {"100 MB in 1 090 000 paragraphs", paragraphs, false}, largeRounds, sizing, probe, saves);
    if (!arguments.contains(u"--no-paragraph"_qs))
        oneParagraph(program, paragraph, sizing, probe);
    return 0;
}
