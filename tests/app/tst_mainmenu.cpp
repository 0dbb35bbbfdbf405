/*
 * Checks the main window's menus, bars, date stamp and clock panels as a user meets them. Before a
 * test, init() builds a fresh window on scripted dialogs and closes the child windows it opened.
 * Most tests then trigger actions by object name and read the outcome from widgets or from the
 * recorded messages. Functions ending in _data supply rows, which Qt Test feeds one by one to the
 * function of the same name, with init() and cleanup() run around each row. A few tests need no
 * main window and check free functions or a status bar of their own.
 */
#include "app/Help.h"
#include "app/MainStatusBar.h"
#include "app/frmMain.h"
#include "platform/core/Launcher.h"
#include "platform/core/ScreenTwips.h"
#include "stamp/DateStamp.h"
#include "support/MainWindowFixture.h"
#include "support/ScriptPath.h"
#include "support/SettingsSandbox.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTest>
#include <QToolBar>

using namespace quillstow;
using namespace Qt::StringLiterals;

// Window and dialogs are made anew for each test and each data row, so the count of recorded
// messages starts from zero and a test can expect exactly one.
class tst_MainMenu final : public QObject {
    Q_OBJECT
public:
    // Public and static because QTEST_MAIN calls it by itself, before it creates the application
    // object; the settings are thus redirected before any window can read them.
    static void initMain() { testing::sandboxSettingsStore(); }

private Q_SLOTS:
    void init();
    void cleanup();
    void noMenuItemMissingMisplacedOrMiscaptioned_data();
    void noMenuItemMissingMisplacedOrMiscaptioned();
    void notBuiltCommandsShowTheirMessage_data();
    void notBuiltCommandsShowTheirMessage();
    void viewTogglesShowAndHideTheBars_data();
    void viewTogglesShowAndHideTheBars();
    void windowListNumbersItsEntries();
    void windowListShowsEachCaptionOnOneLine();
    void helpCommands_data();
    void helpCommands();
    void versionTextIsPlainDigits();
    void launchersStartTheirProgram();
    void launcherWithNothingToStartSaysSo();
    void launcherThatFailsToStartGivesTheReason_data();
    void launcherThatFailsToStartGivesTheReason();
    void startFillsTheStampAndTheStatusBar();
    void statusTipsNeverReachTheStatusBar();
    void clockPanelsFollowTheClock();
    void clockTimeFormatDropsSeconds_data();
    void clockTimeFormatDropsSeconds();

private:
    // Looks the action up by object name anywhere below the window and gives null when there is
    // none, so an action renamed in the window has to be renamed in these tests too.
    QAction* action(const QString& name) const { return m_window->findChild<QAction*>(name); }

    std::unique_ptr<testing::ScriptedDialogs> m_scripted; // outlives the window
    std::unique_ptr<app::frmMain> m_window;
};

void tst_MainMenu::init()
{
    // Cleared before the window is built, since the window may read its settings while it is being
    // made.
    testing::clearSettingsStore();
    m_scripted = std::make_unique<testing::ScriptedDialogs>();
    m_window = std::make_unique<app::frmMain>(testing::testServices(*m_scripted));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // The start opens browser panes; these tests begin without child windows.
    m_window->mdiArea()->closeAllSubWindows();
    // Closed windows disappear through the event loop. Without this wait, a test that counts child
    // windows could still find the panes from the start.
    QTRY_VERIFY(m_window->mdiArea()->subWindowList().isEmpty());
}

void tst_MainMenu::cleanup()
{
    // The window goes first because it was built on the dialogs. Without this function init()
    // would replace m_scripted while the previous test's window was still alive.
    m_window.reset();
    m_scripted.reset();
}

void tst_MainMenu::noMenuItemMissingMisplacedOrMiscaptioned_data()
{
    // What each menu shows, top to bottom: the caption as stored (an ampersand before the
    // access key), a tab and the shortcut where the item has one, "-" for a separator line.
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("File") << u"&File"_s
        << QStringList{u"Msdos Command Prompt"_s, u"My Computer"_s, u"&Close"_s, u"Notepad"_s,
                       u"&New\tCtrl+N"_s, u"&Open...\tCtrl+O"_s, u"-"_s, u"&Save"_s, u"Save &As..."_s,
                       u"Save A&ll"_s, u"-"_s, u"Propert&ies"_s, u"-"_s, u"Page Set&up..."_s,
                       u"Print Pre&view"_s, u"&Print..."_s, u"-"_s, u"Sen&d..."_s, u"-"_s, u"E&xit"_s};
    QTest::newRow("Edit") << u"&Edit"_s
        << QStringList{u"&Undo"_s, u"-"_s, u"Cu&t\tCtrl+X"_s, u"&Copy\tCtrl+C"_s, u"&Paste\tCtrl+V"_s,
                       u"Paste &Special..."_s};
    QTest::newRow("View") << u"&View"_s
        << QStringList{u"&Toolbar"_s, u"Status &Bar"_s, u"-"_s, u"&Refresh"_s, u"&Options..."_s,
                       u"&Web Browser"_s};
    // Just the six fixed commands: the list of child windows is added when the menu is about to
    // show, and this test does not emit that signal. The window list tests use the same six as
    // their offset, so a new command here shifts their indexes.
    QTest::newRow("Window") << u"&Window"_s
        << QStringList{u"&New Window"_s, u"-"_s, u"&Cascade"_s, u"Tile &Horizontal"_s, u"Tile &Vertical"_s,
                       u"&Arrange Icons"_s};
    // The About caption ends with a blank.
    QTest::newRow("Help") << u"&Help"_s
        << QStringList{u"&Contents"_s, u"&Search For Help On..."_s, u"-"_s, u"&About "_s};
}

// The menu bar as a user goes through it: five menus in order, each with its items in
// order, every one enabled and shown.
void tst_MainMenu::noMenuItemMissingMisplacedOrMiscaptioned()
{
    QFETCH(QString, caption);
    QFETCH(QStringList, items);
    const QList<QAction*> bar = m_window->menuBar()->actions();
    QStringList titles;
    for (const QAction* title : bar)
        titles.append(title->text());
    // Compared before the lookup below: on a mismatch QCOMPARE leaves the function, so indexOf()
    // is reached only when all five captions are there. The inner parentheses keep the commas of
    // the list from splitting the macro's arguments.
    QCOMPARE(titles, (QStringList{u"&File"_s, u"&Edit"_s, u"&View"_s, u"&Window"_s, u"&Help"_s}));
    const QMenu* menu = bar.at(titles.indexOf(caption))->menu();
    QVERIFY(menu);
    QStringList shown;
    for (const QAction* item : menu->actions()) {
        QVERIFY2(item->isEnabled() && item->isVisible(), qPrintable(item->text()));
        const QString keys = item->shortcut().toString();
        // Writes an item in the form of the data rows: "-" for a separator, the bare caption when
        // there is no shortcut, otherwise caption, tab and keys, as in "&New", tab, "Ctrl+N".
        shown.append(item->isSeparator() ? u"-"_s : keys.isEmpty() ? item->text() : item->text() + u'\t' + keys);
    }
    // Comparing the whole lists also catches an extra item or two that changed places.
    QCOMPARE(shown, items);
}

void tst_MainMenu::notBuiltCommandsShowTheirMessage_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("text");
    // Each name serves three times: as the row's tag, as the action to trigger and inside the
    // expected message. "mnuFileClose" gives "Add 'mnuFileClose_Click' code."
    for (const char* item : {"mnuFileClose", "mnuFileSaveAll", "mnuFileProperties",
                             "mnuFilePrintPreview", "mnuFileSend", "mnuEditUndo",
                             "mnuEditPasteSpecial", "mnuViewRefresh", "mnuViewOptions"}) {
        QTest::newRow(item) << QString::fromLatin1(item)
                            << u"Add '"_s + QString::fromLatin1(item) + u"_Click' code."_s;
    }
}

void tst_MainMenu::notBuiltCommandsShowTheirMessage()
{
    QFETCH(QString, item);
    QFETCH(QString, text);
    // Gives File > Close something it could close; the count at the end shows that the window is
    // still there.
    auto* document = m_window->mdiArea()->addSubWindow(new QWidget);
    document->setWindowTitle(u"Document 1"_s);
    document->show();
    testing::MessageRecorder& recorder = m_scripted->messages;
    action(item)->trigger();
    QCOMPARE(recorder.messages.size(), 1);
    QCOMPARE(recorder.messages[0].text, text);
    QCOMPARE(recorder.messages[0].title, u"Quillstow"_s);
    QCOMPARE(recorder.messages[0].icon, platform::MessageIcon::None);
    // And nothing else: File > Close closes nothing.
    QVERIFY(m_window->isVisible());
    QCOMPARE(m_window->mdiArea()->subWindowList().size(), 1);
}

void tst_MainMenu::viewTogglesShowAndHideTheBars_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("bar");
    QTest::newRow("toolbar") << u"mnuViewToolbar"_s << u"tbToolBar"_s;
    QTest::newRow("status bar") << u"mnuViewStatusBar"_s << u"sbStatusBar"_s;
}

void tst_MainMenu::viewTogglesShowAndHideTheBars()
{
    QFETCH(QString, item);
    QFETCH(QString, bar);
    QAction* toggle = action(item);
    auto* widget = m_window->findChild<QWidget*>(bar);
    auto* stamp = m_window->findChild<QLineEdit*>(u"Text6"_s);
    QVERIFY(widget && stamp);
    const QString stampText = stamp->text();
    // Makes sure that the last comparison is not one between two empty texts.
    QVERIFY(!stampText.isEmpty());
    QVERIFY(toggle->isCheckable());
    QVERIFY(toggle->isChecked());
    QVERIFY(widget->isVisible());

    toggle->trigger();
    QVERIFY(!toggle->isChecked());
    QVERIFY(!widget->isVisible());
    // The stamp sits on the toolbar, and a child widget is visible only while its parent is. The
    // expected value is therefore false for the "toolbar" row and true for the "status bar" row.
    QCOMPARE(stamp->isVisible(), bar != u"tbToolBar"_s);

    toggle->trigger();
    QVERIFY(toggle->isChecked());
    QVERIFY(widget->isVisible());
    QVERIFY(stamp->isVisible());
    // When the toolbar shows again, DateStamp only puts its fields back in place and does not
    // write them, so the text must be the same.
    QCOMPARE(stamp->text(), stampText);
}

// Below its commands the Window menu lists every child window, numbered so that windows
// of one caption can be told apart and reached by their digit; the active one is checked.
void tst_MainMenu::windowListNumbersItsEntries()
{
    QMdiArea* area = m_window->mdiArea();
    QList<QMdiSubWindow*> children;
    for (const QString& title : {u"/"_s, u"Tom & Jerry.rtf"_s, u"/"_s}) {
        QMdiSubWindow* child = area->addSubWindow(new QWidget);
        child->setWindowTitle(title);
        child->show();
        children.append(child);
    }
    // Activates the middle window, so that the check mark cannot land on the right entry merely
    // because it is the first or the newest.
    area->setActiveSubWindow(children[1]);
    auto* menu = m_window->findChild<QMenu*>(u"mnuWindow"_s);
    // Describes the menu after its six fixed commands, one string per entry: "-" for a separator,
    // otherwise the text, with " *" added when the entry is checked. It reads the menu at each
    // call, so aboutToShow() must be emitted first for the list to be current.
    const auto listed = [menu] {
        QStringList entries;
        const QList<QAction*> actions = menu->actions();
        for (const QAction* entry : actions.mid(6))
            entries.append(entry->isSeparator() ? u"-"_s
                                                : entry->text() + (entry->isChecked() ? u" *"_s : u""_s));
        return entries;
    };
    // The second round shows that opening the menu again replaces the old entries and does not add
    // the list a second time.
    for (int shown = 0; shown < 2; ++shown) {
        Q_EMIT menu->aboutToShow();
        // The "&" before the digit makes it the access key. The ampersand inside the title is
        // doubled so that it shows as a character and does not mark a second key.
        QCOMPARE(listed(), (QStringList{u"-"_s, u"&1 /"_s, u"&2 Tom && Jerry.rtf *"_s, u"&3 /"_s}));
    }
    // The commands take indexes 0 to 5 and the separator 6, so the window entries begin at 7 and
    // the third is at 9.
    const QAction* third = menu->actions().at(9);
    QCOMPARE(QKeySequence::mnemonic(third->text()), QKeySequence(Qt::ALT | Qt::Key_3));
    menu->actions().at(9)->trigger();
    // The first window has the same caption, so this holds only if an entry leads to its own
    // window and not to the first one with a matching title.
    QCOMPARE(area->activeSubWindow(), children[2]);

    // Digits reach the first nine; the tenth is numbered without an access key.
    for (int more = 4; more <= 10; ++more)
        area->addSubWindow(new QWidget)->setWindowTitle(u"Document %1"_s.arg(more));
    Q_EMIT menu->aboutToShow();
    QCOMPARE(listed().constLast(), u"10 Document 10"_s);
    QCOMPARE(QKeySequence::mnemonic(listed().constLast()), QKeySequence());

    area->closeAllSubWindows();
    QTRY_VERIFY(area->subWindowList().isEmpty());
    // With no child windows left, the separator has to go as well, so nothing follows the six
    // commands.
    Q_EMIT menu->aboutToShow();
    QCOMPARE(listed(), QStringList());
}

// Documents deep in folders, told apart only by their file names, and a name with a tab:
// each entry is one line that shows where the caption starts and ends, and the menu fits
// on the screen.
void tst_MainMenu::windowListShowsEachCaptionOnOneLine()
{
    QMdiArea* area = m_window->mdiArea();
    // The folder part is 11 + 12 * 26 = 323 characters long and the same in the first two titles.
    // They differ only after it, so cutting off their ends would make the two entries alike.
    const QString deep = u"/home/user/"_s + QString(u"a folder with a long name/"_s).repeated(12);
    const QStringList titles{deep + u"first.rtf"_s, deep + u"second.rtf"_s, u"/tmp/tab\there.rtf"_s};
    for (const QString& title : titles)
        area->addSubWindow(new QWidget)->setWindowTitle(title);
    auto* menu = m_window->findChild<QMenu*>(u"mnuWindow"_s);
    Q_EMIT menu->aboutToShow();
    // Skips the six commands and the separator.
    const QList<QAction*> entries = menu->actions().mid(7);
    QCOMPARE(entries.size(), 3);
    // Beginning and end are both checked for this entry, so a caption that is too long has to lose
    // its middle.
    QVERIFY2(entries[0]->text().startsWith(u"&1 /home/user/a folder"_s), qPrintable(entries[0]->text()));
    QVERIFY2(entries[0]->text().endsWith(u"/first.rtf"_s), qPrintable(entries[0]->text()));
    QVERIFY2(entries[1]->text().endsWith(u"/second.rtf"_s), qPrintable(entries[1]->text()));
    // In a menu, text after a tab is shown in the shortcut column. The tab in the file name must
    // therefore become a blank to keep the caption in one piece.
    QCOMPARE(entries[2]->text(), u"&3 /tmp/tab here.rtf"_s);
    QVERIFY(menu->sizeHint().width() < m_window->screen()->availableGeometry().width());
}

void tst_MainMenu::helpCommands_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("text");
    QTest::addColumn<platform::MessageIcon>("icon");
    const QString noHelp =
        u"Unable to display Help Contents. There is no Help associated with this project."_s;
    QTest::newRow("Contents") << u"mnuHelpContents"_s << noHelp << platform::MessageIcon::Information;
    QTest::newRow("Search For Help On") << u"mnuHelpSearchForHelpOn"_s << noHelp
                                        << platform::MessageIcon::Information;
    QTest::newRow("About") << u"mnuHelpAbout"_s << u"Version 1.0.0"_s << platform::MessageIcon::None;
}

void tst_MainMenu::helpCommands()
{
    QFETCH(QString, item);
    QFETCH(QString, text);
    QFETCH(platform::MessageIcon, icon);
    testing::MessageRecorder& recorder = m_scripted->messages;
    action(item)->trigger();
    QCOMPARE(recorder.messages.size(), 1);
    QCOMPARE(recorder.messages[0].text, text);
    QCOMPARE(recorder.messages[0].icon, icon);
    // The help messages carry the window's caption, About the application title; both
    // read "Quillstow".
    QCOMPARE(recorder.messages[0].title, m_window->windowTitle());
    QCOMPARE(recorder.messages[0].title, u"Quillstow"_s);
}

void tst_MainMenu::versionTextIsPlainDigits()
{
    // The numbers are joined by dots as they are, without padding: 1, 12 and 0 give "1.12.0".
    QCOMPARE(app::versionText(1, 12, 0), u"Version 1.12.0"_s);
    QCOMPARE(app::versionText(10, 0, 305), u"Version 10.0.305"_s);
    // The About row of helpCommands_data() expects this same text, so a new version number has to
    // be entered in both places.
    QCOMPARE(app::applicationVersionText(), u"Version 1.0.0"_s);
}

void tst_MainMenu::launchersStartTheirProgram()
{
    testing::ScriptPath path;
    path.add(u"cmd"_s);
    path.add(u"explorer"_s);
    // Only gedit is provided here, and the Notepad command must start it. The tests of failing
    // launches provide "notepad" alone, so the command has to manage with either name.
    path.add(u"gedit"_s);
    testing::MessageRecorder& recorder = m_scripted->messages;
    // A spy records only what is emitted after its creation, so it has to exist before the first
    // action is triggered.
    QSignalSpy outcomes(m_window->findChild<platform::Launcher*>(), &platform::Launcher::finished);
    action(u"mnuCommand"_s)->trigger();
    action(u"mnuExplore"_s)->trigger();
    action(u"mnuNote"_s)->trigger();
    // Programs start in the background. Waiting for all three outcomes comes first, because the
    // checks below look once and do not wait.
    QTRY_COMPARE(outcomes.size(), 3);
    QVERIFY(path.ran(u"cmd"_s));
    QVERIFY(path.ran(u"explorer"_s));
    QVERIFY(path.ran(u"gedit"_s));
    QVERIFY(recorder.messages.isEmpty());
}

void tst_MainMenu::launcherWithNothingToStartSaysSo()
{
    // No program is added to this path, so the command has nothing it could start.
    testing::ScriptPath path;
    testing::MessageRecorder& recorder = m_scripted->messages;
    action(u"mnuNote"_s)->trigger();
    QTRY_COMPARE(recorder.messages.size(), 1);
    QCOMPARE(recorder.messages[0].title, u"Quillstow"_s);
    QVERIFY2(recorder.messages[0].text.contains(u"\"notepad\" could not be started"_s),
             qPrintable(recorder.messages[0].text));
}

void tst_MainMenu::launcherThatFailsToStartGivesTheReason_data()
{
    // True sets up a program that runs and exits with status 3, false a file that cannot be
    // executed at all. Both exist on the path, unlike in the test before.
    QTest::addColumn<bool>("startsThenFails");
    QTest::addColumn<QString>("reason");
    // This is the system's own wording for a file whose format it cannot execute, so the message
    // has to pass the system's reason on.
    QTest::newRow("not a program") << false << u"Exec format error"_s;
    // As a file opener without a handler for folders does.
    QTest::newRow("ends at once with a failure") << true << u"it ended at once with exit status 3"_s;
}

void tst_MainMenu::launcherThatFailsToStartGivesTheReason()
{
    QFETCH(bool, startsThenFails);
    QFETCH(QString, reason);
    testing::ScriptPath path;
    if (startsThenFails)
        path.addFailing(u"notepad"_s, 3);
    else
        path.addBroken(u"notepad"_s);
    testing::MessageRecorder& recorder = m_scripted->messages;
    action(u"mnuNote"_s)->trigger();
    QTRY_COMPARE(recorder.messages.size(), 1);
    const QString text = recorder.messages[0].text;
    // For the second row the message must contain: "notepad" could not be started: it ended at
    // once with exit status 3 ( and the opening bracket shows that the reason ends there.
    QVERIFY2(text.contains(u"\"notepad\" could not be started: "_s + reason + u" ("_s), qPrintable(text));
    // The full path tells the user which file of that name was tried.
    QVERIFY2(text.contains(QDir(path.binFolder()).filePath(u"notepad"_s)), qPrintable(text));
    // The file was there, so the message must not read as if the program had been missing.
    QVERIFY2(!text.contains(u"found"_s), qPrintable(text));
}

void tst_MainMenu::startFillsTheStampAndTheStatusBar()
{
    const QDateTime moment = testing::fixedMoment();
    // Month 3, day 7, hour 9 and minute 5 each get a leading zero from formatDateStamp(), which
    // makes 2021, 03, 07, a hyphen, 09 and 05.
    QCOMPARE(m_window->findChild<QLineEdit*>(u"Text6"_s)->text(), u"20210307-0905"_s);
    auto* status = m_window->findChild<app::MainStatusBar*>(u"sbStatusBar"_s);
    QVERIFY(status);
    QCOMPARE(status->statusPanel()->text(), u"Status"_s);
    // The expected date and time are formatted with the default locale at run time, so the test
    // does not depend on the language of the machine.
    QCOMPARE(status->datePanel()->text(), QLocale().toString(moment.date(), QLocale::ShortFormat));
    QCOMPARE(status->timePanel()->text(), QLocale().toString(moment.time(), app::clockTimeFormat(QLocale())));
    // 1440 twips are one inch, which is 96 pixels on a screen with 96 dots per inch. None of the
    // three panels may be narrower.
    const int inch = platform::ScreenTwips(m_window->screen()).toPixelsX(1440);
    for (const QLabel* panel : {status->statusPanel(), status->datePanel(), status->timePanel()})
        QVERIFY(panel->width() >= inch);
    // The text panel takes the width the other two leave.
    QVERIFY(status->statusPanel()->width() > status->datePanel()->width());
}

void tst_MainMenu::statusTipsNeverReachTheStatusBar()
{
    auto* status = m_window->findChild<app::MainStatusBar*>(u"sbStatusBar"_s);
    // A QMainWindow normally answers this event by showing the tip as a message in its status bar.
    // Sent to the toolbar, the event travels up through the parents; sent to the window, it
    // arrives directly. Neither way may show the tip.
    QStatusTipEvent tip(u"Creates a new document"_s);
    QApplication::sendEvent(m_window->toolBar(), &tip);
    QApplication::sendEvent(m_window.get(), &tip);
    QVERIFY(status->currentMessage().isEmpty());
    // A QStatusBar hides its ordinary widgets while a temporary message shows, so a visible panel
    // is further proof that none appeared.
    QVERIFY(status->statusPanel()->isVisible());
    QCOMPARE(status->statusPanel()->text(), u"Status"_s);
}

void tst_MainMenu::clockPanelsFollowTheClock()
{
    // The clock passed to the bar reads `now` by reference, so assigning to `now` moves the clock;
    // declared before the bar, it also outlives it. Starting two seconds before the minute keeps
    // the real wait within the five seconds QTRY_COMPARE allows by default.
    QDateTime now(QDate(2021, 12, 31), QTime(23, 59, 58));
    app::MainStatusBar status([&now] { return now; });
    const QLocale locale;
    const QString format = app::clockTimeFormat(locale);
    QCOMPARE(status.timePanel()->text(), locale.toString(now.time(), format));
    // The next refresh comes at the turn of the minute, two seconds on.
    now = QDateTime(QDate(2022, 1, 1), QTime(0, 0, 0));
    // Midnight changes date and time together. Once the date has changed, the time is compared
    // without a wait, so one refresh has to write both panels.
    QTRY_COMPARE(status.datePanel()->text(), locale.toString(now.date(), QLocale::ShortFormat));
    QCOMPARE(status.timePanel()->text(), locale.toString(now.time(), format));
    QCOMPARE(status.statusPanel()->text(), u"Status"_s);
}

void tst_MainMenu::clockTimeFormatDropsSeconds_data()
{
    // The rows differ in what surrounds the seconds: a colon before them, a dot in Finnish, and an
    // AM or PM after them in US English.
    QTest::addColumn<QString>("localeName");
    QTest::newRow("C") << u"C"_s;
    QTest::newRow("German") << u"de_DE"_s;
    QTest::newRow("US, twelve-hour") << u"en_US"_s;
    QTest::newRow("Finnish, dotted") << u"fi_FI"_s;
}

void tst_MainMenu::clockTimeFormatDropsSeconds()
{
    QFETCH(QString, localeName);
    const QLocale locale(localeName);
    // Hour, minute and second have different digits, so "42" could come only from the seconds. In
    // twelve-hour form the hour reads 2 and the minute is still "07".
    const QString shown = locale.toString(QTime(14, 7, 42), app::clockTimeFormat(locale));
    QVERIFY2(shown.contains(u"07"_s) && !shown.contains(u"42"_s), qPrintable(shown));
    // The separator has to go along with the seconds: "14:07:" or "14.07." would fail here.
    QVERIFY2(!shown.endsWith(u':') && !shown.endsWith(u'.'), qPrintable(shown));
}

QTEST_MAIN(tst_MainMenu)
#include "tst_mainmenu.moc"
