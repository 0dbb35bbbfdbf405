#pragma once

#include "app/Services.h"

#include <QMainWindow>

class QMdiArea;

namespace quillstow::app {

// The one multiple-document main window.
class frmMain final : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(Services services, QWidget* parent = nullptr);
    ~frmMain() override;

    const Services& services() const { return m_services; }
    QMdiArea* mdiArea() const { return m_mdiArea; }

    // Opens one new numbered document window (DocumentBindings.cpp).
    void CreateDocumentWindow();
    // Opens one browser pane on `startingAddress` (BrowserBindings.cpp).
    void OpenBrowserPane(const QString& startingAddress);
    // Asked before the main window closes; false keeps it open (DocumentBindings.cpp).
    bool confirmCloseDocuments();

private:
    // Connects the document subsystem's commands to the menu and toolbar (DocumentBindings.cpp).
    void bindDocumentCommands();

    Services m_services;
    QMdiArea* m_mdiArea = nullptr;
};

} // namespace quillstow::app
