/*
 * Runs a MainToolbar against live documents in a QMdiArea and checks two directions: what a button
 * or key does to the selected text, and which format buttons look pressed for the text under the
 * selection. For every test init() builds a new window, command object and toolbar, and cleanup()
 * takes them down. The usual path is documentWith(), then select(), then click(), with the result
 * read back from the text box and from pressed(). Scripted dialogs and a message recorder stand in
 * for the user, so a test can count what was asked. The last test builds a whole frmMain of its
 * own instead.
 */
#include "app/MainToolbar.h"
#include "app/frmMain.h"
#include "documents/DocumentCommands.h"
#include "documents/frmDocument.h"
#include "platform/RichTextBox.h"
#include "support/FakeWebBrowser.h"
#include "support/ScriptedDialogs.h"
#include "support/Selection.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTextCursor>
#include <QToolBar>

using quillstow::app::MainToolbar;
using quillstow::documents::DocumentCommands;
using quillstow::documents::frmDocument;
using quillstow::testing::select;
using quillstow::platform::Alignment;
using quillstow::platform::Tristate;

namespace {

// The order here is the order of names in pressed(), so expected texts such as "Underline Align
// Right" depend on it.
const QStringList kFormatKeys{u"Bold"_qs, u"Italic"_qs, u"Underline"_qs,
                              u"Align Left"_qs, u"Center"_qs, u"Align Right"_qs};


} // namespace

// The raw pointers are valid only between init() and cleanup(). The window takes ownership of
// m_area through setCentralWidget(), so resetting m_window deletes it too.
class tst_MainToolbar final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void seventeenButtons();
    void boldTogglesAndShowsPressed();
    void mixedSelectionTakesTheFormat();
    void alignmentButtons();
    void formatKeys_data();
    void formatKeys();
    void syncTable_data();
    void syncTable();
    void followsTheActiveDocument();
    void withoutADocument();
    void filesFromTheToolbar();
    void mainWindowSharesTheCounter();

private:
    QString pressed() const;
    frmDocument* documentWith(const QString& text);
    // trigger() needs no mouse event, so the window need not be active. On a checkable action it
    // flips the checked state before triggered() is emitted, so handlers run with the new state
    // already set.
    void click(const QString& key) { m_toolbar->button(key)->trigger(); }

    std::unique_ptr<quillstow::testing::ScriptedDialogs> m_scripted; // outlives the window
    std::unique_ptr<QMainWindow> m_window;
    QMdiArea* m_area = nullptr;
    DocumentCommands* m_commands = nullptr;
    MainToolbar* m_toolbar = nullptr;
};

void tst_MainToolbar::init()
{
    // The order matters: the scripted services are handed to the commands, and the toolbar takes
    // the commands by reference.
    m_scripted = std::make_unique<quillstow::testing::ScriptedDialogs>();
    m_window = std::make_unique<QMainWindow>();
    m_area = new QMdiArea;
    m_window->setCentralWidget(m_area);
    auto* bar = m_window->addToolBar(u"tbToolBar"_qs);
    m_commands = new DocumentCommands(m_area, m_window.get(), m_scripted->services(), m_window.get());
    m_toolbar = new MainToolbar(bar, *m_commands, m_window.get());
    m_window->resize(900, 700);
    m_window->show();
}

// The button column serves twice: it looks up the button, and it is also the tooltip that
// formatKeys() expects.
void tst_MainToolbar::formatKeys_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("button");
    QTest::newRow("bold") << QKeySequence(u"Ctrl+B"_qs) << u"Bold"_qs;
    QTest::newRow("italic") << QKeySequence(u"Ctrl+I"_qs) << u"Italic"_qs;
    QTest::newRow("underline") << QKeySequence(u"Ctrl+U"_qs) << u"Underline"_qs;
    QTest::newRow("centre") << QKeySequence(u"Ctrl+E"_qs) << u"Center"_qs;
    QTest::newRow("right") << QKeySequence(u"Ctrl+R"_qs) << u"Align Right"_qs;
    QTest::newRow("left") << QKeySequence(u"Ctrl+L"_qs) << u"Align Left"_qs;
}

// Typed in the document, each key does what its button does.
void tst_MainToolbar::formatKeys()
{
    QFETCH(QKeySequence, keys);
    QFETCH(QString, button);
    frmDocument* document = documentWith(u"format me"_qs);
    // Starts from an alignment other than the one under test. For "Align Left" the text begins
    // right-aligned; a new paragraph is already left-aligned, so Ctrl+L would have nothing to
    // change.
    document->rtfText().setSelAlignment(button == u"Align Right"_qs ? Alignment::Center : Alignment::Right);
    document->rtfText().selectAll();
    QVERIFY(!m_toolbar->button(button)->isChecked());
    // Window shortcuts fire only while their window is active, so the wait and the focus change
    // have to come before the keys are sent.
    QApplication::setActiveWindow(m_window.get());
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    document->rtfText().setFocus();
    QTest::keySequence(&document->rtfText(), keys);
    QVERIFY(m_toolbar->button(button)->isChecked());
    // The tooltip is the bare name, without the key sequence added.
    QCOMPARE(m_toolbar->button(button)->toolTip(), button);
    const auto& box = document->rtfText();
    // Looks at the text as well as the button, since a button could look pressed without the
    // format being applied. The last branch takes any other name as "Align Left", so a new kind of
    // row needs its own branch.
    const bool applied = button == u"Bold"_qs        ? box.SelBold() == Tristate::True
        : button == u"Italic"_qs                     ? box.SelItalic() == Tristate::True
        : button == u"Underline"_qs                  ? box.SelUnderline() == Tristate::True
        : button == u"Center"_qs                     ? box.SelAlignment() == Alignment::Center
        : button == u"Align Right"_qs                ? box.SelAlignment() == Alignment::Right
                                                     : box.SelAlignment() == Alignment::Left;
    QVERIFY(applied);
}

void tst_MainToolbar::cleanup()
{
    // The cast skips windows that hold no document, such as the QLineEdit pane in
    // withoutADocument().
    for (QMdiSubWindow* child : m_area->subWindowList())
        if (auto* document = qobject_cast<frmDocument*>(child->widget()))
            document->approveClose();
    // The window goes first because its commands were given services that come from m_scripted.
    m_window.reset();
    m_scripted.reset();
}

// The pressed format buttons, as "Bold Center".
QString tst_MainToolbar::pressed() const
{
    // Gives an empty string when nothing is pressed, which is also what a selection of wholly
    // mixed formats gives.
    QStringList keys;
    for (const QString& key : kFormatKeys)
        if (m_toolbar->button(key)->isChecked())
            keys.append(key);
    return keys.join(u' ');
}

// Inserts the text through a separate cursor, with no key events. The tests rely on the new window
// becoming the active one, because the toolbar works on the active document.
frmDocument* tst_MainToolbar::documentWith(const QString& text)
{
    frmDocument* document = m_commands->CreateDocumentWindow();
    QTextCursor(document->rtfText().document()).insertText(text);
    return document;
}

void tst_MainToolbar::seventeenButtons()
{
    const QList<QAction*> items = m_window->findChild<QToolBar*>()->actions();
    // Thirteen buttons and four separators.
    QCOMPARE(items.size(), 17);
    QStringList keys;
    for (QAction* item : items) {
        // Writing separators as "|" makes the comparison below check the grouping along with the
        // order.
        keys.append(item->isSeparator() ? u"|"_qs : item->toolTip());
        QVERIFY(item->isSeparator() || !item->icon().isNull());
    }
    QCOMPARE(keys.join(u','), u"New,Open,Save,|,Print,|,Cut,Copy,Paste,|,Bold,Italic,Underline,|,"
                              u"Align Left,Center,Align Right"_qs);
    // Our own artwork stands in where no theme has the picture.
    QVERIFY(!QIcon(u":/toolbar/bold.svg"_qs).pixmap(16, 16).isNull());
}

void tst_MainToolbar::boldTogglesAndShowsPressed()
{
    frmDocument* document = documentWith(u"plain words"_qs);
    select(*document, 0, 5);
    click(u"Bold"_qs);
    QCOMPARE(document->rtfText().SelBold(), Tristate::True);
    QVERIFY(m_toolbar->button(u"Bold"_qs)->isChecked());
    // The selection still covers "plain", which is now bold throughout, so the second click takes
    // the format off.
    click(u"Bold"_qs);
    QCOMPARE(document->rtfText().SelBold(), Tristate::False);
    QVERIFY(!m_toolbar->button(u"Bold"_qs)->isChecked());
}

void tst_MainToolbar::mixedSelectionTakesTheFormat()
{
    // The text is 13 characters long, so 0 to 4 is the first "half" and 0 to 13 is everything.
    // Only four characters are italic in the wider selection, hence Mixed.
    frmDocument* document = documentWith(u"half and half"_qs);
    select(*document, 0, 4);
    click(u"Italic"_qs);
    select(*document, 0, 13);
    QCOMPARE(document->rtfText().SelItalic(), Tristate::Mixed);
    // From a mixed state the first click formats the whole selection, and only the next one clears
    // it.
    click(u"Italic"_qs);
    QCOMPARE(document->rtfText().SelItalic(), Tristate::True);
    QVERIFY(m_toolbar->button(u"Italic"_qs)->isChecked());
    click(u"Italic"_qs);
    QCOMPARE(document->rtfText().SelItalic(), Tristate::False);
}

void tst_MainToolbar::alignmentButtons()
{
    frmDocument* document = documentWith(u"one\ntwo\nthree"_qs);
    // "one" is at 0 to 3, "two" at 4 to 7 and "three" at 8 to 13. Selecting 1 to 5 touches the
    // first two paragraphs, and both are centred in full although each is only partly selected.
    select(*document, 1, 5);
    click(u"Center"_qs);
    QCOMPARE(document->rtfText().SelAlignment(), Alignment::Center);
    QCOMPARE(pressed(), u"Center"_qs);
    // A caret inside "three", which the centring did not reach.
    select(*document, 10, 10);
    QCOMPARE(document->rtfText().SelAlignment(), Alignment::Left);
    click(u"Align Right"_qs);
    QCOMPARE(pressed(), u"Align Right"_qs);
    click(u"Align Right"_qs); // a second click leaves it pressed
    QCOMPARE(pressed(), u"Align Right"_qs);
    select(*document, 0, 10);
    QCOMPARE(pressed(), QString()); // centred and right: mixed
}

void tst_MainToolbar::syncTable_data()
{
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("expected");
    // "bold centre" (bold 0..4, centred), "plain" (underlined 12..17, right).
    QTest::newRow("caret in bold centred text") << 2 << 2 << u"Bold Center"_qs;
    QTest::newRow("bold word") << 0 << 4 << u"Bold Center"_qs;
    // Characters 0 to 8 are "bold cen": bold for only part of the way, so Bold is up, but all in
    // one centred paragraph.
    QTest::newRow("bold and plain") << 0 << 8 << u"Center"_qs;
    // Runs from the "d" of "bold" to the "pl" of "plain", so bold, underline and alignment are all
    // mixed and no button is pressed.
    QTest::newRow("across paragraphs") << 3 << 14 << QString();
    QTest::newRow("underlined right") << 12 << 17 << u"Underline Align Right"_qs;
}

void tst_MainToolbar::syncTable()
{
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(QString, expected);
    frmDocument* document = documentWith(u"bold centre\nplain"_qs);
    auto& box = document->rtfText();
    // The formats are set on the box directly, not by clicks, so the buttons can only be right if
    // the toolbar follows the text.
    select(*document, 0, 4);
    box.setSelBold(Tristate::True);
    box.setSelAlignment(Alignment::Center);
    select(*document, 12, 17);
    box.setSelUnderline(Tristate::True);
    box.setSelAlignment(Alignment::Right);
    // Moves the caret away first. The last row selects 12 to 17, the range formatted just above,
    // and without this step that row might bring no change of selection for the toolbar to follow.
    select(*document, 16, 16);
    select(*document, anchor, position);
    QCOMPARE(pressed(), expected);
}

void tst_MainToolbar::followsTheActiveDocument()
{
    frmDocument* bold = documentWith(u"strong"_qs);
    bold->rtfText().selectAll();
    bold->rtfText().setSelBold(Tristate::True);
    frmDocument* plain = documentWith(u"weak"_qs);
    select(*plain, 1, 1);
    QCOMPARE(pressed(), u"Align Left"_qs);
    // Only the active window changes here, not the text or a selection, so the toolbar has to read
    // the state again on activation.
    m_area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(bold->parentWidget()));
    QCOMPARE(pressed(), u"Bold Align Left"_qs);
}

void tst_MainToolbar::withoutADocument()
{
    quillstow::testing::MessageRecorder& messages = m_scripted->messages;
    quillstow::testing::DialogScript& dialogs = m_scripted->dialogs;
    // A plain line edit is the active child, so there is an active window but no active document.
    auto* pane = new QLineEdit(u"pane"_qs);
    QMdiSubWindow* paneWindow = m_area->addSubWindow(pane);
    paneWindow->show();
    m_area->setActiveSubWindow(paneWindow);
    // setChecked() does not emit triggered(), so this fixes the starting look without running the
    // command.
    m_toolbar->button(u"Bold"_qs)->setChecked(false);
    click(u"Bold"_qs);
    QVERIFY(!m_toolbar->button(u"Bold"_qs)->isChecked()); // keeps its look
    // Unlike Bold, an alignment button stays pressed after the click even with no document to
    // align.
    click(u"Center"_qs);
    QCOMPARE(pressed(), u"Center"_qs);
    QCOMPARE(pane->text(), u"pane"_qs);
    click(u"Save"_qs);
    click(u"Print"_qs);
    QVERIFY(dialogs.requests.isEmpty());
    QVERIFY(messages.messages.isEmpty());
    // New opens a numbered window whatever is active.
    click(u"New"_qs);
    // The number is 1 because the pane did not use up a document number.
    QCOMPARE(m_commands->activeDocument()->Caption(), u"Document 1"_qs);
}

void tst_MainToolbar::filesFromTheToolbar()
{
    quillstow::testing::MessageRecorder& messages = m_scripted->messages;
    quillstow::testing::DialogScript& dialogs = m_scripted->dialogs;
    // Nothing can be created at this path under Linux's /proc, so the save fails after the dialog
    // has been answered.
    dialogs.answers = QStringList{u"/proc/quillstow/nowhere.rtf"_qs};
    documentWith(u"words"_qs);
    click(u"Save"_qs);
    QCOMPARE(dialogs.requests.size(), 1);
    QCOMPARE(messages.messages.size(), 1); // a failed save says so, from here too
    m_commands->setDocumentCounter(DocumentCommands::kCounterLimit);
    click(u"New"_qs);
    // Still the one message from the failed save; New at the limit added none.
    QCOMPARE(messages.messages.size(), 1); // the used-up counter stays silent here
}

void tst_MainToolbar::mainWindowSharesTheCounter()
{
    // Declared before the window so that it is destroyed after it. The answer to any save question
    // starts as Cancel.
    quillstow::testing::MessageRecorder messages(quillstow::platform::SaveChoice::Cancel);
    quillstow::app::Services services;
    services.makeWebBrowser = &quillstow::testing::FakeWebBrowser::make;
    services.dialogs.messages = messages.box();
    quillstow::app::frmMain window(std::move(services));
    auto* status = window.findChild<QLabel*>(u"sbStatusBarStatus"_qs);
    QVERIFY(status);
    // Three ways to a new document, the Window menu, the File menu and the toolbar, must draw on
    // one counter and give 1, 2 and 3.
    window.findChild<QAction*>(u"mnuWindowNewWindow"_qs)->trigger();
    window.findChild<QAction*>(u"mnuFileNew"_qs)->trigger();
    auto* toolbar = window.findChild<MainToolbar*>();
    QVERIFY(toolbar);
    toolbar->button(u"New"_qs)->trigger();
    QStringList captions;
    for (QMdiSubWindow* child : window.mdiArea()->subWindowList(QMdiArea::CreationOrder))
        captions.append(child->widget()->windowTitle());
    QCOMPARE(captions, (QStringList{u"Document 1"_qs, u"Document 2"_qs, u"Document 3"_qs}));

    // currentSubWindow() also gives a result while the application is not active, when
    // activeSubWindow() would give null.
    auto* document = qobject_cast<frmDocument*>(window.mdiArea()->currentSubWindow()->widget());
    // Typing marks this document as changed, which the closing check below depends on.
    QTest::keyClicks(&document->rtfText(), u"typed"_qs);
    document->rtfText().selectAll();
    toolbar->button(u"Bold"_qs)->trigger();
    window.findChild<QAction*>(u"mnuEditCopy"_qs)->trigger();
    QCOMPARE(status->text(), u"Status"_qs);

    // Closing with a changed document asks; Cancel keeps everything.
    QVERIFY(!window.confirmCloseDocuments());
    // Three documents are open but only one was changed, so there is one question.
    QCOMPARE(messages.questions.size(), 1);
    messages.setAnswer(quillstow::platform::SaveChoice::Discard);
    QVERIFY(window.confirmCloseDocuments());
}

// The class with Q_OBJECT is defined in this source file, so its generated .moc has to be included
// after it.
QTEST_MAIN(tst_MainToolbar)
#include "tst_maintoolbar.moc"
