#pragma once

#include "app/Services.h"

#include <QList>
#include <QMainWindow>

class QAction;
class QMdiArea;
class QMenu;
class QToolBar;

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

    // Opens one new numbered document window (DocumentBindings.cpp).
    void CreateDocumentWindow();
    // Opens one browser pane on `startingAddress` (BrowserBindings.cpp).
    void OpenBrowserPane(const QString& startingAddress);
    // Where new browser panes open, and how many the load step opens there; known ahead
    // so that the program can have their controls start loading before the window is
    // built (BrowserBindings.cpp).
    static QString browserHomeAddress();
    static constexpr int kStartingBrowserPanes = 2;
    // Asked before the main window closes; false keeps it open (DocumentBindings.cpp).
    bool confirmCloseDocuments();

    // Fills the date stamp on the toolbar from one reading of the clock.
    void FillDateStamp();
    // Arranges the child windows: 0 cascade, 1 tile one above another, 2 tile side by
    // side, 3 line up the icons of the minimized ones.
    void Arrange(int arrangement);

    void setVisible(bool visible) override;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    QMenu* createPopupMenu() override;

private:
    // Connects the document subsystem's commands to the menu and toolbar (DocumentBindings.cpp).
    void bindDocumentCommands();

    // MainMenu.cpp
    void createMenuBar();
    void connectMenuCommands();
    void launch(const QString& program);
    void rebuildWindowList();
    // HelpCommands.cpp
    void showAbout();
    void showNoHelp();

    void loadStep();
    void unloadStep();

    Services m_services;
    QMdiArea* m_mdiArea = nullptr;
    QToolBar* m_toolBar = nullptr;
    MainStatusBar* m_statusBar = nullptr;
    stamp::DateStamp* m_stamp = nullptr;
    QMenu* m_windowMenu = nullptr;
    QList<QAction*> m_windowListActions;
    bool m_placed = false;
    bool m_loaded = false;
};

} // namespace quillstow::app
