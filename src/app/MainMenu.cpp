// The menu bar of the main window, one row per item, and the commands that act on the
// main window itself.
#include "app/frmMain.h"

#include "app/MainStatusBar.h"
#include "app/MenuBuilder.h"
#include "documents/DocumentCommands.h"
#include "platform/core/Launcher.h"
#include "platform/MessageBox.h"

#include <QAction>
#include <QDir>
#include <QFontMetrics>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QToolBar>

namespace quillstow::app {
namespace {

using namespace Qt::StringLiterals;
using DocumentCommand = documents::DocumentCommands::Command;

// The entries of the Window list that its digits reach, 1 to 9.
constexpr int kWindowListAccessKeys = 9;

// How wide the Window list's captions may grow, in average characters: a deep path would
// otherwise make the menu wider than the screen and cut off its file name.
constexpr int kWindowListCaptionCharacters = 60;

// A caption as one line of a menu, its ampersands shown: a tab would put the rest of it
// where shortcuts stand, and a path too long is shortened in its middle, so that its start
// and its file name both show.
QString menuText(const QString& caption, const QFontMetrics& metrics)
{
    QString text = caption;
    for (QChar& c : text) {
        if (c == u'\t' || c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    }
    text = metrics.elidedText(text, Qt::ElideMiddle, metrics.averageCharWidth() * kWindowListCaptionCharacters);
    return text.replace(u'&', u"&&"_s);
}

} // namespace

void frmMain::createMenuBar()
{
    const auto document = [commands = m_documents](DocumentCommand command) {
        return [commands, command] { commands->run(command, documents::DocumentCommands::Caller::Menu); };
    };
    const auto arrange = [this](Arrangement arrangement) { return [this, arrangement] { Arrange(arrangement); }; };
    const auto launcher = [this](const QString& program) { return [this, program] { launch(program); }; };
    const auto ctrl = [](Qt::Key key) { return QKeySequence(Qt::CTRL | key); };
    const QString bar = kMenuSeparator.toString();

    // Every item of the menu bar, in order; an item without a command is listed but not built.
    const QList<Menu> table = {
        {u"mnuFile"_s, u"&File"_s, {
            {u"mnuCommand"_s, u"Msdos Command Prompt"_s, {}, launcher(u"cmd"_s)},
            {u"mnuExplore"_s, u"My Computer"_s, {}, launcher(u"explorer"_s)},
            {u"mnuFileClose"_s, u"&Close"_s},
            {u"mnuNote"_s, u"Notepad"_s, {}, launcher(u"notepad"_s)},
            {u"mnuFileNew"_s, u"&New"_s, ctrl(Qt::Key_N), document(DocumentCommand::New)},
            {u"mnuFileOpen"_s, u"&Open..."_s, ctrl(Qt::Key_O), document(DocumentCommand::Open)},
            {u"mnuFileBar0"_s, bar},
            {u"mnuFileSave"_s, u"&Save"_s, {}, document(DocumentCommand::Save)},
            {u"mnuFileSaveAs"_s, u"Save &As..."_s, {}, document(DocumentCommand::SaveAs)},
            {u"mnuFileSaveAll"_s, u"Save A&ll"_s},
            {u"mnuFileBar1"_s, bar},
            {u"mnuFileProperties"_s, u"Propert&ies"_s},
            {u"mnuFileBar2"_s, bar},
            {u"mnuFilePageSetup"_s, u"Page Set&up..."_s, {}, document(DocumentCommand::PageSetup)},
            {u"mnuFilePrintPreview"_s, u"Print Pre&view"_s},
            {u"mnuFilePrint"_s, u"&Print..."_s, {}, document(DocumentCommand::Print)},
            {u"mnuFileBar3"_s, bar},
            {u"mnuFileSend"_s, u"Sen&d..."_s},
            {u"mnuFileBar4"_s, bar},
            {u"mnuFileExit"_s, u"E&xit"_s, {}, [this] { close(); }},
        }},
        // The desktop's other keys for cut, copy and paste (Shift+Delete, Ctrl+Insert and
        // Shift+Insert here) run the same commands; the editors leave all of them to the menu.
        {u"mnuEdit"_s, u"&Edit"_s, {
            {u"mnuEditUndo"_s, u"&Undo"_s},
            {u"mnuEditBar0"_s, bar},
            {u"mnuEditCut"_s, u"Cu&t"_s, ctrl(Qt::Key_X), document(DocumentCommand::Cut), nullptr, QKeySequence::Cut},
            {u"mnuEditCopy"_s, u"&Copy"_s, ctrl(Qt::Key_C), document(DocumentCommand::Copy), nullptr, QKeySequence::Copy},
            {u"mnuEditPaste"_s, u"&Paste"_s, ctrl(Qt::Key_V), document(DocumentCommand::Paste), nullptr,
             QKeySequence::Paste},
            {u"mnuEditPasteSpecial"_s, u"Paste &Special..."_s},
        }},
        {u"mnuView"_s, u"&View"_s, {
            {u"mnuViewToolbar"_s, u"&Toolbar"_s, {}, {}, m_toolBar},
            {u"mnuViewStatusBar"_s, u"Status &Bar"_s, {}, {}, m_statusBar},
            {u"mnuViewBar0"_s, bar},
            {u"mnuViewRefresh"_s, u"&Refresh"_s},
            {u"mnuViewOptions"_s, u"&Options..."_s},
            {u"mnuViewWebBrowser"_s, u"&Web Browser"_s, {}, [this] { OpenBrowserPane(browserHomeAddress()); }},
        }},
        {u"mnuWindow"_s, u"&Window"_s, {
            {u"mnuWindowNewWindow"_s, u"&New Window"_s, {}, document(DocumentCommand::New)},
            {u"mnuWindowBar0"_s, bar},
            {u"mnuWindowCascade"_s, u"&Cascade"_s, {}, arrange(Arrangement::Cascade)},
            {u"mnuWindowTileHorizontal"_s, u"Tile &Horizontal"_s, {}, arrange(Arrangement::TileHorizontal)},
            {u"mnuWindowTileVertical"_s, u"Tile &Vertical"_s, {}, arrange(Arrangement::TileVertical)},
            {u"mnuWindowArrangeIcons"_s, u"&Arrange Icons"_s, {}, arrange(Arrangement::ArrangeIcons)},
        }, [this](QMenu& menu) { rebuildWindowList(menu); }},
        {u"mnuHelp"_s, u"&Help"_s, {
            {u"mnuHelpContents"_s, u"&Contents"_s, {}, [this] { showNoHelp(); }},
            {u"mnuHelpSearchForHelpOn"_s, u"&Search For Help On..."_s, {}, [this] { showNoHelp(); }},
            {u"mnuHelpBar0"_s, bar},
            {u"mnuHelpAbout"_s, u"&About "_s, {}, [this] { showAbout(); }},
        }},
    };
    buildMenus(*menuBar(), *this, services().dialogs.messages, table);
}

void frmMain::launch(const QString& program)
{
    m_launcher->launch(program);
}

void frmMain::reportLaunch(const QString& program, const platform::LaunchResult& result)
{
    if (result.started)
        return;
    if (!result.failedProgram.isEmpty()) {
        services().dialogs.messages.show(this, tr("The program \"%1\" could not be started: %2 (%3).")
                                                   .arg(program, result.reason,
                                                        QDir::toNativeSeparators(result.failedProgram)));
        return;
    }
    services().dialogs.messages.show(this, tr("The program \"%1\" could not be started: neither it "
                                              "nor an equivalent was found.")
                                               .arg(program));
}

// The Window menu lists the child windows below its own items, numbered, the active one
// checked. The number tells windows of the same caption apart, and the first nine take
// theirs as access key, as desktop window lists do.
void frmMain::rebuildWindowList(QMenu& menu)
{
    qDeleteAll(m_windowListActions);
    m_windowListActions.clear();
    const QList<QMdiSubWindow*> windows = m_mdiArea->subWindowList(QMdiArea::CreationOrder);
    if (windows.isEmpty())
        return;
    m_windowListActions.append(menu.addSeparator());
    const QMdiSubWindow* active = m_mdiArea->activeSubWindow();
    int number = 0;
    for (QMdiSubWindow* window : windows) {
        ++number;
        const QString key = number <= kWindowListAccessKeys ? u"&"_s : QString();
        QAction* entry = menu.addAction(key + QString::number(number) + u' '
                                        + menuText(window->windowTitle(), menu.fontMetrics()));
        entry->setCheckable(true);
        entry->setChecked(window == active);
        connect(entry, &QAction::triggered, this, [this, target = QPointer(window)] {
            if (target)
                m_mdiArea->setActiveSubWindow(target);
        });
        m_windowListActions.append(entry);
    }
}

} // namespace quillstow::app
