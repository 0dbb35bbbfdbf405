// One editor of the documents_vs_plain measurements, in a process of its own so that it can
// be timed from outside: Quillstow's document window (maximized in a main window's document
// area, with the main toolbar and its format-button sync) or a window with nothing but a
// plain QTextEdit over the same codec.
//
//   document_editor quillstow|plain FILE [--editor WxH] [--wrap PIXELS] [--blink]
//
// It opens FILE and, once the window shows it, prints
//   ready WINDOW X Y WIDTH HEIGHT WRAP
// (the top-level X11 window, the editor's viewport in that window's coordinates and the
// width at which its lines wrap). From then on keys come from the X server like any user's,
// and lines on standard input ask for what keys cannot say, each answered once done:
//   caret start|middle|end    puts the caret there and shows it ("ok")
//   save PATH                 writes the document as Rich Text Format ("ok")
//   cpu                       "cpu NANOSECONDS": the processor time of the whole process
//   quit
// --editor sizes the editor's viewport and --wrap sets its wrap width, so that the plain
// editor can be given the very size and lines of Quillstow's. The caret blinks only with
// --blink.

#include "app/MainToolbar.h"
#include "documents/DocumentCommands.h"
#include "documents/frmDocument.h"
#include "platform/CommonDialog.h"
#include "platform/Dialogs.h"
#include "platform/RichTextBox.h"
#include "rtf/Codec.h"

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSaveFile>
#include <QShortcut>
#include <QSocketNotifier>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolBar>

#include <cstdio>
#include <ctime>
#include <memory>
#include <unistd.h>

using namespace quillstow;

namespace {

// What the two editors do differently; the rest of the program drives either the same way.
class Editor {
public:
    virtual ~Editor() = default;
    virtual QWidget& window() = 0;
    virtual QTextEdit& editor() = 0;
    virtual bool open(const QString& path) = 0;
    virtual bool save(const QString& path) = 0;
};

class QuillstowEditor final : public Editor {
public:
    QuillstowEditor()
    {
        m_window.setCentralWidget(m_area);
        platform::Dialogs dialogs;
        dialogs.commonDialog = [this](const platform::CommonDialog::Request&) { return m_answer; };
        m_commands = new documents::DocumentCommands(m_area, &m_window, dialogs, &m_window);
        new app::MainToolbar(m_window.addToolBar(QStringLiteral("tbToolBar")), *m_commands, &m_window);
    }
    ~QuillstowEditor() override
    {
        if (documents::frmDocument* document = m_commands->activeDocument())
            document->approveClose();
    }
    QWidget& window() override { return m_window; }
    QTextEdit& editor() override { return m_commands->activeDocument()->rtfText(); }
    bool open(const QString& path) override
    {
        m_commands->openFile(path);
        documents::frmDocument* document = m_commands->activeDocument();
        if (!document || document->Caption() != path)
            return false;
        document->parentWidget()->showMaximized();
        return true;
    }
    bool save(const QString& path) override
    {
        m_answer = path;
        m_commands->fileSaveAs();
        return m_commands->activeDocument()->Caption() == path;
    }

private:
    QString m_answer; // the path the save dialog chooses
    QMainWindow m_window;
    QMdiArea* m_area = new QMdiArea;
    documents::DocumentCommands* m_commands = nullptr;
};

// The least an editor of these documents can be: the codec's reader and writer and a
// QTextEdit, with Ctrl+B as the one format command.
class PlainEditor final : public Editor {
public:
    PlainEditor()
    {
        m_editor->setAcceptRichText(true);
        m_window.setCentralWidget(m_editor);
        auto* bold = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_B), m_editor);
        QObject::connect(bold, &QShortcut::activated, m_editor, [this] {
            QTextCharFormat format;
            format.setFontWeight(m_editor->fontWeight() > QFont::Medium ? QFont::Normal : QFont::Bold);
            m_editor->mergeCurrentCharFormat(format);
        });
    }
    QWidget& window() override { return m_window; }
    QTextEdit& editor() override { return *m_editor; }
    bool open(const QString& path) override
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        auto* document = new QTextDocument(m_editor);
        document->setUndoRedoEnabled(false);
        rtf::read(file.readAll(), *document);
        document->setUndoRedoEnabled(true);
        m_editor->setDocument(document);
        return true;
    }
    bool save(const QString& path) override
    {
        QSaveFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(rtf::write(*m_editor->document())) > 0
            && file.commit();
    }

private:
    QMainWindow m_window;
    QTextEdit* m_editor = new QTextEdit;
};

qint64 processorNanoseconds()
{
    timespec used{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return qint64(used.tv_sec) * 1000000000 + used.tv_nsec;
}

void reply(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void placeCaret(QTextEdit& editor, const QByteArray& where)
{
    QTextCursor cursor(editor.document());
    if (where == "end")
        cursor.movePosition(QTextCursor::End);
    else if (where == "middle")
        cursor.setPosition(editor.document()->findBlockByNumber(editor.document()->blockCount() / 2).position());
    editor.setTextCursor(cursor);
    editor.ensureCursorVisible();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    // A blinking caret repaints on its own; the key measurements watch for the repaints of
    // keys, the idle ones for what a blink costs.
    if (!arguments.contains(u"--blink"_qs))
        QApplication::setCursorFlashTime(0);
    if (arguments.size() < 3 || (arguments[1] != u"quillstow"_qs && arguments[1] != u"plain"_qs)) {
        std::fprintf(stderr, "usage: document_editor quillstow|plain FILE [--editor WxH] [--wrap PIXELS]\n");
        return 2;
    }
    QSize editorSize(1000, 700);
    int wrap = 0;
    for (int i = 3; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == u"--editor"_qs) {
            const QStringList parts = arguments[i + 1].split(u'x');
            editorSize = QSize(parts.value(0).toInt(), parts.value(1).toInt());
            ++i;
        } else if (arguments[i] == u"--wrap"_qs) {
            wrap = arguments[i + 1].toInt();
            ++i;
        }
    }

    std::unique_ptr<Editor> editor;
    if (arguments[1] == u"quillstow"_qs)
        editor = std::make_unique<QuillstowEditor>();
    else
        editor = std::make_unique<PlainEditor>();
    QWidget& window = editor->window();
    window.resize(editorSize + QSize(200, 200));
    window.show();
    if (!editor->open(arguments[2])) {
        std::fprintf(stderr, "document_editor: cannot open %s\n", qPrintable(arguments[2]));
        return 1;
    }
    QTextEdit& text = editor->editor();
    if (wrap > 0) {
        text.setLineWrapMode(QTextEdit::FixedPixelWidth);
        text.setLineWrapColumnOrWidth(wrap);
    }
    // The editor's viewport gets the size asked for, whatever the frames around it take.
    QApplication::processEvents();
    window.resize(window.size() + editorSize - text.viewport()->size());
    text.setFocus();
    window.activateWindow();
    QApplication::processEvents();

    const QPoint corner = text.viewport()->mapTo(&window, QPoint(0, 0));
    const int wrapWidth = text.lineWrapMode() == QTextEdit::FixedPixelWidth ? text.lineWrapColumnOrWidth()
                                                                            : text.viewport()->width();
    reply(QByteArray("ready ") + QByteArray::number(window.winId()) + ' ' + QByteArray::number(corner.x()) + ' '
          + QByteArray::number(corner.y()) + ' ' + QByteArray::number(text.viewport()->width()) + ' '
          + QByteArray::number(text.viewport()->height()) + ' ' + QByteArray::number(wrapWidth));

    QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&commands, &QSocketNotifier::activated, &application, [&] {
        char buffer[4096];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0) {
            QApplication::quit();
            return;
        }
        pending.append(buffer, count);
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QByteArray line = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            if (line.startsWith("caret ")) {
                placeCaret(text, line.mid(6));
                QApplication::processEvents();
                reply("ok");
            } else if (line.startsWith("save ")) {
                reply(editor->save(QString::fromLocal8Bit(line.mid(5))) ? "ok" : "failed");
            } else if (line == "cpu") {
                reply("cpu " + QByteArray::number(processorNanoseconds()));
            } else if (line == "quit") {
                QApplication::quit();
            }
        }
    });
    const int status = QApplication::exec();
    // The window goes without asking about unsaved changes.
    editor.reset();
    return status;
}
