#include "app/frmMain.h"
#include "browser/frmBrowser.h"
#include "platform/core/ScreenTwips.h"
#include "support/FakeWebBrowser.h"
#include "support/FixtureFolder.h"
#include "support/MainWindowFixture.h"
#include "support/SettingsSandbox.h"

#include <QAction>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QDir>
#include <QTest>
#include <QTextEdit>

using quillstow::app::frmMain;
using quillstow::browser::frmBrowser;
using quillstow::testing::FakeWebBrowser;

namespace {

QList<frmBrowser*> panes(const frmMain& window)
{
    QList<frmBrowser*> found;
    for (QMdiSubWindow* sub : window.mdiArea()->subWindowList()) {
        if (auto* pane = qobject_cast<frmBrowser*>(sub->widget()))
            found.append(pane);
    }
    return found;
}

QStringList addressList(const frmBrowser* pane)
{
    const auto* box = pane->findChild<QComboBox*>(QStringLiteral("cboAddress"));
    QStringList entries;
    for (int i = 0; i < box->count(); ++i)
        entries.append(box->itemText(i));
    return entries;
}

} // namespace

class tst_BrowserPanesMain final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    static void initMain() { quillstow::testing::sandboxSettingsStore(); }
    void init()
    {
        quillstow::testing::clearSettingsStore();
        FakeWebBrowser::made().clear();
    }
    void startOpensTwoPanesAndViewWebBrowserMore();
    void paneCaptionNamesItsWindow();
    void cascadedPanesKeepAUsableSize();
    void documentsAndNewWindowsAskedForInAPane();
};

void tst_BrowserPanesMain::documentsAndNewWindowsAskedForInAPane()
{
    frmMain window(quillstow::testing::testServices());
    window.show();
    frmBrowser* pane = panes(window).first();

    // An RTF file the pane hands on opens in a document window of its own, titled with its
    // path and showing its text, as File > Open shows it.
    const QString letter = quillstow::testing::fixtureFolder() + QStringLiteral("/letter.rtf");
    Q_EMIT pane->browser()->OpenDocument(letter);
    QTRY_VERIFY(window.findChild<QTextEdit*>() != nullptr);
    QMdiSubWindow* active = window.mdiArea()->activeSubWindow();
    QCOMPARE(active->windowTitle(), letter);
    QCOMPARE(active->findChild<QTextEdit*>()->toPlainText(), QStringLiteral("A letter in a folder."));

    // A link for a new window opens one more pane on its address.
    Q_EMIT pane->browser()->NewWindow(QStringLiteral("http://127.0.0.1:9/next"));
    QTRY_COMPARE(panes(window).size(), 3);
    QCOMPARE(panes(window).last()->StartingAddress(), QStringLiteral("http://127.0.0.1:9/next"));
    QCOMPARE(qobject_cast<FakeWebBrowser*>(panes(window).last()->browser())->requests,
             QStringList{QStringLiteral("Navigate http://127.0.0.1:9/next")});
}

void tst_BrowserPanesMain::cascadedPanesKeepAUsableSize()
{
    frmMain window(quillstow::testing::testServices());
    window.resize(1200, 1000);
    window.show();
    const QList<frmBrowser*> opened = panes(window);
    QCOMPARE(opened.size(), 2);
    const QSize designed = quillstow::platform::ScreenTwips(window.screen()).toPixels(6540, 5025);
    window.Arrange(quillstow::app::Arrangement::Cascade);
    for (const frmBrowser* pane : opened) {
        // As designed, unless the area is smaller.
        QVERIFY2(pane->width() >= std::min(designed.width(), window.mdiArea()->width() / 2)
                     && pane->height() >= std::min(designed.height(), window.mdiArea()->height() / 2),
                 qPrintable(QStringLiteral("%1x%2").arg(pane->width()).arg(pane->height())));
    }
}

void tst_BrowserPanesMain::startOpensTwoPanesAndViewWebBrowserMore()
{
    frmMain window(quillstow::testing::testServices());
    window.show();
    QCOMPARE(panes(window).size(), 2);

    auto* webBrowser = window.findChild<QAction*>(QStringLiteral("mnuViewWebBrowser"));
    QVERIFY(webBrowser);
    webBrowser->trigger();
    webBrowser->trigger();

    const QList<frmBrowser*> open = panes(window);
    QCOMPARE(open.size(), 4);
    QCOMPARE(FakeWebBrowser::made().size(), 4);
    const quillstow::platform::ScreenTwips t(window.screen());
    for (frmBrowser* pane : open) {
        QCOMPARE(pane->StartingAddress(), QStringLiteral("c:\\"));
        QCOMPARE(addressList(pane), QStringList{QStringLiteral("c:\\")});
        auto* browser = qobject_cast<FakeWebBrowser*>(pane->browser());
        QCOMPARE(browser->requests, QStringList{QStringLiteral("Navigate c:\\")});
        QCOMPARE(pane->size(), t.toPixels(6540, 5025));
        QVERIFY(pane->parentWidget()->testAttribute(Qt::WA_DeleteOnClose));
    }

    // Each pane is its own: one completes, the others stay as they were.
    qobject_cast<FakeWebBrowser*>(open.first()->browser())
        ->complete({QStringLiteral("file:///"), QStringLiteral("/")});
    QCOMPARE(addressList(open.first()).size(), 2);
    QCOMPARE(addressList(open.last()).size(), 1);

    // Closing a pane's window takes its browser control with it.
    QPointer<FakeWebBrowser> browser = FakeWebBrowser::made().first();
    open.first()->parentWidget()->close();
    QTRY_VERIFY(browser.isNull());
    QCOMPARE(panes(window).size(), 3);
}

void tst_BrowserPanesMain::paneCaptionNamesItsWindow()
{
    frmMain window(quillstow::testing::testServices());
    window.show();
    frmBrowser* pane = panes(window).first();
    qobject_cast<FakeWebBrowser*>(pane->browser())
        ->complete({QStringLiteral("file:///home"), QStringLiteral("/home")});
    QCOMPARE(pane->parentWidget()->windowTitle(), QStringLiteral("/home"));
}

QTEST_MAIN(tst_BrowserPanesMain)
#include "tst_browserpanes_main.moc"
