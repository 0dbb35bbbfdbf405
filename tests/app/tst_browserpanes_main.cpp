/*
 * Drives a real frmMain whose browser panes hold fake controls, and checks which MDI child windows
 * open, what they show and which pane handles a request. A test makes its own window, acts through
 * a menu action, a signal of a pane's control, a mouse click or a drop, and then reads the result
 * from the child windows and from the requests the fakes recorded. Results that arrive through the
 * event loop are polled with the QTRY macros. The window starts with two panes, and the expected
 * counts build on that.
 */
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
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTextEdit>

using quillstow::app::frmMain;
using quillstow::browser::frmBrowser;
using quillstow::testing::FakeWebBrowser;

namespace {

// Lists the panes in creation order, the default of subWindowList(), so first() is the oldest pane
// and last() the newest. Document windows fail the cast and are left out, which keeps the counts
// to panes alone.
QList<frmBrowser*> panes(const frmMain& window)
{
    QList<frmBrowser*> found;
    for (QMdiSubWindow* sub : window.mdiArea()->subWindowList()) {
        if (auto* pane = qobject_cast<frmBrowser*>(sub->widget()))
            found.append(pane);
    }
    return found;
}

// Reads the address box from top to bottom. The box is found by its object name, so renaming it in
// the form means renaming it here.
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
        // Keeps anything one test's window may have stored from shaping the next test's window.
        quillstow::testing::clearSettingsStore();
        // The list of fakes is shared by all tests in the process. Emptied here, its size and its
        // first entry refer to the current test's window.
        FakeWebBrowser::made().clear();
    }
    void startOpensTwoPanesAndViewWebBrowserMore();
    void paneCaptionNamesItsWindow();
    void cascadedPanesKeepAUsableSize();
    void documentsAndNewWindowsAskedForInAPane();
    void aPaneOpenedWhileAChildIsMaximizedIsMaximizedToo();
    void linksInDocumentsOpenInThePaneUsedLast();
    void filesDroppedOnTheWorkspaceOpenAsDocuments();
};

namespace {

// Where the user clicks on the text at `position` of the box's document.
QPoint pointAt(QTextEdit* box, int position)
{
    QTextCursor cursor(box->document());
    cursor.setPosition(position);
    // The cursor's rectangle stands just before the character at `position`, so two pixels to the
    // right land on that character. The result is in viewport coordinates, which is why the clicks
    // go to text->viewport() and not to the box itself.
    return box->cursorRect(cursor).center() + QPoint(2, 0);
}

// Finds a document by the exact title of its window, which is the path of its file. The result is
// null until that window exists, so callers poll with QTRY_VERIFY before they use the box.
QTextEdit* documentText(const frmMain& window, const QString& title)
{
    for (QMdiSubWindow* sub : window.mdiArea()->subWindowList()) {
        if (sub->windowTitle() == title)
            return sub->findChild<QTextEdit*>();
    }
    return nullptr;
}

} // namespace

void tst_BrowserPanesMain::linksInDocumentsOpenInThePaneUsedLast()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("links.rtf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("{\\rtf1\\ansi See {\\field{\\*\\fldinst HYPERLINK \"http://127.0.0.1:9/doc\"}"
               "{\\fldrslt the page}} here.\\par}");
    // Closing writes the text out before the window is asked to read the file.
    file.close();

    frmMain window(quillstow::testing::testServices());
    window.resize(1200, 900);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QList<frmBrowser*> opened = panes(window);
    // The second pane is the one used last before the document opens.
    window.mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(opened.last()->parentWidget()));
    // The first pane asks for the document while the last one is active. The pane that asked and
    // the pane used last are thus different, and the test can tell which of them gets the link.
    Q_EMIT opened.first()->browser()->OpenDocument(path);
    QTRY_VERIFY(documentText(window, path));
    QTextEdit* text = documentText(window, path);
    QTRY_COMPARE(text->toPlainText(), QStringLiteral("See the page here."));
    // Position 6 in "See the page here." is the "e" of "the"; the link covers "the page",
    // positions 4 to 11.
    const QPoint link = pointAt(text, 6);
    auto* used = qobject_cast<FakeWebBrowser*>(opened.last()->browser());
    auto* other = qobject_cast<FakeWebBrowser*>(opened.first()->browser());

    // A click alone edits.
    QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, link);
    // The one request is the pane's own navigation at the start. A second would mean that the
    // plain click had followed the link.
    QCOMPARE(used->requests.size(), 1);
    // Ctrl and a click follow the link, in that pane, which comes to the front.
    QTest::mouseClick(text->viewport(), Qt::LeftButton, Qt::ControlModifier, link);
    QCOMPARE(used->requests.last(), QStringLiteral("Navigate http://127.0.0.1:9/doc"));
    QCOMPARE(other->requests.size(), 1);
    QCOMPARE(window.mdiArea()->activeSubWindow()->widget(), opened.last());
    QCOMPARE(opened.last()->findChild<QComboBox*>(QStringLiteral("cboAddress"))->currentText(),
             QStringLiteral("http://127.0.0.1:9/doc"));

    // With no pane open, a new one opens on the link.
    for (frmBrowser* pane : opened)
        pane->parentWidget()->close();
    // Closed windows are deleted through the event loop, hence the wait. From here on `opened`,
    // `used` and `other` point to deleted objects and must not be used; `text` belongs to the
    // document window, which stays open.
    QTRY_COMPARE(panes(window).size(), 0);
    QTest::mouseClick(text->viewport(), Qt::LeftButton, Qt::ControlModifier, link);
    QTRY_COMPARE(panes(window).size(), 1);
    QCOMPARE(panes(window).first()->StartingAddress(), QStringLiteral("http://127.0.0.1:9/doc"));
}

void tst_BrowserPanesMain::filesDroppedOnTheWorkspaceOpenAsDocuments()
{
    frmMain window(quillstow::testing::testServices());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QWidget* workspace = window.mdiArea()->viewport();
    const QString letter = quillstow::testing::fixtureFolder() + QStringLiteral("/letter.rtf");
    // Plays the two steps of a drag and tells whether the drop was taken. A refused enter event
    // ends it, since a widget that refuses a drag gets no drop. `data` may live on the stack
    // because sendEvent() returns only after the event has been handled.
    const auto drop = [&](const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(workspace, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent dropped(QPointF(5, 5), Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(workspace, &dropped);
        return dropped.isAccepted();
    };

    // A folder and a web address are no documents; the workspace takes neither.
    QVERIFY(!drop({QUrl::fromLocalFile(quillstow::testing::fixtureFolder())}));
    QVERIFY(!drop({QUrl(QStringLiteral("http://127.0.0.1:9/page"))}));
    // A file from a listing opens in a document window of its own, as File > Open opens it.
    QVERIFY(drop({QUrl::fromLocalFile(letter), QUrl(QStringLiteral("http://127.0.0.1:9/page"))}));
    // One local file among the addresses is enough for the drop to be taken; its window may follow
    // a little later.
    QTRY_VERIFY(documentText(window, letter));
    QCOMPARE(documentText(window, letter)->toPlainText(), QStringLiteral("A letter in a folder."));
}

void tst_BrowserPanesMain::aPaneOpenedWhileAChildIsMaximizedIsMaximizedToo()
{
    frmMain window(quillstow::testing::testServices());
    window.resize(1000, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QMdiSubWindow* first = window.mdiArea()->subWindowList().first();
    first->showMaximized();
    QTRY_VERIFY(first->isMaximized());
    const QSize area = window.mdiArea()->viewport()->size();
    QCOMPARE(first->size(), area);

    // By the menu, and by a page's link for a new window.
    window.findChild<QAction*>(QStringLiteral("mnuViewWebBrowser"))->trigger();
    Q_EMIT panes(window).first()->browser()->NewWindow(QStringLiteral("http://127.0.0.1:9/next"));
    // Two panes from the start, one from the menu and one from the signal.
    QTRY_COMPARE(panes(window).size(), 4);
    // Only the active window is examined in this loop. The newest pane is checked again after it,
    // whether it is the active one or not.
    for (QMdiSubWindow* sub : window.mdiArea()->subWindowList()) {
        if (sub != window.mdiArea()->activeSubWindow())
            continue;
        // What is shown is what the window says it is: maximized, over the whole area.
        QVERIFY(sub->isMaximized());
        QTRY_COMPARE(sub->size(), area);
        QCOMPARE(sub->widget()->isVisible(), true);
    }
    QVERIFY(panes(window).last()->parentWidget()->isMaximized());
    QTRY_COMPARE(panes(window).last()->parentWidget()->size(), area);
}

void tst_BrowserPanesMain::documentsAndNewWindowsAskedForInAPane()
{
    frmMain window(quillstow::testing::testServices());
    window.show();
    frmBrowser* pane = panes(window).first();

    // An RTF file the pane hands on opens in a document window of its own, titled with its
    // path and showing its text, as File > Open shows it.
    const QString letter = quillstow::testing::fixtureFolder() + QStringLiteral("/letter.rtf");
    Q_EMIT pane->browser()->OpenDocument(letter);
    // The search covers the whole main window, so it relies on the document's box being the only
    // QTextEdit there.
    QTRY_VERIFY(window.findChild<QTextEdit*>() != nullptr);
    QMdiSubWindow* active = window.mdiArea()->activeSubWindow();
    QCOMPARE(active->windowTitle(), letter);
    QCOMPARE(active->findChild<QTextEdit*>()->toPlainText(), QStringLiteral("A letter in a folder."));

    // A link for a new window opens one more pane on its address.
    Q_EMIT pane->browser()->NewWindow(QStringLiteral("http://127.0.0.1:9/next"));
    QTRY_COMPARE(panes(window).size(), 3);
    QCOMPARE(panes(window).last()->StartingAddress(), QStringLiteral("http://127.0.0.1:9/next"));
    // Exactly one request: the new pane goes straight to the link's address and does not load the
    // start address first.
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
    // At 96 dots per inch a pixel is 1440 / 96 = 15 twips, so the designed size of 6540 by 5025
    // twips is 436 by 335 pixels.
    const QSize designed = quillstow::platform::ScreenTwips(window.screen()).toPixels(6540, 5025);
    window.Arrange(quillstow::app::Arrangement::Cascade);
    // The bound is the smaller of the designed size and half the area. With 436 pixels designed,
    // an area 1200 wide demands the full 436, while one 800 wide demands 400.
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
    // One control per pane; the count holds because init() emptied the list.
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
    // The completed page joins the start address in the first pane's list, which makes two
    // entries; the last pane still has its one.
    QCOMPARE(addressList(open.first()).size(), 2);
    QCOMPARE(addressList(open.last()).size(), 1);

    // Closing a pane's window takes its browser control with it.
    QPointer<FakeWebBrowser> browser = FakeWebBrowser::made().first();
    open.first()->parentWidget()->close();
    // Closing deletes the window later, from the event loop, because of the WA_DeleteOnClose
    // checked above. The QPointer turns null once the control is gone. It watches the first fake
    // made, so the check relies on that fake belonging to the first pane.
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
    // Of the two texts given to complete(), the caption shows the second. It is read from the MDI
    // window around the pane, not from the pane.
    QCOMPARE(pane->parentWidget()->windowTitle(), QStringLiteral("/home"));
}

// Supplies main(). The moc output is included after it because a class with Q_OBJECT defined in a
// .cpp file needs its meta-object code compiled in that same file.
QTEST_MAIN(tst_BrowserPanesMain)
#include "tst_browserpanes_main.moc"
