#include "app/MainToolbar.h"
#include "documents/DocumentCommands.h"
#include "documents/frmDocument.h"
#include "platform/CommonDialog.h"
#include "platform/RichTextBox.h"
#include "rtf/Codec.h"

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QToolBar>

#include <benchmark/benchmark.h>

namespace {

using quillstow::documents::DocumentCommands;
using quillstow::documents::frmDocument;
using quillstow::platform::CommonDialog;

constexpr qint64 kDocumentBytes = 10 * 1024 * 1024;

// A main window's worth of document machinery: area, commands, toolbar.
struct Workspace {
    QStringList answers; // the paths the file dialogs choose, in turn
    QMainWindow window;
    QMdiArea* area = new QMdiArea;
    DocumentCommands* commands = nullptr;
    quillstow::app::MainToolbar* toolbar = nullptr;

    Workspace()
    {
        window.setCentralWidget(area);
        quillstow::platform::Dialogs dialogs;
        dialogs.commonDialog = [this](const CommonDialog::Request&) {
            return answers.isEmpty() ? QString() : answers.takeFirst();
        };
        commands = new DocumentCommands(area, &window, dialogs, &window);
        toolbar = new quillstow::app::MainToolbar(window.addToolBar(QStringLiteral("tbToolBar")),
                                                  *commands, &window);
        window.resize(1000, 800);
        window.show();
    }
    ~Workspace()
    {
        for (QMdiSubWindow* child : area->subWindowList())
            if (auto* document = qobject_cast<frmDocument*>(child->widget()))
                document->approveClose();
    }
};

// About 10 MB of RTF: paragraphs of words with bold, italic and underlined runs and
// alternating alignment, written by the codec itself.
QString makeDocument(const QTemporaryDir& folder)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat plain;
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat italic;
    italic.setFontItalic(true);
    QTextCharFormat underlined;
    underlined.setFontUnderline(true);
    const QString words = QStringLiteral("The quick brown fox jumps over the lazy dog again. ");
    QByteArray bytes;
    for (int paragraph = 0; bytes.size() < kDocumentBytes; ++paragraph) {
        for (int run = 0; run < 5000; ++run) {
            if (run > 0 || paragraph > 0) {
                QTextBlockFormat block;
                block.setAlignment(run % 3 == 0 ? Qt::AlignHCenter : Qt::AlignLeft);
                cursor.insertBlock(block);
            }
            cursor.insertText(words, plain);
            cursor.insertText(QStringLiteral("bold "), bold);
            cursor.insertText(words, italic);
            cursor.insertText(QStringLiteral("underlined "), underlined);
            cursor.insertText(words, plain);
        }
        bytes = quillstow::rtf::write(document);
    }
    const QString path = folder.filePath(QStringLiteral("large.rtf"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

const QString& largeDocument()
{
    static QTemporaryDir folder;
    static const QString path = makeDocument(folder);
    return path;
}

void openAndSave(benchmark::State& state)
{
    const QString source = largeDocument();
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("saved.rtf"));
    for (auto _ : state) {
        Workspace workspace;
        workspace.answers = QStringList{source, target};
        workspace.commands->fileOpen();
        QApplication::processEvents();
        workspace.commands->fileSaveAs();
        if (workspace.commands->activeDocument()->Caption() != target)
            state.SkipWithError("the document was not opened and saved");
    }
    state.counters["bytes"] = double(QFile(source).size());
}
BENCHMARK(openAndSave)->Unit(benchmark::kMillisecond)->Iterations(3);

void syncOnSelectAll(benchmark::State& state)
{
    Workspace workspace;
    workspace.answers = QStringList{largeDocument()};
    workspace.commands->fileOpen();
    frmDocument* document = workspace.commands->activeDocument();
    // The first move to the end lays the whole document out; that is the editor's cost,
    // not the sync's.
    document->rtfText().moveCursor(QTextCursor::End);
    QApplication::processEvents();
    for (auto _ : state) {
        // Each select-all is a selection change, which runs the sync.
        document->rtfText().moveCursor(QTextCursor::Start);
        document->rtfText().selectAll();
    }
    state.counters["characters"] = double(document->rtfText().document()->characterCount());
}
BENCHMARK(syncOnSelectAll)->Unit(benchmark::kMillisecond);

// The sync alone on a select-all of a document in one format throughout, where nothing
// ends the walk over the selection early.
void syncOnUniformSelectAll(benchmark::State& state)
{
    Workspace workspace;
    frmDocument* document = workspace.commands->CreateDocumentWindow();
    const QString line = QStringLiteral("The quick brown fox jumps over the lazy dog again.\n");
    document->rtfText().setPlainText(line.repeated(200000));
    document->rtfText().selectAll();
    for (auto _ : state)
        workspace.toolbar->syncFormatButtons(document->rtfText());
    state.counters["characters"] = double(document->rtfText().document()->characterCount());
}
BENCHMARK(syncOnUniformSelectAll)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
