#pragma once

#include "platform/MessageBox.h"

#include <QWidget>

#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QTimer;
class QToolBar;

namespace quillstow::platform {
class DriveList;
class Volumes;
class WebBrowser;
struct ScreenTwips;
}

namespace quillstow::browser {

// Makes a pane's web browser control, parented to the pane.
using BrowserFactory = std::function<platform::WebBrowser*(QWidget* parent)>;

// A browser pane: one location in a web browser control, under a navigation toolbar
// and an address bar with a drive list and this pane's own address history. The
// opener sets StartingAddress and shows the pane; the first show runs the load step.
class frmBrowser final : public QWidget {
    Q_OBJECT
public:
    // The drive list shows the system's volumes; "Drive error" goes through `messages`.
    frmBrowser(const BrowserFactory& makeBrowser, platform::MessageBox messages,
               QWidget* parent = nullptr);
    frmBrowser(const BrowserFactory& makeBrowser, const platform::Volumes& volumes,
               platform::MessageBox messages, QWidget* parent = nullptr);
    ~frmBrowser() override;

    QString StartingAddress() const { return m_startingAddress; }
    void setStartingAddress(const QString& address) { m_startingAddress = address; }

    platform::WebBrowser* browser() const { return brwWebBrowser; }
    // Goes to `address` as if the user had typed it into the address box and pressed Enter.
    void GoTo(const QString& address);
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeAddressBar(const platform::Volumes& volumes);
    platform::ScreenTwips twips() const;
    void place(QWidget* widget, double left, double top, double width, double height) const;
    void followWidth();
    void addNavigationKeys();

    // The handlers, one per event the pane answers.
    void Form_Load();
    void Form_Resize();
    void cboAddress_Click();
    void cboAddress_KeyPress(int keyAscii);
    void timTimer_Timer();
    void tbToolBar_ButtonClick(const QString& key);
    void brwWebBrowser_DownloadComplete();
    void brwWebBrowser_NavigateComplete2();
    void Drive1_Change();

    platform::MessageBox m_messages;
    QString m_startingAddress;
    bool m_updatingAddressList = false;
    bool m_loaded = false;
    bool m_editingFinished = false;

    QToolBar* tbToolBar = nullptr;
    QWidget* picAddress = nullptr;
    QLabel* lblAddress = nullptr;
    platform::DriveList* Drive1 = nullptr;
    QComboBox* cboAddress = nullptr;
    platform::WebBrowser* brwWebBrowser = nullptr;
    QTimer* timTimer = nullptr;
    QAction* m_stopKey = nullptr;
};

} // namespace quillstow::browser
