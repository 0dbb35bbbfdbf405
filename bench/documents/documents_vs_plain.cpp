// Quillstow's document window against the least an editor of the same documents can
// cost: a window with a plain QTextEdit over the same codec. Both take the same 11 MB
// document through what a user does: open it (and lay it all out), Select All with the keyboard (which on X11
// also offers the selection as the primary selection), Bold on everything, save, and type
// at the start and at the end (each key timed until the editor has repainted). The two
// take turns, every other round in the opposite order, and each step's ratio is taken
// round by round. Runs on X11 (bench/documents/documents_vs_plain.sh starts an Xvfb).

#include "Alternate.h"
#include "GeneratedDocument.h"

#include "app/MainToolbar.h"
#include "documents/DocumentCommands.h"
#include "documents/frmDocument.h"
#include "platform/CommonDialog.h"
#include "platform/RichTextBox.h"
#include "rtf/Codec.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <vector>

using namespace quillstow;

namespace {

constexpr int kRounds = 5;
constexpr int kKeys = 5; // keys typed at each end, each timed on its own

// Counts the paints of a widget, so a key can be timed until the editor shows it.
class PaintWatch final : public QObject {
public:
    explicit PaintWatch(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

void settle()
{
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

// Milliseconds from the key press until the editor's viewport has painted again.
double keyToRepaint(QTextEdit& editor, QChar key)
{
    PaintWatch watch(editor.viewport());
    QElapsedTimer timer;
    timer.start();
    QTest::keyClick(&editor, key.toLatin1());
    while (watch.paints == 0 && timer.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    return double(timer.nsecsElapsed()) / 1e6;
}

using Steps = std::map<std::string, double>;

// What each side does with the editor it shows.
class Side {
public:
    virtual ~Side() = default;
    virtual void open(const QString& path) = 0;
    virtual void save(const QString& path) = 0;
    virtual void bold() = 0;
    virtual QTextEdit& editor() = 0;
    virtual void close() = 0;

    Steps round(const QString& source, const QString& target)
    {
        Steps steps;
        steps["open"] = bench::timeOnce([&] { open(source); settle(); });
        QTextEdit& box = editor();
        box.setFocus();
        box.moveCursor(QTextCursor::Start);
        settle();
        // The editor lays a long document out a piece at a time while it is idle; finished
        // here, so that no step after it pays for it.
        steps["lay out"] = bench::timeOnce([&] { box.document()->pageCount(); settle(); });
        steps["select all"] = bench::timeOnce([&] {
            QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
            settle();
        });
        steps["bold"] = bench::timeOnce([&] { bold(); settle(); });
        steps["save"] = bench::timeOnce([&] { save(target); settle(); });
        for (const auto& [name, move] : {std::pair{"type at start", QTextCursor::Start},
                                         std::pair{"type at end", QTextCursor::End}}) {
            box.moveCursor(move);
            settle();
            std::vector<double> keys;
            for (int i = 0; i < kKeys; ++i)
                keys.push_back(keyToRepaint(box, QChar(u'a' + i)));
            steps[name] = bench::median(keys);
        }
        close();
        settle();
        return steps;
    }
};

// The main window's document machinery: area, commands, toolbar, dialogs answered.
class QuillstowSide final : public Side {
public:
    QuillstowSide()
    {
        m_window.setCentralWidget(m_area);
        platform::Dialogs dialogs;
        dialogs.commonDialog = [this](const platform::CommonDialog::Request&) { return m_answer; };
        m_commands = new documents::DocumentCommands(m_area, &m_window, dialogs, &m_window);
        m_toolbar = new app::MainToolbar(m_window.addToolBar(QStringLiteral("tbToolBar")), *m_commands, &m_window);
        m_window.resize(1000, 800);
        m_window.show();
    }
    void open(const QString& path) override
    {
        m_answer = path;
        m_commands->fileOpen();
    }
    void save(const QString& path) override
    {
        m_answer = path;
        m_commands->fileSaveAs();
    }
    void bold() override { m_toolbar->ButtonClick(m_toolbar->button(QStringLiteral("Bold"))); }
    QTextEdit& editor() override { return m_commands->activeDocument()->rtfText(); }
    void close() override
    {
        for (QMdiSubWindow* child : m_area->subWindowList()) {
            if (auto* document = qobject_cast<documents::frmDocument*>(child->widget()))
                document->approveClose();
            child->close();
        }
    }

private:
    QString m_answer; // the path every file dialog chooses
    QMainWindow m_window;
    QMdiArea* m_area = new QMdiArea;
    documents::DocumentCommands* m_commands = nullptr;
    app::MainToolbar* m_toolbar = nullptr;
};

// A window with a plain QTextEdit: the codec's reader and writer, nothing else.
class PlainSide final : public Side {
public:
    PlainSide()
    {
        m_window.resize(1000, 800);
        m_window.show();
    }
    void open(const QString& path) override
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return;
        m_editor = new QTextEdit;
        auto* document = new QTextDocument(m_editor);
        rtf::read(file.readAll(), *document);
        document->setUndoRedoEnabled(true);
        m_editor->setDocument(document);
        m_window.setCentralWidget(m_editor);
    }
    void save(const QString& path) override
    {
        QSaveFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(rtf::write(*m_editor->document()));
            file.commit();
        }
    }
    void bold() override
    {
        QTextCharFormat format;
        format.setFontWeight(QFont::Bold);
        m_editor->mergeCurrentCharFormat(format);
    }
    QTextEdit& editor() override { return *m_editor; }
    void close() override
    {
        delete m_editor;
        m_editor = nullptr;
    }

private:
    QMainWindow m_window;
    QTextEdit* m_editor = nullptr;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (!QGuiApplication::clipboard()->supportsSelection())
        std::fprintf(stderr, "warning: no primary selection on this platform; run it under X11\n");
    QTemporaryDir folder;
    const QString source = folder.filePath(QStringLiteral("large.rtf"));
    {
        QTextDocument document;
        bench::generateDocument(bench::kLargeParagraphs, document);
        QFile file(source);
        if (!file.open(QIODevice::WriteOnly) || file.write(rtf::write(document)) <= 0)
            return 1;
    }
    std::printf("document: %.1f MB, %d paragraphs; %d rounds, each side in turn\n",
                double(QFile(source).size()) / 1e6, bench::kLargeParagraphs, kRounds);
    std::fflush(stdout);

    QuillstowSide quillstow;
    PlainSide plain;
    int saves = 0;
    const auto target = [&folder, &saves] { return folder.filePath(QStringLiteral("saved-%1.rtf").arg(++saves)); };
    std::map<std::string, bench::Comparison> results;
    auto record = [&results](const Steps& a, const Steps& b) {
        for (const auto& [name, value] : a) {
            auto& result = results[name];
            result.a.push_back(value);
            result.b.push_back(b.at(name));
            result.ratios.push_back(b.at(name) > 0 ? value / b.at(name) : 0);
        }
    };
    // One round of each first, not counted: caches, fonts and the clipboard's first use.
    quillstow.round(source, target());
    plain.round(source, target());
    for (int round = 0; round < kRounds; ++round) {
        Steps a;
        Steps b;
        if (round % 2 == 0) {
            a = quillstow.round(source, target());
            b = plain.round(source, target());
        } else {
            b = plain.round(source, target());
            a = quillstow.round(source, target());
        }
        record(a, b);
    }
    std::printf("%-14s %12s %12s %8s %14s\n", "step", "quillstow ms", "plain ms", "ratio", "ratio min-max");
    for (const char* name : {"open", "lay out", "select all", "bold", "save", "type at start", "type at end"}) {
        const bench::Comparison& result = results[name];
        std::printf("%-14s %12.1f %12.1f %8.2f %6.2f-%-6.2f\n", name, bench::median(result.a),
                    bench::median(result.b), bench::median(result.ratios),
                    *std::min_element(result.ratios.begin(), result.ratios.end()),
                    *std::max_element(result.ratios.begin(), result.ratios.end()));
    }
    return 0;
}
