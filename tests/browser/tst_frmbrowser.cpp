/*
 * Drives the browser pane through a scripted web browser and checks what it asks of that browser
 * and what it shows. A Pane builds the form over a fixed drive table and a message recorder, gives
 * it a starting address and shows it. The tests then act on the address box, toolbar, drive list
 * or keys, and let the fake browser answer through complete() or finish(). While the browser is
 * busy the form's timer polls it and the caption reads "Working...", so many tests wait for the
 * timer to stop before their next step. The readiness flag of drive d: is shared by the tests and
 * is set again before each one.
 */
#include "browser/frmBrowser.h"
#include "platform/DriveList.h"
#include "platform/core/ScreenTwips.h"
#include "platform/core/Volumes.h"
#include "support/FakeWebBrowser.h"
#include "support/MessageRecorder.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <memory>

using quillstow::browser::frmBrowser;
using quillstow::platform::DriveList;
using quillstow::platform::ScreenTwips;
using quillstow::platform::Volume;
using quillstow::platform::Volumes;
using quillstow::testing::FakeWebBrowser;
using quillstow::testing::MessageRecorder;

namespace {

// The url of a location is what the address list is expected to show, and its name is what the
// caption shows.
const FakeWebBrowser::Location kRoot{QStringLiteral("file:///"), QStringLiteral("/")};
const FakeWebBrowser::Location kHome{QStringLiteral("file:///home"), QStringLiteral("/home")};
const FakeWebBrowser::Location kPage{QStringLiteral("http://127.0.0.1/a.html"), QStringLiteral("Page A")};

// The machine's drives as the tests see them; d: can be made unready.
bool g_dReady = true;
// The table is built once and shared by the panes, but the readiness function reads g_dReady when
// it is called, so a test can make d: unready after its pane exists.
const Volumes& testVolumes()
{
    static const Volumes table({{u'c', QStringLiteral("/")},
                                {u'd', QStringLiteral("/home")},
                                {u'e', QStringLiteral("/media/usb")}},
                               [](const Volume& volume) { return volume.letter != u'd' || g_dReady; });
    return table;
}

// One pane over a scripted browser, shown, with handles on its parts.
struct Pane {
    // The recorder is declared before the form, so it is already constructed when its box is
    // handed to the form here.
    explicit Pane(const QString& startingAddress = QStringLiteral("c:\\"))
        : form(std::make_unique<frmBrowser>(&FakeWebBrowser::make, testVolumes(), messages.box()))
    {
        // The parts are found by type and object name. If a name changes in the form, the pointer
        // is null and the tests crash on first use.
        browser = qobject_cast<FakeWebBrowser*>(form->browser());
        address = form->findChild<QComboBox*>(QStringLiteral("cboAddress"));
        timer = form->findChild<QTimer*>(QStringLiteral("timTimer"));
        drives = form->findChild<DriveList*>(QStringLiteral("Drive1"));
        toolBar = form->findChild<QToolBar*>(QStringLiteral("tbToolBar"));
        // Set before show(), so that the load step finds it. When the constructor returns, the
        // first Navigate has already been requested.
        form->setStartingAddress(startingAddress);
        form->show();
    }

    QStringList list() const
    {
        QStringList entries;
        for (int i = 0; i < address->count(); ++i)
            entries.append(address->itemText(i));
        return entries;
    }
    void click(const QString& key) const
    {
        // Triggers the action directly, with no mouse event, so it works wherever the button lies.
        toolBar->findChild<QAction*>(key)->trigger();
    }
    // Twips turn into pixels by the screen's resolution, so expected positions are computed
    // through this and not written as pixels.
    ScreenTwips twips() const { return ScreenTwips(form->screen()); }
    QWidget* view() const { return browser->view(); }

    MessageRecorder messages; // outlives the form
    std::unique_ptr<frmBrowser> form;
    FakeWebBrowser* browser = nullptr;
    QComboBox* address = nullptr;
    QTimer* timer = nullptr;
    DriveList* drives = nullptr;
    QToolBar* toolBar = nullptr;
};

} // namespace

class tst_frmBrowser final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // driveErrorSetsTheListBack leaves the flag false, and it has several rows, so the flag is set
    // anew before each row too.
    void init() { g_dReady = true; }
    void loadStepNavigatesToTheStartingAddress();
    void emptyStartingAddressLoadsNothing();
    void completedNavigationMovesItsAddressToTheTop();
    void enterNavigatesTheTypedTextOnce_data();
    void enterNavigatesTheTypedTextOnce();
    void choosingAnEntryNavigatesOnce();
    void ownSelectionNeverNavigates();
    void stopShowsTheLocationAtOnce();
    void backWithoutHistoryChangesNothing();
    void toolbarButtons_data();
    void toolbarButtons();
    void toolbarLooksAsDesigned();
    void panesAreIndependent();
    void layoutFillsThePaneAndSkipsNegativeSizes();
    void altAFocusesTheAddressBox();
    void navigationKeys_data();
    void navigationKeys();
    void choosingADriveWritesItsRootAndGoesThere();
    void driveErrorSetsTheListBack_data();
    void driveErrorSetsTheListBack();
};

// Follows one navigation from the request to idle: address listed and requested, poll running,
// caption "Working...", then the location shown and the poll off.
void tst_frmBrowser::loadStepNavigatesToTheStartingAddress()
{
    Pane pane;
    QCOMPARE(pane.list(), QStringList{QStringLiteral("c:\\")});
    QCOMPARE(pane.address->currentText(), QStringLiteral("c:\\"));
    QCOMPARE(pane.browser->requests, QStringList{QStringLiteral("Navigate c:\\")});
    QVERIFY(pane.timer->isActive());
    QCOMPARE(pane.timer->interval(), 5);
    // No event has been processed since the pane was built, so the timer can't have ticked and the
    // caption is still empty. The first tick then writes "Working...".
    QCOMPARE(pane.form->windowTitle(), QString());
    QTRY_COMPARE(pane.form->windowTitle(), QStringLiteral("Working..."));

    // The address box sits 50 twips in, 15 below the label.
    const ScreenTwips t = pane.twips();
    QCOMPARE(pane.address->pos(), QPoint(t.toPixelsX(50), t.toPixelsY(330)));

    pane.browser->complete(kRoot);
    // The browser's own address goes on top, and the starting address stays below it as a separate
    // entry.
    QCOMPARE(pane.list(), (QStringList{QStringLiteral("file:///"), QStringLiteral("c:\\")}));
    QCOMPARE(pane.address->currentIndex(), 0);
    QCOMPARE(pane.address->currentText(), QStringLiteral("file:///"));
    QCOMPARE(pane.form->windowTitle(), QStringLiteral("/"));
    // Idle: the poll stops and stays off, as a few of its ticks show.
    QTRY_VERIFY(!pane.timer->isActive());
    // With an interval of 5 milliseconds, 30 leave room for about six ticks.
    QTest::qWait(30);
    QVERIFY(!pane.timer->isActive());
    QCOMPARE(pane.browser->requests.size(), 1);
}

void tst_frmBrowser::emptyStartingAddressLoadsNothing()
{
    // The braces matter: with round brackets this line would declare a function, not a pane.
    Pane pane{QString()};
    QCOMPARE(pane.address->count(), 0);
    // The calls hold more than the requests, Stop and failed moves included, so this rules out
    // more than a Navigate.
    QVERIFY(pane.browser->calls.isEmpty());
    QVERIFY(!pane.timer->isActive());
    // The layout still ran.
    QCOMPARE(pane.address->x(), pane.twips().toPixelsX(50));
}

// The list works as a history with the newest address first: an address that is already listed
// moves up and isn't added twice.
void tst_frmBrowser::completedNavigationMovesItsAddressToTheTop()
{
    Pane pane;
    pane.browser->complete(kRoot);
    pane.browser->complete(kHome);
    pane.browser->complete(kPage);
    const QStringList before = pane.list();
    // Three completed locations and the starting address, with no duplicates so far.
    QCOMPARE(before.size(), 4);

    pane.browser->complete(kHome);
    QCOMPARE(pane.list(), (QStringList{kHome.url, kPage.url, kRoot.url, QStringLiteral("c:\\")}));
    QCOMPARE(pane.address->currentText(), kHome.url);

    // Only the first equal entry goes; a name differing in case is another address.
    pane.address->addItem(kHome.url);
    // The list has five entries, with home at both ends. The upper-case address matches neither of
    // them, so nothing is removed and the list grows to six.
    pane.browser->complete({kHome.url.toUpper(), QStringLiteral("HOME")});
    QCOMPARE(pane.list(), (QStringList{kHome.url.toUpper(), kHome.url, kPage.url, kRoot.url,
                                       QStringLiteral("c:\\"), kHome.url}));
}

// The rows hold text that a combo box or the pane might alter: blanks at both ends, a query, and
// entries that are already listed in the same or another case.
void tst_frmBrowser::enterNavigatesTheTypedTextOnce_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("folder with blanks") << QStringLiteral(" d:\\some folder ");
    QTest::newRow("web address") << QStringLiteral("example.org/x?q=1");
    QTest::newRow("equal to an entry") << QStringLiteral("c:\\");
    QTest::newRow("entry in other case") << QStringLiteral("FILE:///");
}

void tst_frmBrowser::enterNavigatesTheTypedTextOnce()
{
    QFETCH(QString, typed);
    Pane pane;
    pane.browser->complete(kRoot);
    // With the poll off, an active timer further down can only come from the new navigation.
    QTRY_VERIFY(!pane.timer->isActive());
    const QStringList list = pane.list();

    QLineEdit* edit = pane.address->lineEdit();
    edit->clear();
    // Keys go where a user's keys go: to the focused combo box, which passes them on.
    QTest::keyClicks(pane.address, typed);
    // Typing alone requests nothing; the one request is the load step's.
    QCOMPARE(pane.browser->requests.size(), 1);
    QSignalSpy returns(edit, &QLineEdit::returnPressed);
    QTest::keyClick(pane.address, Qt::Key_Return);

    QCOMPARE(pane.browser->requests.size(), 2);
    // The text goes out just as typed, with the blanks of the first row still around it.
    QCOMPARE(pane.browser->requests.last(), QStringLiteral("Navigate ") + typed);
    QVERIFY(pane.timer->isActive());
    QVERIFY(returns.count() > 0); // the key went on to the box
    QCOMPARE(edit->text(), typed);
    // An editable QComboBox by default adds the typed text to its list on Return. The pane must
    // prevent that, since an address joins the list when its navigation completes.
    QCOMPARE(pane.list(), list);

    // Leaving the box starts nothing either.
    pane.address->clearFocus();
    edit->setFocus();
    // Emitted by hand, so the check holds even where focus doesn't really move.
    Q_EMIT edit->editingFinished();
    QCOMPARE(pane.browser->requests.size(), 2);
    QCOMPARE(edit->text(), typed);
}

// Uses the real popup and mouse, so that the combo box sends its own signals in its own order, and
// a choice handled twice would show as a third request.
void tst_frmBrowser::choosingAnEntryNavigatesOnce()
{
    Pane pane;
    pane.browser->complete(kRoot);
    QVERIFY(QTest::qWaitForWindowExposed(pane.form.get()));

    pane.address->showPopup();
    QAbstractItemView* popup = pane.address->view();
    QVERIFY(QTest::qWaitForWindowExposed(popup->window()));
    // Entry 1 is "c:\", since the completed root address took the top place.
    const QRect entry = popup->visualRect(popup->model()->index(1, 0));
    QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, entry.center());

    // The first request is the load step's, the second the choice.
    QCOMPARE(pane.browser->requests,
             (QStringList{QStringLiteral("Navigate c:\\"), QStringLiteral("Navigate c:\\")}));
    QVERIFY(pane.timer->isActive());
    pane.browser->complete(kRoot);
    // Completing selects the top entry again, which must not count as another choice.
    QCOMPARE(pane.address->currentIndex(), 0);
    QCOMPARE(pane.browser->requests.size(), 2);
}

void tst_frmBrowser::ownSelectionNeverNavigates()
{
    // A list that reports the pane's own selection as a choice, as some platforms do.
    Pane pane;
    // Every change of index now looks like a user's choice, so the pane has to tell its own
    // selections apart by itself.
    connect(pane.address, &QComboBox::currentIndexChanged, pane.address,
            [&pane](int index) { Q_EMIT pane.address->activated(index); });
    pane.browser->complete(kRoot);
    pane.browser->complete(kHome);
    // Two completions changed the selection, yet the load step's request is still the only one.
    QCOMPARE(pane.browser->requests.size(), 1);
    QCOMPARE(pane.address->currentText(), kHome.url);
}

void tst_frmBrowser::stopShowsTheLocationAtOnce()
{
    Pane pane;
    pane.browser->complete(kRoot);
    pane.click(QStringLiteral("Refresh"));
    QVERIFY(pane.browser->Busy());
    // Waits for the busy caption first; otherwise the caption check after Stop could pass without
    // Stop doing anything.
    QTRY_COMPARE(pane.form->windowTitle(), QStringLiteral("Working..."));

    pane.click(QStringLiteral("Stop"));
    // Checked without waiting, so Stop itself has to end the poll and write the caption, not a
    // later tick.
    QVERIFY(!pane.timer->isActive());
    QCOMPARE(pane.browser->calls.last(), QStringLiteral("Stop"));
    QCOMPARE(pane.form->windowTitle(), kRoot.name);
}

// A move that fails in the browser must not raise an error or leave the pane busy: the poll
// starts, finds nothing to wait for and stops.
void tst_frmBrowser::backWithoutHistoryChangesNothing()
{
    Pane pane;
    pane.browser->complete(kRoot);
    QTRY_VERIFY(!pane.timer->isActive());
    const QStringList list = pane.list();

    pane.click(QStringLiteral("Back"));
    // The fake records a failed move among its calls but not among its requests, so the request
    // count at the end is still 1.
    QCOMPARE(pane.browser->calls.last(), QStringLiteral("GoBack failed"));
    QVERIFY(pane.timer->isActive());
    QTRY_VERIFY(!pane.timer->isActive());
    QCOMPARE(pane.form->windowTitle(), kRoot.name);
    QCOMPARE(pane.list(), list);
    QCOMPARE(pane.browser->requests.size(), 1);
}

// The captions follow from the history that the test builds: it stands on home, with root behind
// it and page ahead. Stop is left out because it starts no navigation and has a test of its own.
void tst_frmBrowser::toolbarButtons_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("caption");
    QTest::newRow("Back") << QStringLiteral("Back") << QStringLiteral("GoBack") << kRoot.name;
    QTest::newRow("Forward") << QStringLiteral("Forward") << QStringLiteral("GoForward") << kPage.name;
    QTest::newRow("Refresh") << QStringLiteral("Refresh") << QStringLiteral("Refresh") << kHome.name;
    QTest::newRow("Home") << QStringLiteral("Home") << QStringLiteral("GoHome") << kHome.name;
    QTest::newRow("Search") << QStringLiteral("Search") << QStringLiteral("GoSearch") << kHome.name;
}

void tst_frmBrowser::toolbarButtons()
{
    QFETCH(QString, key);
    QFETCH(QString, request);
    QFETCH(QString, caption);
    Pane pane;
    // History: root, home, page, then back to home: Back and Forward both can move.
    pane.browser->complete(kRoot);
    pane.browser->complete(kHome);
    pane.browser->complete(kPage);
    pane.click(QStringLiteral("Back"));
    // Lets the Back of the setup end, so that the pane is idle on home before the tested button is
    // pressed.
    pane.browser->finish();
    QTRY_VERIFY(!pane.timer->isActive());
    // Counted after the setup, whose own Back is a request too.
    const int requests = int(pane.browser->requests.size());

    pane.click(key);
    QCOMPARE(pane.browser->requests.size(), requests + 1);
    QCOMPARE(pane.browser->requests.last(), request);
    QVERIFY(pane.timer->isActive());
    // Seeing the busy caption first proves that the final caption was written again and isn't left
    // over from before the click.
    QTRY_COMPARE(pane.form->windowTitle(), QStringLiteral("Working..."));
    pane.browser->finish();
    QTRY_VERIFY(!pane.timer->isActive());
    QCOMPARE(pane.form->windowTitle(), caption);
}

void tst_frmBrowser::toolbarLooksAsDesigned()
{
    Pane pane;
    // The order counts: actions are compared with it place by place.
    const QStringList keys = {QStringLiteral("Back"),    QStringLiteral("Forward"),
                              QStringLiteral("Stop"),    QStringLiteral("Refresh"),
                              QStringLiteral("Home"),    QStringLiteral("Search")};
    const QList<QAction*> actions = pane.toolBar->actions();
    // QToolBar lists separators among its actions, so equal counts also mean that there are none.
    QCOMPARE(actions.size(), keys.size());
    for (qsizetype i = 0; i < keys.size(); ++i) {
        QAction* action = actions.at(i);
        // The object name is the key by which click() and the main tests find a button.
        QCOMPARE(action->objectName(), keys.at(i));
        QCOMPARE(action->toolTip(), keys.at(i));
        QVERIFY2(!action->icon().pixmap(24, 24).isNull(), qPrintable(keys.at(i)));
        QWidget* button = pane.toolBar->widgetForAction(action);
        QVERIFY(button);
        QCOMPARE(button->size(), QSize(31, 30));
    }
    QCOMPARE(pane.toolBar->iconSize(), QSize(24, 24));
    // Each button has a picture of its own.
    for (qsizetype i = 0; i < actions.size(); ++i) {
        // Compares each pair once, 15 pairs for six buttons, so a picture used twice is found
        // wherever it stands.
        for (qsizetype j = i + 1; j < actions.size(); ++j)
            QVERIFY(actions.at(i)->icon().pixmap(24, 24).toImage()
                    != actions.at(j)->icon().pixmap(24, 24).toImage());
    }
}

void tst_frmBrowser::panesAreIndependent()
{
    Pane one;
    Pane two;
    QVERIFY(one.browser != two.browser);
    one.browser->complete(kHome);
    QCOMPARE(one.list(), (QStringList{kHome.url, QStringLiteral("c:\\")}));
    QCOMPARE(two.list(), QStringList{QStringLiteral("c:\\")});
    QTRY_VERIFY(!one.timer->isActive());
    // Pane two never got an answer, so its poll must go on although pane one's has stopped.
    QVERIFY(two.timer->isActive());
    QTRY_COMPARE(two.form->windowTitle(), QStringLiteral("Working..."));
    QCOMPARE(one.form->windowTitle(), kHome.name);

    // Setting the index from code doesn't emit activated(), which the pane takes as the user's
    // choice, so the tests emit it themselves.
    two.drives->setCurrentIndex(2);
    Q_EMIT two.drives->activated(2);
    // A chosen drive is added at the end of the list, unlike a completed address, which goes to
    // the top.
    QCOMPARE(two.list().last(), QStringLiteral("e:\\"));
    QCOMPARE(one.list().size(), 2);
    QCOMPARE(one.drives->currentIndex(), 0);
}

void tst_frmBrowser::layoutFillsThePaneAndSkipsNegativeSizes()
{
    Pane pane;
    const ScreenTwips t = pane.twips();
    pane.form->resize(t.toPixels(6540, 5025));
    // Read back from the form, because the resize was rounded to whole pixels and may differ a
    // little from 6540 by 5025 twips.
    const double width = t.toTwipsX(pane.form->width());
    const double height = t.toTwipsY(pane.form->height());
    // The view starts 50 twips in and 1215 down, and leaves 50 at the right and 100 at the bottom.
    // A pane of 6540 by 5025 twips gives a view of 6440 by 3710.
    const QRect browser = t.toPixels(50, 1215, width - 100, height - 1215 - 100);
    QCOMPARE(pane.view()->geometry(), browser);
    QCOMPARE(pane.address->width(), t.toPixelsX(width - 100));
    // The drive list has a fixed place and size that the pane's size doesn't affect; it is checked
    // again after the last resize.
    QCOMPARE(pane.drives->geometry(), t.toPixels(720, 0, 1935, 315));

    // Below 100 twips across and below the address bar's end, the last sizes stay.
    pane.form->resize(t.toPixelsX(90), t.toPixelsY(1000));
    // Here the width would be 90 - 100 = -10 and the height 1000 - 1315 = -315, so neither is
    // applied.
    QCOMPARE(pane.view()->size(), browser.size());
    QCOMPARE(pane.address->width(), t.toPixelsX(width - 100));

    // Just wide enough for zero.
    pane.form->resize(t.toPixelsX(100), t.toPixelsY(1315));
    // 100 - 100 and 1315 - 1215 - 100 are both zero. Zero is still a size to apply; only below it
    // does the old one stay.
    QCOMPARE(pane.view()->size(), QSize(0, 0));
    QCOMPARE(pane.address->width(), 0);

    pane.form->resize(t.toPixels(3000, 3000));
    // After the skipped sizes the layout works from the pane's current size again and keeps
    // nothing of the small ones.
    QCOMPARE(pane.view()->geometry(), t.toPixels(50, 1215, t.toTwipsX(pane.form->width()) - 100,
                                                 t.toTwipsY(pane.form->height()) - 1315));
    QCOMPARE(pane.drives->geometry(), t.toPixels(720, 0, 1935, 315));
}

void tst_frmBrowser::navigationKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<QString>("call"); // empty: nothing is called
    QTest::newRow("alt+left") << int(Qt::Key_Left) << int(Qt::AltModifier) << false << QStringLiteral("GoBack");
    // The history ends at home, so the key does reach the browser, but the move fails there.
    QTest::newRow("alt+right") << int(Qt::Key_Right) << int(Qt::AltModifier) << false
                               << QStringLiteral("GoForward failed");
    QTest::newRow("f5") << int(Qt::Key_F5) << 0 << false << QStringLiteral("Refresh");
    QTest::newRow("alt+home") << int(Qt::Key_Home) << int(Qt::AltModifier) << false << QStringLiteral("GoHome");
    QTest::newRow("escape while loading") << int(Qt::Key_Escape) << 0 << true << QStringLiteral("Stop");
    // Escape stops a navigation that is running; with none running the pane must not call the
    // browser.
    QTest::newRow("escape when idle") << int(Qt::Key_Escape) << 0 << false << QString();
    // The format buttons' keys stay the main window's.
    for (const int letter : {Qt::Key_L, Qt::Key_E, Qt::Key_R})
        QTest::addRow("ctrl+%c", char(letter)) << letter << int(Qt::ControlModifier) << false << QString();
}

void tst_frmBrowser::navigationKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, busy);
    QFETCH(QString, call);
    Pane pane;
    pane.browser->complete(kRoot);
    // Goes straight to the browser, not through the pane, to put home after root in the history so
    // that Back has somewhere to go.
    pane.browser->Navigate(kHome.url);
    pane.browser->complete(kHome);
    QTRY_VERIFY(!pane.timer->isActive());
    if (busy) {
        // Nothing completes this refresh, so the browser is still busy when the key arrives.
        pane.click(QStringLiteral("Refresh"));
        QTRY_COMPARE(pane.form->windowTitle(), QStringLiteral("Working..."));
    }
    pane.form->activateWindow();
    // Shortcuts work in the active window, so a key sent earlier could be lost.
    QVERIFY(QTest::qWaitForWindowActive(pane.form.get()));
    // From the address box as from anywhere in the pane.
    pane.address->setFocus();
    const QStringList before = pane.browser->calls;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // Takes just the calls made since the copy, so those of the setup don't count.
    const QStringList made = pane.browser->calls.mid(before.size());
    // The whole list is compared, so a key that is handled twice, by the address box and by the
    // pane, fails too.
    QCOMPARE(made, call.isEmpty() ? QStringList() : QStringList{call});
}

void tst_frmBrowser::altAFocusesTheAddressBox()
{
    Pane pane{QString()};
    pane.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(pane.form.get()));
    // Focus starts elsewhere, so it is the shortcut that has to move it.
    pane.drives->setFocus();
    QTest::keyClick(pane.form.get(), Qt::Key_A, Qt::AltModifier);
    // The combo box may pass its focus on to its line edit, so either one will do.
    QTRY_VERIFY(pane.address->hasFocus() || pane.address->lineEdit()->hasFocus());
}

void tst_frmBrowser::choosingADriveWritesItsRootAndGoesThere()
{
    Pane pane;
    pane.browser->complete(kRoot);
    QTRY_VERIFY(!pane.timer->isActive());

    // The second pick is the drive that is already current, where the index doesn't change. It
    // must still navigate.
    for (int pick = 0; pick < 2; ++pick) {
        pane.drives->setCurrentIndex(1);
        Q_EMIT pane.drives->activated(1);
    }
    // Each pick adds its root at the end, even when the same text is there already.
    QCOMPARE(pane.list(), (QStringList{kRoot.url, QStringLiteral("c:\\"), QStringLiteral("d:\\"),
                                       QStringLiteral("d:\\")}));
    QCOMPARE(pane.address->currentText(), QStringLiteral("d:\\"));
    // Skips the load step's request.
    QCOMPARE(pane.browser->requests.mid(1),
             (QStringList{QStringLiteral("Navigate d:\\"), QStringLiteral("Navigate d:\\")}));
    QVERIFY(pane.timer->isActive());
    QVERIFY(pane.messages.messages.isEmpty());
}

// The drive expected afterwards is found from the address text, not from the drive shown before.
// Text that names no drive of the table, such as a web address or q:, gives c:.
void tst_frmBrowser::driveErrorSetsTheListBack_data()
{
    QTest::addColumn<QString>("addressText");
    QTest::addColumn<QString>("driveAfter");
    QTest::newRow("on e") << QStringLiteral("e:\\x") << QStringLiteral("e: [/media/usb]");
    QTest::newRow("on d itself") << QStringLiteral("d:\\") << QStringLiteral("d: [/home]");
    // The path /media/usb/x also lies below c:'s root /, but the closer match, e:, is the one
    // expected.
    QTest::newRow("file url on e") << QStringLiteral("file:///media/usb/x") << QStringLiteral("e: [/media/usb]");
    QTest::newRow("web address") << QStringLiteral("http://127.0.0.1/") << QStringLiteral("c: [/]");
    QTest::newRow("unknown drive") << QStringLiteral("q:\\") << QStringLiteral("c: [/]");
}

void tst_frmBrowser::driveErrorSetsTheListBack()
{
    QFETCH(QString, addressText);
    QFETCH(QString, driveAfter);
    Pane pane;
    pane.browser->complete(kRoot);
    // Changes the text of the box only; the list keeps its entries.
    pane.address->setEditText(addressText);
    // Starts on a drive other than the expected one: e: for the rows that end on c:, and c: for
    // the others. Going back to the previous drive would therefore not pass.
    pane.drives->setCurrentIndex(driveAfter.startsWith(u'c') ? 2 : 0);
    const QStringList list = pane.list();
    const int requests = int(pane.browser->requests.size());

    // Set after the pane is built, so the drive fails at the moment it is chosen, as a removed
    // medium would.
    g_dReady = false;
    pane.drives->setCurrentIndex(1);
    Q_EMIT pane.drives->activated(1);

    QCOMPARE(pane.messages.messages.size(), 1);
    QCOMPARE(pane.messages.messages.first().text, QStringLiteral("Drive error"));
    QCOMPARE(pane.messages.messages.first().title, QStringLiteral("error"));
    QCOMPARE(pane.messages.messages.first().icon, quillstow::platform::MessageIcon::None);
    QCOMPARE(pane.drives->currentText(), driveAfter);
    // Apart from the one message, a failed choice leaves no trace: the typed address, the list and
    // the requests stay as they were.
    QCOMPARE(pane.address->currentText(), addressText);
    QCOMPARE(pane.list(), list);
    QCOMPARE(pane.browser->requests.size(), requests);
}

QTEST_MAIN(tst_frmBrowser)
#include "tst_frmbrowser.moc"
