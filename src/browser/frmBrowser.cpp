#include "browser/frmBrowser.h"

#include "browser/BrowserToolBar.h"
#include "platform/DriveList.h"
#include "platform/MessageBox.h"
#include "platform/NamedComboBox.h"
#include "platform/core/ScreenTwips.h"
#include "platform/core/Volumes.h"
#include "platform/WebBrowser.h"

#include <QAction>
#include <QComboBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolBar>

namespace quillstow::browser {
namespace {

// The designed places, in twips, relative to each control's container.
constexpr double kClientWidth = 6540;
constexpr double kClientHeight = 5025;
constexpr double kToolBarHeight = 540;
constexpr double kAddressBarTop = 540;
constexpr double kAddressBarHeight = 675;
constexpr double kMargin = 100; // the two side margins of 50, or the bottom one

struct Place {
    double left, top, width, height;
};
constexpr Place kLabel{45, 60, 3075, 255};
constexpr Place kDriveList{720, 0, 1935, 315};
constexpr Place kAddressBox{45, 300, 3795, 315};
constexpr Place kBrowser{50, 1215, 5393, 3734};
// Where the load step puts the address box: 50 from the left, 15 below the label.
constexpr double kAddressBoxLeft = 50;
constexpr double kAddressBoxGap = 15;

constexpr int kPollMilliseconds = 5;
constexpr int kEnterKey = 13;

// Smaller type, down to a floor, until the label's text fits in `width` pixels.
void fitLabelText(QLabel* label, int width)
{
    constexpr double kSmallestPoints = 6;
    const QString text = label->text().remove(u'&');
    QFont font = label->font();
    while (QFontMetrics(font).horizontalAdvance(text) > width && font.pointSizeF() > kSmallestPoints)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    label->setFont(font);
}

const QString& workingCaption()
{
    static const QString caption = QStringLiteral("Working...");
    return caption;
}

} // namespace

frmBrowser::frmBrowser(const BrowserFactory& makeBrowser, platform::MessageBox messages,
                       QWidget* parent)
    : frmBrowser(makeBrowser, platform::Volumes::system(), std::move(messages), parent)
{
}

frmBrowser::frmBrowser(const BrowserFactory& makeBrowser, const platform::Volumes& volumes,
                       platform::MessageBox messages, QWidget* parent)
    : QWidget(parent)
    , m_messages(std::move(messages))
{
    setObjectName(QStringLiteral("frmBrowser"));
    tbToolBar = makeBrowserToolBar(this, [this](const QString& key) { tbToolBar_ButtonClick(key); });
    picAddress = makeAddressBar(volumes);

    brwWebBrowser = makeBrowser(this);
    brwWebBrowser->setObjectName(QStringLiteral("brwWebBrowser"));
    QWidget* view = brwWebBrowser->view();
    view->setParent(this);
    view->setObjectName(QStringLiteral("brwWebBrowser"));
    place(view, kBrowser.left, kBrowser.top, kBrowser.width, kBrowser.height);
    connect(brwWebBrowser, &platform::WebBrowser::NavigateComplete2, this,
            &frmBrowser::brwWebBrowser_NavigateComplete2);
    connect(brwWebBrowser, &platform::WebBrowser::DownloadComplete, this,
            &frmBrowser::brwWebBrowser_DownloadComplete);

    timTimer = new QTimer(this);
    timTimer->setObjectName(QStringLiteral("timTimer"));
    timTimer->setInterval(kPollMilliseconds);
    connect(timTimer, &QTimer::timeout, this, &frmBrowser::timTimer_Timer);

    addNavigationKeys();

    const platform::ScreenTwips t = twips();
    resize(t.toPixels(kClientWidth, kClientHeight));
    followWidth();
}

QSize frmBrowser::sizeHint() const
{
    // Arranged windows keep the designed size rather than shrinking to the controls' least.
    return twips().toPixels(kClientWidth, kClientHeight);
}

void frmBrowser::addNavigationKeys()
{
    // Each key runs the very toolbar step its button runs.
    for (const PaneButton& button : paneButtons()) {
        if (button.shortcut.isEmpty())
            continue;
        const QString key = button.key;
        auto* action = new QAction(this);
        action->setObjectName(QStringLiteral("key") + key);
        action->setShortcut(button.shortcut);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, this, [this, key] { tbToolBar_ButtonClick(key); });
        addAction(action);
        if (key == u"Stop")
            m_stopKey = action;
    }
    // Escape stops a load; while none runs it stays the page's and the address box's.
    m_stopKey->setEnabled(false);
}

frmBrowser::~frmBrowser() = default;

QWidget* frmBrowser::makeAddressBar(const platform::Volumes& volumes)
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("picAddress"));
    place(bar, 0, kAddressBarTop, kClientWidth, kAddressBarHeight);

    lblAddress = new QLabel(QStringLiteral("&Address:"), bar);
    lblAddress->setObjectName(QStringLiteral("lblAddress"));
    place(lblAddress, kLabel.left, kLabel.top, kLabel.width, kLabel.height);

    Drive1 = new platform::DriveList(volumes, bar);
    place(Drive1, kDriveList.left, kDriveList.top, kDriveList.width, kDriveList.height);
    connect(Drive1, &platform::DriveList::Change, this, &frmBrowser::Drive1_Change);

    cboAddress = new platform::NamedComboBox(tr("Address"), bar);
    cboAddress->setObjectName(QStringLiteral("cboAddress"));
    // When editing ends on a text equal to an entry, the combo box selects that entry
    // and reports it as activated: no choice of the user's, so it must not navigate.
    // Connected before the box's own connection, the first of these marks that moment.
    auto* edit = new QLineEdit(cboAddress);
    connect(edit, &QLineEdit::editingFinished, this, [this] { m_editingFinished = true; });
    cboAddress->setLineEdit(edit);
    connect(edit, &QLineEdit::editingFinished, this, [this] { m_editingFinished = false; });
    // Only the pane changes the list, and typed text stays as typed.
    cboAddress->setInsertPolicy(QComboBox::NoInsert);
    cboAddress->setCompleter(nullptr);
    place(cboAddress, kAddressBox.left, kAddressBox.top, kAddressBox.width, kAddressBox.height);
    connect(cboAddress, &QComboBox::activated, this, [this] {
        if (!m_editingFinished)
            cboAddress_Click();
    });
    // Typed keys reach the combo box, which hands them to its line edit directly: watch
    // the box itself, or Enter would never be seen.
    cboAddress->installEventFilter(this);
    lblAddress->setBuddy(cboAddress);

    // The label's long box runs under the drive list, which stays on top; the text
    // itself must end before the list begins.
    Drive1->raise();
    fitLabelText(lblAddress, Drive1->x() - lblAddress->x());
    return bar;
}

platform::ScreenTwips frmBrowser::twips() const
{
    return platform::ScreenTwips(screen());
}

void frmBrowser::place(QWidget* widget, double left, double top, double width,
                       double height) const
{
    widget->setGeometry(twips().toPixels(left, top, width, height));
}

void frmBrowser::followWidth()
{
    tbToolBar->setGeometry(0, 0, width(), twips().toPixelsY(kToolBarHeight));
    picAddress->resize(width(), picAddress->height());
}

void frmBrowser::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_loaded) {
        m_loaded = true;
        Form_Load();
    }
}

void frmBrowser::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    followWidth();
    Form_Resize();
}

bool frmBrowser::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cboAddress && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            cboAddress_KeyPress(kEnterKey);
        else if (!key->text().isEmpty())
            cboAddress_KeyPress(key->text().at(0).unicode());
    }
    // Never consumed: the key goes on to the address box.
    return QWidget::eventFilter(watched, event);
}

void frmBrowser::Form_Load()
{
    tbToolBar->update();
    Form_Resize();
    const platform::ScreenTwips t = twips();
    const double top = t.toTwipsY(lblAddress->y()) + t.toTwipsY(lblAddress->height())
        + kAddressBoxGap;
    cboAddress->move(t.toPixelsX(kAddressBoxLeft), t.toPixelsY(top));

    if (m_startingAddress.isEmpty())
        return;
    cboAddress->setEditText(m_startingAddress);
    cboAddress->addItem(cboAddress->currentText());
    timTimer->start();
    brwWebBrowser->Navigate(m_startingAddress);
}

void frmBrowser::Form_Resize()
{
    const platform::ScreenTwips t = twips();
    const double scaleWidth = t.toTwipsX(width());
    const double scaleHeight = t.toTwipsY(height());
    QWidget* view = brwWebBrowser->view();

    // A negative size is refused; the control keeps its last one.
    const double boxWidth = scaleWidth - kMargin;
    if (boxWidth >= 0)
        cboAddress->resize(t.toPixelsX(boxWidth), cboAddress->height());
    const double browserWidth = scaleWidth - kMargin;
    if (browserWidth >= 0)
        view->resize(t.toPixelsX(browserWidth), view->height());
    const double barBottom = t.toTwipsY(picAddress->y()) + t.toTwipsY(picAddress->height());
    const double browserHeight = scaleHeight - barBottom - kMargin;
    if (browserHeight >= 0)
        view->resize(view->width(), t.toPixelsY(browserHeight));
}

void frmBrowser::cboAddress_Click()
{
    if (m_updatingAddressList)
        return;
    timTimer->start();
    brwWebBrowser->Navigate(cboAddress->currentText());
}

void frmBrowser::GoTo(const QString& address)
{
    cboAddress->setEditText(address);
    cboAddress_Click();
}

void frmBrowser::cboAddress_KeyPress(int keyAscii)
{
    if (keyAscii == kEnterKey)
        cboAddress_Click();
}

void frmBrowser::timTimer_Timer()
{
    if (brwWebBrowser->Busy()) {
        m_stopKey->setEnabled(true);
        setWindowTitle(workingCaption());
        return;
    }
    m_stopKey->setEnabled(false);
    timTimer->stop();
    setWindowTitle(brwWebBrowser->LocationName());
}

void frmBrowser::tbToolBar_ButtonClick(const QString& key)
{
    timTimer->start();
    // A move that cannot be made changes nothing; the poll then finds the control idle.
    if (key == u"Back") {
        brwWebBrowser->GoBack();
    } else if (key == u"Forward") {
        brwWebBrowser->GoForward();
    } else if (key == u"Refresh") {
        brwWebBrowser->Refresh();
    } else if (key == u"Home") {
        brwWebBrowser->GoHome();
    } else if (key == u"Search") {
        brwWebBrowser->GoSearch();
    } else if (key == u"Stop") {
        m_stopKey->setEnabled(false);
        timTimer->stop();
        brwWebBrowser->Stop();
        setWindowTitle(brwWebBrowser->LocationName());
    }
}

void frmBrowser::brwWebBrowser_DownloadComplete()
{
    setWindowTitle(brwWebBrowser->LocationName());
}

void frmBrowser::brwWebBrowser_NavigateComplete2()
{
    setWindowTitle(brwWebBrowser->LocationName());
    const QString url = brwWebBrowser->LocationURL();
    // A notice is no place reached: the box keeps the address asked for, to mend it, and
    // the list stays as it was.
    if (brwWebBrowser->LocationIsNotice()) {
        m_updatingAddressList = true;
        cboAddress->setEditText(url);
        m_updatingAddressList = false;
        return;
    }
    int found = -1;
    for (int i = 0; i < cboAddress->count(); ++i) {
        if (cboAddress->itemText(i) == url) {
            found = i;
            break;
        }
    }
    m_updatingAddressList = true;
    if (found >= 0)
        cboAddress->removeItem(found);
    cboAddress->insertItem(0, url);
    cboAddress->setCurrentIndex(0);
    m_updatingAddressList = false;
}

void frmBrowser::Drive1_Change()
{
    const std::optional<QString> drive = Drive1->Drive();
    if (!drive || drive->size() < 2) {
        m_messages.show(this, QStringLiteral("Drive error"), QStringLiteral("error"));
        // Set back without a second Change. An address box on no drive (a web address)
        // shows the first drive.
        if (!Drive1->setDrive(cboAddress->currentText()))
            Drive1->setDrive(QStringLiteral("c:"));
        return;
    }
    cboAddress->setEditText(drive->left(2) + u'\\');
    cboAddress->addItem(cboAddress->currentText());
    // Picking a drive goes there at once.
    cboAddress_Click();
}

} // namespace quillstow::browser
