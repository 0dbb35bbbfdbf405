#pragma once

#include "rtf/DocumentBuilder.h"

#include <QByteArrayView>

#include <cstdint>
#include <functional>
#include <memory>

class QTextDocument;

namespace quillstow::rtf {

// What a table's plan is read from besides the row definition: where the look ahead
// starts and whether the reader stands in a table, as they were when the step came.
struct PlanInputs {
    qsizetype scanFrom = 0;
    bool inTable = false;
};

// The reader's way to the DocumentBuilder. Steps go straight to the builder, or, for a
// large document, the file is parsed on a thread of its own while this thread builds: the
// steps travel in order over a queue, so the document is made exactly as it would be in
// one thread, in about the time the building alone takes.
//
// Whatever the builder reads besides the steps themselves (the font, colour and list
// tables) the reader changes only after settle(), when the builder has caught up and
// waits. The \listtext marker, which changes at every list paragraph, travels as steps.
class BuildPipeline final {
public:
    using PlanSource = std::function<PlanInputs()>;

    // `ownThread`: parse on a thread of its own in run(). `row` is the reader's row
    // definition in force, `source` gives the rest of what a table is planned from.
    BuildPipeline(QTextCursor& cursor, const DocumentTables& tables, ListTable& lists, QByteArrayView input,
                  const RowDefinition& row, PlanSource source, bool ownThread);
    ~BuildPipeline();
    BuildPipeline(const BuildPipeline&) = delete;
    BuildPipeline& operator=(const BuildPipeline&) = delete;

    // Runs `parse`, on a thread of its own when the pipeline has one, and builds what it
    // hands over on this thread, the document's; returns when both are done.
    void run(const std::function<void()>& parse);

    void appendText(QStringView text, const CharState& chr, const ParaState& para);
    void appendText(QLatin1StringView text, const CharState& chr, const ParaState& para);
    void appendImage(const QString& resourceName, qreal width, qreal height, const ParaState& para,
                     bool shownOnly = false);
    void appendAnchor(const QTextCharFormat& format, const ParaState& para);
    int position();
    bool attachToObject(int from, const QByteArray& bytes);
    void extendKept(int at, const QByteArray& bytes);
    void mergeRange(int from, int to, const QTextCharFormat& format);
    void replaceText(int from, int to, const QString& text);
    void endParagraph(const ParaState& para, const CharState& chr, const char* end = nullptr);
    void pageBreak(const ParaState& para, const CharState& chr);
    void breakBeforeNext();
    void endCell(const ParaState& para, const CharState& chr);
    void endRow();
    void endNestedCell(const ParaState& para, const CharState& chr);
    void endNestedRow(const RowDefinition& row);
    // After run() only: closes the last paragraph.
    void finish(const ParaState& para, bool wholeDocument);

    // The \listtext marker that lists nothing defines show ("10.").
    void clearMarker();
    void appendMarker(QStringView text);
    // The reader's row definition changed.
    void rowDefinitionChanged() { m_rowSnapshot.reset(); }

    // Returns when every step handed over is built and the builder waits.
    void settle();
    // Runs `work` on the document's thread in its turn among the steps, and waits for it.
    void call(const std::function<void(QTextDocument&)>& work);
    // The same, without waiting: work that hands nothing back.
    void post(std::function<void(QTextDocument&)> work);

private:
    enum class StepKind : std::uint8_t {
        Text,
        Image,
        Anchor,
        Extend,
        Merge,
        Replace,
        EndParagraph,
        PageBreak,
        BreakBeforeNext,
        EndCell,
        EndRow,
        EndNestedCell,
        EndNestedRow,
        ClearMarker,
        AppendMarker,
        Post,
        Call,
    };
    struct Step;
    struct Extra;
    class Queue;

    Step& next();
    // Names the step's kind and states; a step that may start a table (its paragraph is
    // in one, or `plans`) takes along what the table's plan is read from.
    void fill(Step& step, StepKind kind, const ParaState* para = nullptr, const CharState* chr = nullptr,
              bool plans = false);
    Step& textStep(const CharState& chr, const ParaState& para);
    void apply(const Step& step, const Extra* extra, const char16_t* text16);
    TablePlan plan(int cells);

    DocumentBuilder m_builder;
    QTextCursor& m_cursor;
    ListTable& m_lists;
    QByteArrayView m_input;
    const RowDefinition& m_row;
    PlanSource m_source;
    std::unique_ptr<Queue> m_queue; // null when everything goes straight to the builder

    std::shared_ptr<const RowDefinition> m_rowSnapshot; // the parser's copy of m_row, while it holds
    // What the step being built plans a table from, on the building thread.
    PlanInputs m_planInputs;
    const RowDefinition* m_planRow = nullptr;
};

} // namespace quillstow::rtf
