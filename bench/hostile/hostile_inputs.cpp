// Opens one hostile or huge input through File > Open of a document window, as the
// program does, and measures: how long Open takes, how long until the whole document is
// laid out, the longest gap in the window's event loop (what a window manager's ping
// would wait) while that happens and while the caret then blinks, and the peak memory.
// One input per run, so that a runaway input can be stopped from outside:
//   hostile_inputs CASE [SECONDS]        CASE: see kCases; SECONDS: give up after (120)
#include "documents/DocumentCommands.h"
#include "documents/frmDocument.h"
#include "platform/CommonDialog.h"
#include "platform/Dialogs.h"
#include "platform/DocumentLayout.h"
#include "platform/MessageBox.h"
#include "platform/RichTextBox.h"

#include "RepeatedFile.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

#include <sys/resource.h>
#include <sys/stat.h>

namespace {

using quillstow::documents::DocumentCommands;
using quillstow::documents::frmDocument;
using quillstow::platform::CommonDialog;
using quillstow::bench::kRtfHead;
using quillstow::bench::kWords;
using quillstow::bench::writeRepeated;

struct Case {
    const char* name;
    std::function<QString(const QTemporaryDir&)> make;
};

const Case kCases[] = {
    {"fifo", [](const QTemporaryDir& folder) {
         const QString path = folder.filePath(QStringLiteral("pipe"));
         mkfifo(QFile::encodeName(path).constData(), 0600);
         return path;
     }},
    {"dev-zero", [](const QTemporaryDir&) { return QStringLiteral("/dev/zero"); }},
    {"rtf-100mb-paragraphs", [](const QTemporaryDir& folder) {
         // About 120 bytes a paragraph, some of them bold and italic.
         const QString path = folder.filePath(QStringLiteral("paragraphs.rtf"));
         writeRepeated(path, kRtfHead, 860000, [](qint64 i) -> QByteArray {
             return QByteArray("\\pard ") + kWords + (i % 2 ? "{\\b bold} " : "{\\i italic} ")
                 + QByteArray::number(i) + "\\par\n";
         }, "}");
         return path;
     }},
    {"text-400k-lines", [](const QTemporaryDir& folder) {
         const QString path = folder.filePath(QStringLiteral("400k.txt"));
         writeRepeated(path, {}, 400000, [](qint64) { return QByteArray("ab\n"); }, {});
         return path;
     }},
    {"text-800k-lines", [](const QTemporaryDir& folder) {
         const QString path = folder.filePath(QStringLiteral("800k.txt"));
         writeRepeated(path, {}, 800000, [](qint64) { return QByteArray("ab\n"); }, {});
         return path;
     }},
    {"line-100kb", [](const QTemporaryDir& folder) {
         const QString path = folder.filePath(QStringLiteral("100k.txt"));
         writeRepeated(path, {}, 10000, [](qint64) { return QByteArray("abcdefghij"); }, {});
         return path;
     }},
    {"line-1mb", [](const QTemporaryDir& folder) {
         const QString path = folder.filePath(QStringLiteral("1m.txt"));
         writeRepeated(path, {}, 100000, [](qint64) { return QByteArray("abcdefghij"); }, {});
         return path;
     }},
    {"words-1mb-one-paragraph", [](const QTemporaryDir& folder) {
         const QString path = folder.filePath(QStringLiteral("words1m.txt"));
         writeRepeated(path, {}, (1 << 20) / kWords.size(), [](qint64) { return kWords; }, {});
         return path;
     }},
    {"rtf-100mb-one-paragraph", [](const QTemporaryDir& folder) {
         const QString path = folder.filePath(QStringLiteral("paragraph.rtf"));
         writeRepeated(path, kRtfHead, (100 << 20) / kWords.size(), [](qint64) { return kWords; },
                       "\\par}");
         return path;
     }},
};

long long peakResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// The longest time between two turns of the event loop, while it is watched.
class StallMeter final : public QObject {
public:
    StallMeter()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.elapsed();
            m_longest = qMax(m_longest, now - m_last);
            m_last = now;
        });
        m_timer.start(10);
        m_clock.start();
    }
    // Includes the gap up to now, for work that has just ended.
    qint64 longest() const { return qMax(m_longest, m_clock.elapsed() - m_last); }
    void reset()
    {
        m_longest = 0;
        m_last = m_clock.elapsed();
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// The box's layout has placed everything (a paragraph of megabytes by estimate: its pieces
// are laid out as they are shown).
bool laidOutToTheEnd(const QTextDocument& document)
{
    const auto* layout = qobject_cast<const quillstow::platform::DocumentLayout*>(document.documentLayout());
    return layout && layout->isFinished();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    const QString name = arguments.value(1);
    const int limitSeconds = arguments.size() > 2 ? arguments[2].toInt() : 120;
    const Case* chosen = nullptr;
    for (const Case& candidate : kCases)
        if (name == QLatin1String(candidate.name))
            chosen = &candidate;
    if (!chosen) {
        std::fprintf(stderr, "usage: hostile_inputs CASE [SECONDS]; cases:");
        for (const Case& candidate : kCases)
            std::fprintf(stderr, " %s", candidate.name);
        std::fprintf(stderr, "\n");
        return 2;
    }

    const QTemporaryDir folder;
    const QString path = chosen->make(folder);

    // Gives up on an input that runs away, saying how far it got.
    static std::atomic<const char*> phase{"open"};
    static QElapsedTimer clock;
    clock.start();
    std::thread([limitSeconds, name] {
        std::this_thread::sleep_for(std::chrono::seconds(limitSeconds));
        std::printf("%-26s over %d s in %s, peak %lld MB\n", qPrintable(name), limitSeconds,
                    phase.load(), peakResidentMegabytes());
        std::fflush(stdout);
        std::_Exit(1);
    }).detach();

    QString message;
    quillstow::platform::Dialogs dialogs;
    dialogs.messages = quillstow::platform::MessageBox(
        [&message](const quillstow::platform::MessageRecord& record) { message = record.text; },
        [](const quillstow::platform::MessageRecord&) { return quillstow::platform::SaveChoice::Discard; });
    dialogs.commonDialog = [&path](const CommonDialog::Request&) { return path; };

    QMainWindow window;
    auto* area = new QMdiArea;
    window.setCentralWidget(area);
    DocumentCommands commands(area, &window, dialogs);
    window.resize(1000, 800);
    window.show();
    frmDocument* document = commands.CreateDocumentWindow();
    document->parentWidget()->showMaximized();
    QApplication::processEvents();

    StallMeter stalls;
    QElapsedTimer timer;
    timer.start();
    commands.fileOpen();
    const qint64 openMs = timer.elapsed();
    const qint64 openStall = stalls.longest();
    const bool opened = document->Caption() == path;

    phase = "layout";
    stalls.reset();
    QTextDocument* text = document->rtfText().document();
    while (opened && !laidOutToTheEnd(*text))
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    const qint64 layoutMs = timer.elapsed() - openMs;
    const qint64 layoutStall = stalls.longest();

    // Two seconds of an idle window with a blinking caret, then a keystroke at the end.
    phase = "idle";
    stalls.reset();
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < 2000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    const qint64 idleStall = stalls.longest();

    std::printf("%-26s open %6lld ms (stall %6lld)  %s  layout %7lld ms (stall %6lld)  idle stall "
                "%5lld ms  peak %5lld MB  %s\n",
                qPrintable(name), openMs, openStall, opened ? "opened " : "refused", layoutMs,
                layoutStall, idleStall, peakResidentMegabytes(),
                qPrintable(message.section(u'\n', -1).simplified()));
    std::fflush(stdout);
    document->approveClose();
    std::_Exit(0);
}
