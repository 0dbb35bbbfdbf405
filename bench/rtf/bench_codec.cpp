// The codec against its floor and against Qt's HTML on a generated ~10 MB document:
// 100 000 paragraphs of mixed character formatting in several fonts and colours, with
// some lists and a table.

#include "AllocationCounter.h"

#include "rtf/Codec.h"

#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include <benchmark/benchmark.h>

#include <vector>

using namespace quillstow;

namespace {

constexpr int kParagraphs = 100000;
constexpr int kListEvery = 500;   // a short list after this many paragraphs
constexpr int kTableAt = kParagraphs / 2;

struct Run {
    QString text;
    QTextCharFormat format;
};

struct Paragraph {
    QTextBlockFormat format;
    int listStyle = 0; // 0: none, else a QTextListFormat::Style
    std::vector<Run> runs;
};

// The document as already decoded runs: what a reader's output amounts to.
struct Content {
    std::vector<Paragraph> paragraphs;
};

const QStringList kWords = {
    u"lorem"_qs, u"ipsum"_qs, u"dolor"_qs, u"sit"_qs, u"amet"_qs, u"consectetur"_qs, u"adipiscing"_qs,
    u"elit"_qs, u"sed"_qs, u"do"_qs, u"eiusmod"_qs, u"tempor"_qs, u"incididunt"_qs, u"labore"_qs,
    u"café"_qs, u"naïve"_qs, u"Grüße"_qs, u"Привет"_qs, u"日本語"_qs, u"“quoted”"_qs,
};
const QStringList kFonts = {u"DejaVu Sans"_qs, u"DejaVu Serif"_qs, u"DejaVu Sans Mono"_qs, u"Liberation Sans"_qs};
const QList<QColor> kColors = {QColor(0xc0, 0, 0), QColor(0, 0x70, 0xc0), QColor(0, 0x80, 0), QColor(0x70, 0x30, 0xa0)};

Content generate()
{
    Content content;
    content.paragraphs.reserve(kParagraphs);
    quint32 seed = 12345;
    auto next = [&seed](quint32 range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    for (int p = 0; p < kParagraphs; ++p) {
        Paragraph paragraph;
        switch (next(8)) {
        case 0: paragraph.format.setAlignment(Qt::AlignHCenter); break;
        case 1: paragraph.format.setAlignment(Qt::AlignJustify); break;
        case 2: paragraph.format.setLeftMargin(24); break;
        default: break;
        }
        if (p % kListEvery < 5)
            paragraph.listStyle = (p / kListEvery) % 2 ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc;
        const int runs = 2 + int(next(3));
        for (int r = 0; r < runs; ++r) {
            Run run;
            const int words = 1 + int(next(3));
            for (int w = 0; w < words; ++w)
                run.text += kWords[int(next(quint32(kWords.size())))] + u' ';
            switch (next(6)) {
            case 0: run.format.setFontWeight(QFont::Bold); break;
            case 1: run.format.setFontItalic(true); break;
            case 2: run.format.setFontUnderline(true); break;
            case 3: run.format.setForeground(kColors[int(next(quint32(kColors.size())))]); break;
            case 4: run.format.setFontFamilies({kFonts[int(next(quint32(kFonts.size())))]}); break;
            default: break;
            }
            if (next(10) == 0)
                run.format.setFontPointSize(14);
            paragraph.runs.push_back(std::move(run));
        }
        content.paragraphs.push_back(std::move(paragraph));
    }
    return content;
}

// The floor: the very same document built straight through a cursor.
void build(const Content& content, QTextDocument& document)
{
    document.clear();
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    QTextList* list = nullptr;
    for (std::size_t p = 0; p < content.paragraphs.size(); ++p) {
        const Paragraph& paragraph = content.paragraphs[p];
        if (p > 0)
            cursor.insertBlock(paragraph.format);
        else
            cursor.setBlockFormat(paragraph.format);
        if (paragraph.listStyle != 0) {
            if (!list)
                list = cursor.createList(QTextListFormat::Style(paragraph.listStyle));
            else
                list->add(cursor.block());
        } else {
            list = nullptr;
        }
        for (const Run& run : paragraph.runs)
            cursor.insertText(run.text, run.format);
        if (int(p) == kTableAt) {
            QTextTable* table = cursor.insertTable(20, 4);
            for (int cell = 0; cell < 80; ++cell)
                table->cellAt(cell / 4, cell % 4).firstCursorPosition().insertText(kWords[cell % kWords.size()]);
            cursor.movePosition(QTextCursor::End);
        }
    }
    cursor.endEditBlock();
}

struct Fixture {
    Content content;
    QTextDocument document;
    QByteArray rtf;
    QString html;

    Fixture()
        : content(generate())
    {
        build(content, document);
        rtf = rtf::write(document);
        html = document.toHtml();
    }
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

void BM_ReadRtf(benchmark::State& state)
{
    const QByteArray& bytes = fixture().rtf;
    for (auto _ : state) {
        QTextDocument document;
        rtf::read(bytes, document);
        benchmark::DoNotOptimize(document.characterCount());
    }
    state.counters["input_MB"] = double(bytes.size()) / 1e6;
}

void BM_BuildFloor(benchmark::State& state)
{
    const Content& content = fixture().content;
    for (auto _ : state) {
        QTextDocument document;
        build(content, document);
        benchmark::DoNotOptimize(document.characterCount());
    }
}

void BM_SetHtml(benchmark::State& state)
{
    const QString& html = fixture().html;
    for (auto _ : state) {
        QTextDocument document;
        document.setHtml(html);
        benchmark::DoNotOptimize(document.characterCount());
    }
    state.counters["input_MB"] = double(html.toUtf8().size()) / 1e6;
}

void BM_WriteRtf(benchmark::State& state)
{
    const QTextDocument& document = fixture().document;
    for (auto _ : state)
        benchmark::DoNotOptimize(rtf::write(document).size());
}

void BM_ToHtml(benchmark::State& state)
{
    const QTextDocument& document = fixture().document;
    for (auto _ : state)
        benchmark::DoNotOptimize(document.toHtml().size());
}

// Heap in use at the peak of reading, against what the finished document keeps.
void BM_ReadPeakMemory(benchmark::State& state)
{
    const QByteArray& bytes = fixture().rtf;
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

BENCHMARK(BM_BuildFloor)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadRtf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SetHtml)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WriteRtf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ToHtml)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    std::fprintf(stderr, "document: %d paragraphs, RTF %.1f MB, HTML %.1f MB\n", kParagraphs,
                 double(fixture().rtf.size()) / 1e6, double(fixture().html.toUtf8().size()) / 1e6);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
