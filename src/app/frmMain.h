#pragma once

#include "app/Services.h"
#include "app/WindowArrangement.h"

#include <QList>
#include <QMainWindow>

class QAction;
class QMdiArea;
class QMenu;
class QToolBar;

namespace quillstow::documents {
class DocumentCommands;
}
namespace quillstow::platform {
class Launcher;
struct LaunchResult;
}
namespace quillstow::stamp {
class DateStamp;
}

namespace quillstow::app {

class MainStatusBar;

// The one multiple-document main window.
class frmMain final : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(Services services, QWidget* parent = nullptr);
    ~frmMain() override;

    const Services& services() const { return m_services; }
    QMdiArea* mdiArea() const { return m_mdiArea; }
    QToolBar* toolBar() const { return m_toolBar; }

    // Opens one browser pane on `startingAddress` (BrowserBindings.cpp).
    void OpenBrowserPane(const QString& startingAddress);
    // Shows `address` in the browser pane used last, or in a new one when none is open
    // (BrowserBindings.cpp).
    void OpenLink(const QString& address);
    // Where new browser panes open, and how many the load step opens there; known ahead
    // so that the program can have their controls start loading before the window is
    // built (BrowserBindings.cpp).
    static QString browserHomeAddress();
    static constexpr int kStartingBrowserPanes = 2;
    // Asked before the main window closes; false keeps it open.
    bool confirmCloseDocuments();

    // Fills the date stamp on the toolbar from one reading of the clock.
    void FillDateStamp();
    // Cascades or tiles the child windows, or lines up the icons of the minimized ones.
    void Arrange(Arrangement arrangement);

    void setVisible(bool visible) override;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    QMenu* createPopupMenu() override;

private:
    // MainMenu.cpp
    void createMenuBar();
    void launch(const QString& program);
    void reportLaunch(const QString& program, const platform::LaunchResult& result);
    void rebuildWindowList(QMenu& menu);
    // HelpCommands.cpp
    void showAbout();
    void showNoHelp();

    // BrowserBindings.cpp: links in documents open in panes, files dropped on the
    // workspace open as documents.
    void bindDocumentsAndPanes();

    void loadStep();
    void unloadStep();

    Services m_services;
    QMdiArea* m_mdiArea = nullptr;
    QToolBar* m_toolBar = nullptr;
    MainStatusBar* m_statusBar = nullptr;
    documents::DocumentCommands* m_documents = nullptr;
    stamp::DateStamp* m_stamp = nullptr;
    platform::Launcher* m_launcher = nullptr;
    QList<QAction*> m_windowListActions;
    bool m_placed = false;
    bool m_loaded = false;
};

} // namespace quillstow::app
