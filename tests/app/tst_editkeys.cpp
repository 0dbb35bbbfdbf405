// The keys of cut, copy and paste run the Edit menu's commands, in a document and in a
// browser pane, and a menu opened from the keyboard acts on the selection it found.
#include "app/frmMain.h"
#include "browser/frmBrowser.h"
#include "documents/frmDocument.h"
#include "platform/RichTextBox.h"
#include "support/MainWindowFixture.h"
#include "support/SettingsSandbox.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTextCursor>

using namespace quillstow;
using namespace Qt::StringLiterals;

namespace {

// What the user and other programs see after a command: the document's text and the
// clipboard's flavours.
struct Outcome {
    // Passed in by the test, since it comes from a document in one test and from an address box in
    // the other.
    QString text;
    QString clipboardText;
    // Compared byte for byte; empty when the clipboard holds no RTF.
    QByteArray clipboardRtf;
    // All three members must match, so a key that copied plain text where the menu also copies RTF
    // would be caught.
    bool operator==(const Outcome&) const = default;
};

// Gives the RTF by its size alone, to keep a failure readable; two outcomes that differ only
// within RTF of equal length print the same.
QString describe(const Outcome& outcome)
{
    return u"text \""_s + outcome.text + u"\", clipboard \""_s + outcome.clipboardText
           + u"\", rtf "_s + QString::number(outcome.clipboardRtf.size()) + u" bytes"_s;
}

// A null text empties the clipboard.
void setClipboard(const QString& text)
{
    // Null is what tells "empty the clipboard" apart from a text to set; the data rows get it from
    // a default-constructed QString.
    if (text.isNull())
        QGuiApplication::clipboard()->clear();
    else
        QGuiApplication::clipboard()->setText(text);
}

Outcome clipboardWith(const QString& text)
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return {text, data ? data->text() : QString(),
            data ? data->data(u"application/rtf"_s) : QByteArray()};
}

} // namespace

// Both tests carry out one command twice from the same starting state, once by key and once by
// menu, and compare the two Outcomes. The expected result is thus what the other way gives, not a
// text written down here.
class tst_EditKeys final : public QObject {
    Q_OBJECT
public:
    // Qt Test calls this before it creates the application object, so the settings are redirected
    // before a window can read them.
    static void initMain() { testing::sandboxSettingsStore(); }

private Q_SLOTS:
    void init();
    void cleanup();
    void documentKeysRunTheEditCommands_data();
    void documentKeysRunTheEditCommands();
    void paneMenuFromTheKeyboardActsOnTheSelection_data();
    void paneMenuFromTheKeyboardActsOnTheSelection();

private:
    QLineEdit* activePaneAddressBox() const;

    // Made anew by init() and dropped by cleanup(), which Qt Test runs around each data row, so no
    // row inherits another's windows.
    std::unique_ptr<app::frmMain> m_window;
};

void tst_EditKeys::init()
{
    testing::clearSettingsStore();
    m_window = std::make_unique<app::frmMain>(testing::testServices());
    m_window->show();
    // A widget gets keyboard focus only in the active window; without this wait the focus checks
    // and key events would depend on timing.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void tst_EditKeys::cleanup()
{
    // Documents are approved for closing before the window goes; browser panes fail the cast and
    // need nothing.
    for (QMdiSubWindow* child : m_window->mdiArea()->subWindowList())
        if (auto* document = qobject_cast<documents::frmDocument*>(child->widget()))
            document->approveClose();
    m_window.reset();
}

void tst_EditKeys::documentKeysRunTheEditCommands_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("clipboard"); // null: empty
    const QString before = u"held before"_s;
    const QString none;
    // Positions count into "alpha beta gamma": 3 and 3 is a bare cursor inside "alpha", 6 and 10
    // enclose "beta".
    QTest::newRow("Ctrl+C, nothing selected") << QKeySequence(u"Ctrl+C"_s) << u"mnuEditCopy"_s << 3 << 3 << before;
    QTest::newRow("Ctrl+C, a word") << QKeySequence(u"Ctrl+C"_s) << u"mnuEditCopy"_s << 6 << 10 << before;
    QTest::newRow("Ctrl+X, nothing selected") << QKeySequence(u"Ctrl+X"_s) << u"mnuEditCut"_s << 3 << 3 << before;
    // Anchor after position: the word is selected backwards, which must cut the same text.
    QTest::newRow("Ctrl+X, a word") << QKeySequence(u"Ctrl+X"_s) << u"mnuEditCut"_s << 10 << 6 << before;
    QTest::newRow("Ctrl+V, empty clipboard over a word") << QKeySequence(u"Ctrl+V"_s) << u"mnuEditPaste"_s << 6 << 10 << none;
    QTest::newRow("Ctrl+V, text over a word") << QKeySequence(u"Ctrl+V"_s) << u"mnuEditPaste"_s << 6 << 10 << before;
    // The older key set for the same commands, held to the same results as the Ctrl keys.
    QTest::newRow("Ctrl+Insert, nothing selected") << QKeySequence(u"Ctrl+Ins"_s) << u"mnuEditCopy"_s << 3 << 3 << before;
    QTest::newRow("Shift+Delete, nothing selected") << QKeySequence(u"Shift+Del"_s) << u"mnuEditCut"_s << 3 << 3 << before;
    QTest::newRow("Shift+Insert, empty clipboard over a word") << QKeySequence(u"Shift+Ins"_s) << u"mnuEditPaste"_s << 6 << 10 << none;
}

void tst_EditKeys::documentKeysRunTheEditCommands()
{
    QFETCH(QKeySequence, keys);
    QFETCH(QString, item);
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(QString, clipboard);
    m_window->findChild<QAction*>(u"mnuFileNew"_s)->trigger();
    auto* document = qobject_cast<documents::frmDocument*>(
        m_window->mdiArea()->activeSubWindow()->widget());
    QVERIFY(document);
    platform::RichTextBox& box = document->rtfText();
    // The keys are meant for the new document's text box, so the test waits until that has the
    // focus.
    QTRY_VERIFY(box.hasFocus());

    // The same document, text, selection and clipboard for both ways of asking.
    const auto run = [&](const std::function<void()>& ask) {
        // Everything is set again on each call, as the first run may have changed text, selection
        // and clipboard alike.
        box.setPlainText(u"alpha beta gamma"_s);
        QTextCursor cursor(box.document());
        cursor.setPosition(anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        box.setTextCursor(cursor);
        setClipboard(clipboard);
        ask();
        return clipboardWith(box.toPlainText());
    };
    const Outcome byMenu = run([&] { m_window->findChild<QAction*>(item)->trigger(); });
    const Outcome byKeys = run([&] { QTest::keySequence(&box, keys); });
    QVERIFY2(byKeys == byMenu, qPrintable(u"keys: "_s + describe(byKeys) + u"; menu: "_s + describe(byMenu)));
}

// Null when no window is active, when the active one is not a browser pane, or when the address
// box is missing or not editable; the caller checks once.
QLineEdit* tst_EditKeys::activePaneAddressBox() const
{
    QMdiSubWindow* active = m_window->mdiArea()->activeSubWindow();
    auto* pane = active ? qobject_cast<browser::frmBrowser*>(active->widget()) : nullptr;
    auto* box = pane ? pane->findChild<QComboBox*>(u"cboAddress"_s) : nullptr;
    return box ? box->lineEdit() : nullptr;
}

void tst_EditKeys::paneMenuFromTheKeyboardActsOnTheSelection_data()
{
    // Both rows keep to commands that read the selection, which is what opening a menu could
    // disturb.
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("item"); // the item's access key in the Edit menu
    QTest::newRow("copy") << QKeySequence(u"Ctrl+C"_s) << u"c"_s;
    QTest::newRow("cut") << QKeySequence(u"Ctrl+X"_s) << u"t"_s;
}

// Alt+E and the item's letter, the way a user without a mouse asks, gives what the
// item's key gives.
void tst_EditKeys::paneMenuFromTheKeyboardActsOnTheSelection()
{
    QFETCH(QKeySequence, keys);
    QFETCH(QString, item);
    QLineEdit* field = activePaneAddressBox();
    QVERIFY(field);
    field->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(field->hasFocus());

    const auto run = [&](const std::function<void()>& ask) {
        field->setText(u"file:///usr/share"_s);
        field->setSelection(7, 4);
        setClipboard(u"held before"_s);
        ask();
        return clipboardWith(field->text());
    };
    const Outcome byKeys = run([&] { QTest::keySequence(field, keys); });
    const Outcome byMenu = run([&] {
        // Alt+E is the access key of the "&Edit" menu. The letter then goes to the open menu
        // itself, without Alt, as an open menu takes the keyboard.
        QTest::keyClick(field, Qt::Key_E, Qt::AltModifier);
        auto* edit = m_window->findChild<QMenu*>(u"mnuEdit"_s);
        QTRY_VERIFY(edit->isVisible());
        QTest::keyClick(edit, item.at(0).toLatin1());
        // The menu must be gone before the result is read.
        QTRY_VERIFY(!edit->isVisible());
    });
    // Guards the comparison below: if neither way copied anything, both outcomes would hold "held
    // before" and still be equal.
    QCOMPARE(byKeys.clipboardText, u"/usr"_s);
    QVERIFY2(byKeys == byMenu, qPrintable(u"keys: "_s + describe(byKeys) + u"; menu: "_s + describe(byMenu)));
    // The field has the keyboard again, with the selection it had unless cut away.
    QTRY_VERIFY(field->hasFocus());
}

QTEST_MAIN(tst_EditKeys)
#include "tst_editkeys.moc"
