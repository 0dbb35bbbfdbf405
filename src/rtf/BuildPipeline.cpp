#include "rtf/BuildPipeline.h"

#include <QTextDocument>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

namespace quillstow::rtf {

// One thing for the builder to do. Text steps, nearly all of them, fit in a cache line:
// their states are interned (States), their text sits in the chunk; what other steps
// carry sits beside them (Extra).
struct BuildPipeline::Step {
    using Kind = StepKind;
    Kind kind = Kind::Text;
    bool shownOnly = false;
    int from = 0;   // a document position, or where the step's text starts in its chunk's text
    int to = 0;     // a document position, or the length of the step's text
    int extra = -1; // index of the step's Extra in its chunk, -1 for none
    const CharState* chr = nullptr;
    const ParaState* para = nullptr;
    const char* end = nullptr;
};

struct BuildPipeline::Extra {
    bool planned = false; // carries what a table that starts here is planned from
    PlanInputs planInputs;
    std::shared_ptr<const RowDefinition> row;
    qreal width = 0;
    qreal height = 0;
    QString string;
    QByteArray bytes;
    QTextCharFormat format;
    std::function<void(QTextDocument&)> work;
    const std::function<void(QTextDocument&)>* callWork = nullptr;
};

namespace {

size_t hashOf(const ParaState& p) noexcept
{
    size_t key = qHashMulti(0, int(p.alignment), p.leftIndent, p.rightIndent, p.firstIndent, p.spaceBefore,
                            p.spaceAfter, p.lineSpacing, p.listOverride, p.listLevel, p.shading);
    key = qHashMulti(key, p.inTable, p.tableDepth, p.tabs.size(), p.rightToLeft, p.pageBreakBefore, p.widowControl);
    for (const BorderLine& line : p.borders)
        key = qHashMulti(key, line.style, line.width, line.color);
    return key;
}

// Each distinct state once, at an address that stays while the read lasts, so a step
// names its states by pointer and the building thread reads the few there are from its
// own cache rather than a copy per step from the other thread's.
template <typename State, typename Hash>
class States {
public:
    const State* intern(const State& state)
    {
        if (m_last && *m_last == state)
            return m_last;
        const auto found = m_index.find(&state);
        if (found != m_index.end())
            return m_last = *found;
        m_items.push_back(state);
        m_last = &m_items.back();
        m_index.insert(m_last);
        return m_last;
    }

private:
    struct HashOf {
        size_t operator()(const State* state) const noexcept { return Hash{}(*state); }
    };
    struct Same {
        bool operator()(const State* a, const State* b) const noexcept { return *a == *b; }
    };
    std::deque<State> m_items; // never moves what it holds
    std::unordered_set<const State*, HashOf, Same> m_index;
    const State* m_last = nullptr;
};

struct HashChar {
    size_t operator()(const CharState& state) const noexcept { return qHash(state); }
};
struct HashPara {
    size_t operator()(const ParaState& state) const noexcept { return hashOf(state); }
};

} // namespace

// Chunks of steps from the parsing thread to the building one. A chunk goes over when it is
// full, or at once when the parser waits for what it holds; a few chunks in flight keep both
// threads busy without holding a copy of the document in steps.
class BuildPipeline::Queue {
public:
    static constexpr int kSteps = 512;
    static constexpr std::size_t kChunksInFlight = 8;
    // A chunk's text is addressed by int: one that holds this much goes over at once.
    static constexpr std::size_t kMostText = std::size_t(1) << 28;

    struct Chunk {
        std::vector<Step> steps = std::vector<Step>(kSteps);
        int used = 0;
        std::vector<Extra> extras;
        std::u16string text16;
    };

    Queue() : m_filling(std::make_unique<Chunk>()) {}

    // Parsing thread.
    Step& next()
    {
        if (m_filling->used == kSteps || m_filling->text16.size() >= kMostText)
            publish();
        m_dirty = true;
        Step& step = m_filling->steps[std::size_t(m_filling->used++)];
        step.extra = -1;
        return step;
    }
    Extra& extraFor(Step& step)
    {
        if (step.extra < 0) {
            step.extra = int(m_filling->extras.size());
            m_filling->extras.emplace_back();
        }
        return m_filling->extras[std::size_t(step.extra)];
    }
    States<CharState, HashChar> chars;
    States<ParaState, HashPara> paras;
    Chunk& filling() { return *m_filling; }
    bool dirty() const { return m_dirty; }

    // Hands `work` over after the steps before it and waits until it has run.
    void callAndWait(const std::function<void(QTextDocument&)>* work)
    {
        Step& step = next();
        step.kind = Step::Kind::Call;
        extraFor(step).callWork = work;
        const std::uint64_t target = ++m_callsPosted;
        publish();
        std::unique_lock lock(m_mutex);
        m_called.wait(lock, [&] { return m_callsDone >= target; });
        m_dirty = false;
    }

    void close()
    {
        if (m_filling->used > 0)
            publish();
        const std::lock_guard lock(m_mutex);
        m_closed = true;
        m_ready.notify_one();
    }

    // Building thread: the next chunk, or null when the parser is done and all is built.
    std::unique_ptr<Chunk> take()
    {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [&] { return !m_full.empty() || m_closed; });
        if (m_full.empty())
            return nullptr;
        std::unique_ptr<Chunk> chunk = std::move(m_full.front());
        m_full.pop_front();
        if (m_full.size() == kChunksInFlight / 2)
            m_space.notify_one();
        return chunk;
    }
    void recycle(std::unique_ptr<Chunk> chunk)
    {
        chunk->used = 0;
        chunk->extras.clear();
        chunk->text16.clear();
        const std::lock_guard lock(m_mutex);
        m_spare.push_back(std::move(chunk));
    }
    void called()
    {
        const std::lock_guard lock(m_mutex);
        ++m_callsDone;
        m_called.notify_one();
    }

private:
    void publish()
    {
        std::unique_lock lock(m_mutex);
        // A parser that is ahead waits until half the chunks are built, not for each one.
        if (m_full.size() >= kChunksInFlight)
            m_space.wait(lock, [&] { return m_full.size() <= kChunksInFlight / 2; });
        m_full.push_back(std::move(m_filling));
        if (m_spare.empty()) {
            lock.unlock();
            m_filling = std::make_unique<Chunk>();
            lock.lock();
        } else {
            m_filling = std::move(m_spare.back());
            m_spare.pop_back();
        }
        m_ready.notify_one();
    }

    std::mutex m_mutex;
    std::condition_variable m_ready;  // a chunk waits, or the parser is done
    std::condition_variable m_space;  // half the chunks in flight are built
    std::condition_variable m_called; // a call has run
    std::deque<std::unique_ptr<Chunk>> m_full;
    std::vector<std::unique_ptr<Chunk>> m_spare;
    bool m_closed = false;
    std::uint64_t m_callsDone = 0;

    // The parsing thread's own.
    std::unique_ptr<Chunk> m_filling;
    std::uint64_t m_callsPosted = 0;
    bool m_dirty = false;
};

BuildPipeline::BuildPipeline(QTextCursor& cursor, const DocumentTables& tables, ListTable& lists,
                             QByteArrayView input, const RowDefinition& row, PlanSource source, bool ownThread)
    : m_builder(cursor, tables, lists), m_cursor(cursor), m_lists(lists), m_input(input), m_row(row),
      m_source(std::move(source))
{
    if (ownThread)
        m_queue = std::make_unique<Queue>();
    m_builder.setTablePlanner([this](int cells) { return plan(cells); });
}

BuildPipeline::~BuildPipeline() = default;

void BuildPipeline::run(const std::function<void()>& parse)
{
    if (!m_queue) {
        parse();
        return;
    }
    std::thread parser([&] {
        parse();
        m_queue->close();
    });
    while (std::unique_ptr<Queue::Chunk> chunk = m_queue->take()) {
        const char16_t* text16 = chunk->text16.data();
        for (int i = 0; i < chunk->used; ++i) {
            Step& step = chunk->steps[std::size_t(i)];
            apply(step, step.extra >= 0 ? &chunk->extras[std::size_t(step.extra)] : nullptr, text16);
        }
        m_queue->recycle(std::move(chunk));
    }
    parser.join();
    m_queue.reset(); // what follows goes straight to the builder
}

TablePlan BuildPipeline::plan(int cells)
{
    if (!m_queue) {
        const PlanInputs inputs = m_source();
        return planTable(m_input, inputs.scanFrom, m_row, cells, inputs.inTable);
    }
    if (!m_planRow)
        return {}; // no step that plans comes without its inputs; an empty plan is a safe table
    return planTable(m_input, m_planInputs.scanFrom, *m_planRow, cells, m_planInputs.inTable);
}

BuildPipeline::Step& BuildPipeline::next()
{
    return m_queue->next();
}

void BuildPipeline::fill(Step& step, StepKind kind, const ParaState* para, const CharState* chr, bool plans)
{
    step.kind = kind;
    step.para = para ? m_queue->paras.intern(*para) : nullptr;
    step.chr = chr ? m_queue->chars.intern(*chr) : nullptr;
    if (!plans && !(para && para->inTable))
        return;
    if (!m_rowSnapshot)
        m_rowSnapshot = std::make_shared<const RowDefinition>(m_row);
    Extra& extra = m_queue->extraFor(step);
    extra.planned = true;
    extra.planInputs = m_source();
    extra.row = m_rowSnapshot;
}

void BuildPipeline::apply(const Step& step, const Extra* extra, const char16_t* text16)
{
    if (extra && extra->planned) {
        m_planInputs = extra->planInputs;
        m_planRow = extra->row.get();
    }
    using Kind = Step::Kind;
    switch (step.kind) {
    case Kind::Text:
        m_builder.appendText(QStringView(text16 + step.from, step.to), *step.chr, *step.para);
        break;
    case Kind::Image:
        m_builder.appendImage(extra->string, extra->width, extra->height, *step.para, step.shownOnly);
        break;
    case Kind::Anchor: m_builder.appendAnchor(extra->format, *step.para); break;
    case Kind::Extend: m_builder.extendKept(step.from, extra->bytes); break;
    case Kind::Merge: m_builder.mergeRange(step.from, step.to, extra->format); break;
    case Kind::Replace: m_builder.replaceText(step.from, step.to, extra->string); break;
    case Kind::EndParagraph: m_builder.endParagraph(*step.para, *step.chr, step.end); break;
    case Kind::PageBreak: m_builder.pageBreak(*step.para, *step.chr); break;
    case Kind::BreakBeforeNext: m_builder.breakBeforeNext(); break;
    case Kind::EndCell: m_builder.endCell(*step.para, *step.chr); break;
    case Kind::EndRow: m_builder.endRow(); break;
    case Kind::EndNestedCell: m_builder.endNestedCell(*step.para, *step.chr); break;
    case Kind::EndNestedRow: m_builder.endNestedRow(*extra->row); break;
    case Kind::ClearMarker: m_lists.setMarkerText({}); break;
    case Kind::AppendMarker: m_lists.appendMarkerText(extra->string); break;
    case Kind::Post: extra->work(*m_cursor.document()); break;
    case Kind::Call:
        if (extra->callWork)
            (*extra->callWork)(*m_cursor.document());
        m_queue->called();
        break;
    }
    m_planRow = nullptr;
}

void BuildPipeline::appendText(QStringView text, const CharState& chr, const ParaState& para)
{
    if (!m_queue) {
        m_builder.appendText(text, chr, para);
        return;
    }
    if (text.isEmpty())
        return;
    // Steps address their text by int; the builder joins the pieces again.
    for (; qsizetype(text.size()) > qsizetype(Queue::kMostText); text = text.sliced(qsizetype(Queue::kMostText)))
        appendText(text.first(qsizetype(Queue::kMostText)), chr, para);
    Step& step = textStep(chr, para); // first: it may hand the chunk over and start another
    std::u16string& arena = m_queue->filling().text16;
    arena.append(text.utf16(), std::size_t(text.size()));
    step.to += int(text.size());
}

void BuildPipeline::appendText(QLatin1StringView text, const CharState& chr, const ParaState& para)
{
    if (!m_queue) {
        m_builder.appendText(text, chr, para);
        return;
    }
    if (text.isEmpty())
        return;
    for (; text.size() > qsizetype(Queue::kMostText); text = text.sliced(qsizetype(Queue::kMostText)))
        appendText(text.first(qsizetype(Queue::kMostText)), chr, para);
    // Widened here, on the parsing thread, which has time to spare.
    Step& step = textStep(chr, para); // first: it may hand the chunk over and start another
    std::u16string& arena = m_queue->filling().text16;
    const std::size_t from = arena.size();
    arena.resize(from + std::size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i)
        arena[from + std::size_t(i)] = char16_t(std::uint8_t(text.data()[i]));
    step.to += int(text.size());
}

BuildPipeline::Step& BuildPipeline::textStep(const CharState& chr, const ParaState& para)
{
    // Text in the state of the text just before joins it, as the builder would join it.
    Queue::Chunk& chunk = m_queue->filling();
    if (chunk.used > 0) {
        Step& last = chunk.steps[std::size_t(chunk.used - 1)];
        if (last.kind == StepKind::Text && last.extra < 0 && chunk.text16.size() < Queue::kMostText
            && last.from + last.to == int(chunk.text16.size())
            && m_queue->chars.intern(chr) == last.chr && m_queue->paras.intern(para) == last.para)
            return last;
    }
    Step& step = next();
    step.from = int(m_queue->filling().text16.size());
    step.to = 0;
    fill(step, StepKind::Text, &para, &chr);
    return step;
}

void BuildPipeline::appendImage(const QString& resourceName, qreal width, qreal height, const ParaState& para,
                                bool shownOnly)
{
    if (!m_queue) {
        m_builder.appendImage(resourceName, width, height, para, shownOnly);
        return;
    }
    Step& step = next();
    fill(step, Step::Kind::Image, &para);
    step.shownOnly = shownOnly;
    Extra& extra = m_queue->extraFor(step);
    extra.string = resourceName;
    extra.width = width;
    extra.height = height;
}

void BuildPipeline::appendAnchor(const QTextCharFormat& format, const ParaState& para)
{
    if (!m_queue) {
        m_builder.appendAnchor(format, para);
        return;
    }
    Step& step = next();
    fill(step, Step::Kind::Anchor, &para);
    m_queue->extraFor(step).format = format;
}

int BuildPipeline::position()
{
    if (!m_queue)
        return m_builder.position();
    int at = 0;
    call([&](QTextDocument&) { at = m_builder.position(); });
    return at;
}

bool BuildPipeline::attachToObject(int from, const QByteArray& bytes)
{
    if (!m_queue)
        return m_builder.attachToObject(from, bytes);
    bool attached = false;
    call([&](QTextDocument&) { attached = m_builder.attachToObject(from, bytes); });
    return attached;
}

void BuildPipeline::extendKept(int at, const QByteArray& bytes)
{
    if (!m_queue) {
        m_builder.extendKept(at, bytes);
        return;
    }
    Step& step = next();
    fill(step, Step::Kind::Extend);
    step.from = at;
    m_queue->extraFor(step).bytes = bytes;
}

void BuildPipeline::mergeRange(int from, int to, const QTextCharFormat& format)
{
    if (!m_queue) {
        m_builder.mergeRange(from, to, format);
        return;
    }
    Step& step = next();
    fill(step, Step::Kind::Merge);
    step.from = from;
    step.to = to;
    m_queue->extraFor(step).format = format;
}

void BuildPipeline::replaceText(int from, int to, const QString& text)
{
    if (!m_queue) {
        m_builder.replaceText(from, to, text);
        return;
    }
    Step& step = next();
    fill(step, Step::Kind::Replace);
    step.from = from;
    step.to = to;
    m_queue->extraFor(step).string = text;
}

void BuildPipeline::endParagraph(const ParaState& para, const CharState& chr, const char* end)
{
    if (!m_queue) {
        m_builder.endParagraph(para, chr, end);
        return;
    }
    Step& step = next();
    fill(step, Step::Kind::EndParagraph, &para, &chr);
    step.end = end;
}

void BuildPipeline::pageBreak(const ParaState& para, const CharState& chr)
{
    if (!m_queue) {
        m_builder.pageBreak(para, chr);
        return;
    }
    fill(next(), Step::Kind::PageBreak, &para, &chr);
}

void BuildPipeline::breakBeforeNext()
{
    if (!m_queue) {
        m_builder.breakBeforeNext();
        return;
    }
    fill(next(), Step::Kind::BreakBeforeNext);
}

void BuildPipeline::endCell(const ParaState& para, const CharState& chr)
{
    if (!m_queue) {
        m_builder.endCell(para, chr);
        return;
    }
    fill(next(), Step::Kind::EndCell, &para, &chr, true); // a \cell makes a table even outside one
}

void BuildPipeline::endRow()
{
    if (!m_queue) {
        m_builder.endRow();
        return;
    }
    fill(next(), Step::Kind::EndRow);
}

void BuildPipeline::endNestedCell(const ParaState& para, const CharState& chr)
{
    if (!m_queue) {
        m_builder.endNestedCell(para, chr);
        return;
    }
    fill(next(), Step::Kind::EndNestedCell, &para, &chr, true);
}

void BuildPipeline::endNestedRow(const RowDefinition& row)
{
    if (!m_queue) {
        m_builder.endNestedRow(row);
        return;
    }
    Step& step = next();
    fill(step, Step::Kind::EndNestedRow);
    m_queue->extraFor(step).row = std::make_shared<const RowDefinition>(row);
}

void BuildPipeline::finish(const ParaState& para, bool wholeDocument)
{
    m_builder.finish(para, wholeDocument);
}

void BuildPipeline::clearMarker()
{
    if (!m_queue) {
        m_lists.setMarkerText({});
        return;
    }
    fill(next(), Step::Kind::ClearMarker);
}

void BuildPipeline::appendMarker(QStringView text)
{
    if (!m_queue) {
        m_lists.appendMarkerText(text);
        return;
    }
    Step& step = next();
    fill(step, Step::Kind::AppendMarker);
    m_queue->extraFor(step).string = text.toString();
}

void BuildPipeline::settle()
{
    if (m_queue && m_queue->dirty())
        m_queue->callAndWait(nullptr);
}

void BuildPipeline::call(const std::function<void(QTextDocument&)>& work)
{
    if (!m_queue) {
        work(*m_cursor.document());
        return;
    }
    m_queue->callAndWait(&work);
}

void BuildPipeline::post(std::function<void(QTextDocument&)> work)
{
    if (!m_queue) {
        work(*m_cursor.document());
        return;
    }
    Step& step = next();
    fill(step, Step::Kind::Post);
    m_queue->extraFor(step).work = std::move(work);
}

} // namespace quillstow::rtf
