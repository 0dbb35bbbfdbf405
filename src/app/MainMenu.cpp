// The menu bar of the main window and the commands that act on the main window itself.
#include "app/frmMain.h"

#include "app/WindowArrangement.h"
#include "platform/Launcher.h"
#include "platform/MessageBox.h"

#include <QAction>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QToolBar>

namespace quillstow::app {
namespace {

struct MenuItem {
    QString name;
    QString caption; // "-" is a separator
    QKeySequence shortcut;
};

struct MenuSpec {
    QString name;
    QString caption;
    QList<MenuItem> items;
};

QString separator()
{
    return QStringLiteral("-");
}

// Every item of the menu bar, in order. The document commands are connected where
// the document windows are made; everything else below, in connectMenuCommands().
QList<MenuSpec> menuTable()
{
    return {
        {QStringLiteral("mnuFile"), QStringLiteral("&File"), {
            {QStringLiteral("mnuCommand"), QStringLiteral("Msdos Command Prompt"), {}},
            {QStringLiteral("mnuExplore"), QStringLiteral("My Computer"), {}},
            {QStringLiteral("mnuFileClose"), QStringLiteral("&Close"), {}},
            {QStringLiteral("mnuNote"), QStringLiteral("Notepad"), {}},
            {QStringLiteral("mnuFileNew"), QStringLiteral("&New"), QKeySequence(Qt::CTRL | Qt::Key_N)},
            {QStringLiteral("mnuFileOpen"), QStringLiteral("&Open..."), QKeySequence(Qt::CTRL | Qt::Key_O)},
            {QStringLiteral("mnuFileBar0"), separator(), {}},
            {QStringLiteral("mnuFileSave"), QStringLiteral("&Save"), {}},
            {QStringLiteral("mnuFileSaveAs"), QStringLiteral("Save &As..."), {}},
            {QStringLiteral("mnuFileSaveAll"), QStringLiteral("Save A&ll"), {}},
            {QStringLiteral("mnuFileBar1"), separator(), {}},
            {QStringLiteral("mnuFileProperties"), QStringLiteral("Propert&ies"), {}},
            {QStringLiteral("mnuFileBar2"), separator(), {}},
            {QStringLiteral("mnuFilePageSetup"), QStringLiteral("Page Set&up..."), {}},
            {QStringLiteral("mnuFilePrintPreview"), QStringLiteral("Print Pre&view"), {}},
            {QStringLiteral("mnuFilePrint"), QStringLiteral("&Print..."), {}},
            {QStringLiteral("mnuFileBar3"), separator(), {}},
            {QStringLiteral("mnuFileSend"), QStringLiteral("Sen&d..."), {}},
            {QStringLiteral("mnuFileBar4"), separator(), {}},
            {QStringLiteral("mnuFileExit"), QStringLiteral("E&xit"), {}},
        }},
        {QStringLiteral("mnuEdit"), QStringLiteral("&Edit"), {
            {QStringLiteral("mnuEditUndo"), QStringLiteral("&Undo"), {}},
            {QStringLiteral("mnuEditBar0"), separator(), {}},
            {QStringLiteral("mnuEditCut"), QStringLiteral("Cu&t"), QKeySequence(Qt::CTRL | Qt::Key_X)},
            {QStringLiteral("mnuEditCopy"), QStringLiteral("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C)},
            {QStringLiteral("mnuEditPaste"), QStringLiteral("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V)},
            {QStringLiteral("mnuEditPasteSpecial"), QStringLiteral("Paste &Special..."), {}},
        }},
        {QStringLiteral("mnuView"), QStringLiteral("&View"), {
            {QStringLiteral("mnuViewToolbar"), QStringLiteral("&Toolbar"), {}},
            {QStringLiteral("mnuViewStatusBar"), QStringLiteral("Status &Bar"), {}},
            {QStringLiteral("mnuViewBar0"), separator(), {}},
            {QStringLiteral("mnuViewRefresh"), QStringLiteral("&Refresh"), {}},
            {QStringLiteral("mnuViewOptions"), QStringLiteral("&Options..."), {}},
            {QStringLiteral("mnuViewWebBrowser"), QStringLiteral("&Web Browser"), {}},
        }},
        {QStringLiteral("mnuWindow"), QStringLiteral("&Window"), {
            {QStringLiteral("mnuWindowNewWindow"), QStringLiteral("&New Window"), {}},
            {QStringLiteral("mnuWindowBar0"), separator(), {}},
            {QStringLiteral("mnuWindowCascade"), QStringLiteral("&Cascade"), {}},
            {QStringLiteral("mnuWindowTileHorizontal"), QStringLiteral("Tile &Horizontal"), {}},
            {QStringLiteral("mnuWindowTileVertical"), QStringLiteral("Tile &Vertical"), {}},
            {QStringLiteral("mnuWindowArrangeIcons"), QStringLiteral("&Arrange Icons"), {}},
        }},
        {QStringLiteral("mnuHelp"), QStringLiteral("&Help"), {
            {QStringLiteral("mnuHelpContents"), QStringLiteral("&Contents"), {}},
            {QStringLiteral("mnuHelpSearchForHelpOn"), QStringLiteral("&Search For Help On..."), {}},
            {QStringLiteral("mnuHelpBar0"), separator(), {}},
            {QStringLiteral("mnuHelpAbout"), QStringLiteral("&About "), {}},
        }},
    };
}

// Listed in the menus but not built: each answers with a message naming its handler.
const QStringList& notBuiltItems()
{
    static const QStringList items = {
        QStringLiteral("mnuFileClose"),   QStringLiteral("mnuFileSaveAll"),
        QStringLiteral("mnuFileProperties"), QStringLiteral("mnuFilePrintPreview"),
        QStringLiteral("mnuFileSend"),    QStringLiteral("mnuEditUndo"),
        QStringLiteral("mnuEditPasteSpecial"), QStringLiteral("mnuViewRefresh"),
        QStringLiteral("mnuViewOptions"),
    };
    return items;
}

// A caption shows an ampersand only when it is doubled.
QString menuText(const QString& caption)
{
    QString text = caption;
    return text.replace(u'&', QStringLiteral("&&"));
}

} // namespace

void frmMain::createMenuBar()
{
    const QList<MenuSpec> table = menuTable();
    for (const MenuSpec& spec : table) {
        QMenu* menu = menuBar()->addMenu(spec.caption);
        menu->setObjectName(spec.name);
        menu->menuAction()->setObjectName(spec.name);
        for (const MenuItem& item : spec.items) {
            auto* action = new QAction(this);
            action->setObjectName(item.name);
            if (item.caption == separator())
                action->setSeparator(true);
            else
                action->setText(item.caption);
            action->setShortcut(item.shortcut);
            menu->addAction(action);
        }
    }
    // The desktop's other keys for cut, copy and paste (Shift+Delete, Ctrl+Insert and
    // Shift+Insert here) run the same commands; the editors leave all of them to the menu.
    const QList<std::pair<QString, QKeySequence::StandardKey>> editKeys = {
        {QStringLiteral("mnuEditCut"), QKeySequence::Cut},
        {QStringLiteral("mnuEditCopy"), QKeySequence::Copy},
        {QStringLiteral("mnuEditPaste"), QKeySequence::Paste},
    };
    for (const auto& [name, standardKey] : editKeys) {
        auto* action = findChild<QAction*>(name, Qt::FindDirectChildrenOnly);
        QList<QKeySequence> keys = {action->shortcut()};
        for (const QKeySequence& key : QKeySequence::keyBindings(standardKey)) {
            if (!keys.contains(key))
                keys.append(key);
        }
        action->setShortcuts(keys);
    }
    m_windowMenu = findChild<QMenu*>(QStringLiteral("mnuWindow"));
    connect(m_windowMenu, &QMenu::aboutToShow, this, &frmMain::rebuildWindowList);
}

void frmMain::connectMenuCommands()
{
    const auto action = [this](const QString& name) {
        return findChild<QAction*>(name, Qt::FindDirectChildrenOnly);
    };

    for (const QString& name : notBuiltItems()) {
        connect(action(name), &QAction::triggered, this, [this, name] {
            platform::MessageBox::show(this, QStringLiteral("Add '") + name
                                                 + QStringLiteral("_Click' code."));
        });
    }

    const QList<std::pair<QString, QString>> launchers = {
        {QStringLiteral("mnuCommand"), QStringLiteral("cmd")},
        {QStringLiteral("mnuExplore"), QStringLiteral("explorer")},
        {QStringLiteral("mnuNote"), QStringLiteral("notepad")},
    };
    for (const auto& [name, program] : launchers)
        connect(action(name), &QAction::triggered, this, [this, program = program] { launch(program); });

    connect(action(QStringLiteral("mnuFileExit")), &QAction::triggered, this, &QWidget::close);

    const QList<std::pair<QString, QWidget*>> toggles = {
        {QStringLiteral("mnuViewToolbar"), m_toolBar},
        {QStringLiteral("mnuViewStatusBar"), statusBar()},
    };
    for (const auto& [name, bar] : toggles) {
        QAction* toggle = action(name);
        toggle->setCheckable(true);
        toggle->setChecked(true);
        connect(toggle, &QAction::triggered, bar, [toggle, bar = bar] {
            bar->setVisible(toggle->isChecked());
        });
    }

    connect(action(QStringLiteral("mnuViewWebBrowser")), &QAction::triggered, this,
            [this] { OpenBrowserPane(browserHomeAddress()); });

    const QList<std::pair<QString, Arrangement>> arrangements = {
        {QStringLiteral("mnuWindowCascade"), Arrangement::Cascade},
        {QStringLiteral("mnuWindowTileHorizontal"), Arrangement::TileHorizontal},
        {QStringLiteral("mnuWindowTileVertical"), Arrangement::TileVertical},
        {QStringLiteral("mnuWindowArrangeIcons"), Arrangement::ArrangeIcons},
    };
    for (const auto& [name, arrangement] : arrangements) {
        connect(action(name), &QAction::triggered, this,
                [this, code = static_cast<int>(arrangement)] { Arrange(code); });
    }

    connect(action(QStringLiteral("mnuHelpContents")), &QAction::triggered, this,
            &frmMain::showNoHelp);
    connect(action(QStringLiteral("mnuHelpSearchForHelpOn")), &QAction::triggered, this,
            &frmMain::showNoHelp);
    connect(action(QStringLiteral("mnuHelpAbout")), &QAction::triggered, this,
            &frmMain::showAbout);
}

void frmMain::launch(const QString& program)
{
    const platform::LaunchResult result = platform::launchProgram(program);
    if (result.started)
        return;
    if (!result.failedProgram.isEmpty()) {
        platform::MessageBox::show(this, tr("The program \"%1\" could not be started: %2 (%3).")
                                             .arg(program, result.reason,
                                                  QDir::toNativeSeparators(result.failedProgram)));
        return;
    }
    platform::MessageBox::show(this, tr("The program \"%1\" could not be started: neither it "
                                        "nor an equivalent was found.")
                                         .arg(program));
}

void frmMain::rebuildWindowList()
{
    qDeleteAll(m_windowListActions);
    m_windowListActions.clear();
    const QList<QMdiSubWindow*> windows = m_mdiArea->subWindowList(QMdiArea::CreationOrder);
    if (windows.isEmpty())
        return;
    m_windowListActions.append(m_windowMenu->addSeparator());
    const QMdiSubWindow* active = m_mdiArea->activeSubWindow();
    for (QMdiSubWindow* window : windows) {
        QAction* entry = m_windowMenu->addAction(menuText(window->windowTitle()));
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
