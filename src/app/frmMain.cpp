#include "app/frmMain.h"

#include "app/MainStatusBar.h"
#include "app/MainToolbar.h"
#include "app/MenuBarSelection.h"
#include "app/Placement.h"
#include "documents/DocumentCommands.h"
#include "platform/MessageBox.h"
#include "platform/core/Launcher.h"
#include "platform/core/ScreenTwips.h"
#include "stamp/DateStamp.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QShowEvent>
#include <QToolBar>

namespace quillstow::app {
namespace {

// The toolbar's design height, in twips; its buttons and the stamp set the rest.
constexpr double kToolBarHeight = 420;

} // namespace

frmMain::frmMain(Services services, QWidget* parent)
    : QMainWindow(parent)
    , m_services(std::move(services))
    , m_mdiArea(new QMdiArea(this))
    , m_launcher(new platform::Launcher(platform::Launcher::kDefaultWatch, this))
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(platform::kApplicationTitle);
    m_mdiArea->setObjectName(QStringLiteral("mdiArea"));
    setCentralWidget(m_mdiArea);
    // The menu bar is made first so that it comes before the bars among the window's
    // children, as screen readers list them; its items are added once the bars that
    // View switches exist.
    menuBar();

    m_toolBar = new QToolBar(tr("Toolbar"), this);
    m_toolBar->setObjectName(QStringLiteral("tbToolBar"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setIconSize(QSize(16, 16));
    m_toolBar->setMinimumHeight(platform::ScreenTwips(screen()).toPixelsY(kToolBarHeight));
    addToolBar(Qt::TopToolBarArea, m_toolBar);

    m_statusBar = new MainStatusBar(m_services.clock, this);
    setStatusBar(m_statusBar);

    connect(m_launcher, &platform::Launcher::finished, this, &frmMain::reportLaunch);
    m_documents = new documents::DocumentCommands(m_mdiArea, this, m_services.dialogs, this);
    bindDocumentsAndPanes();
    createMenuBar();
    new MenuBarSelection(this);
    new MainToolbar(m_toolBar, *m_documents, this);
    // After the buttons, so the stamp stands to their right.
    m_stamp = new stamp::DateStamp(m_toolBar, m_services.clock);
}

frmMain::~frmMain() = default;

void frmMain::FillDateStamp()
{
    m_stamp->fill();
}

void frmMain::Arrange(Arrangement arrangement)
{
    arrangeSubWindows(m_mdiArea, arrangement);
}

bool frmMain::confirmCloseDocuments()
{
    return m_documents->confirmCloseDocuments();
}

bool frmMain::event(QEvent* event)
{
    // The status bar shows its three panels and nothing else, so hovered items' tips
    // never replace them.
    if (event->type() == QEvent::StatusTip)
        return true;
    return QMainWindow::event(event);
}

void frmMain::setVisible(bool visible)
{
    // The stored placement goes in before the window exists on the screen, so that the
    // window manager puts the frame itself where it was and nobody sees it move.
    if (visible && !m_placed) {
        m_placed = true;
        applyPlacement(this, readPlacement());
    }
    QMainWindow::setVisible(visible);
}

void frmMain::showEvent(QShowEvent* event)
{
    if (!m_loaded && !event->spontaneous()) {
        m_loaded = true;
        loadStep();
    }
    QMainWindow::showEvent(event);
}

void frmMain::closeEvent(QCloseEvent* event)
{
    if (!confirmCloseDocuments()) {
        event->ignore();
        return;
    }
    m_mdiArea->closeAllSubWindows();
    unloadStep();
    event->accept();
}

QMenu* frmMain::createPopupMenu()
{
    // The View menu's check marks are the only switches of the bars; a context menu
    // that hid them behind the menu's back would leave the marks wrong.
    return nullptr;
}

// The placement, the load step's first step, is already in force (setVisible).
void frmMain::loadStep()
{
    for (int pane = 0; pane < kStartingBrowserPanes; ++pane)
        OpenBrowserPane(browserHomeAddress());
    FillDateStamp();
}

void frmMain::unloadStep()
{
    if (isMinimized())
        return;
    writePlacement(currentPlacement(this));
}

} // namespace quillstow::app
