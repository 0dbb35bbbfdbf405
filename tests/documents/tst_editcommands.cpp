/*
 * Runs Copy, Cut and Paste against real rich text boxes and the application's clipboard, then
 * reads back the text, its format and the clipboard's flavours. A typical test makes a document,
 * selects a range by character positions, runs a command and pastes into a text such as "<>",
 * whose brackets show exactly what arrived. The commands act on the active window, so making a
 * second document also decides where the next command goes. init() rebuilds the windows and gives
 * the clipboard a known text, which keeps the tests independent of their order.
 */
#include "documents/DocumentCommands.h"
#include "documents/frmDocument.h"
#include "platform/RichTextBox.h"
#include "support/DocumentArea.h"
#include "support/Selection.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>

#include <optional>

using quillstow::documents::DocumentCommands;
using quillstow::documents::frmDocument;
using quillstow::testing::select;
using quillstow::platform::Tristate;

class tst_EditCommands final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void copyPasteKeepsBoldAndFont();
    void cutOffersRtfAndPlainText();
    void emptySelection();
    void pasteOfForeignText_data();
    void pasteOfForeignText();
    void keyboardCopyUsesTheSameFlavours();
    void copyIsWrittenWhenPasted();
    void copiedTextOutlivesItsSource_data();
    void copiedTextOutlivesItsSource();
    void browserPaneGetsTheCommands();
    void noChildLeavesClipboard();

private:

    // Filled by init() and emptied by cleanup(), also between the rows of a data-driven test, so a
    // window left by one row cannot be the active one in the next.
    std::optional<quillstow::testing::DocumentArea> m_documents;
};

void tst_EditCommands::init()
{
    m_documents.emplace();
    // The clipboard belongs to the application and outlives m_documents, so it needs a reset of
    // its own. noChildLeavesClipboard() relies on finding this text untouched.
    QGuiApplication::clipboard()->setText(u"before"_qs);
}

void tst_EditCommands::cleanup()
{
    m_documents.reset();
}

void tst_EditCommands::copyPasteKeepsBoldAndFont()
{
    frmDocument* source = m_documents->documentWith(u"plain strong plain"_qs);
    // Positions count from 0 and the end is exclusive: "plain " fills 0 to 5, so 6 to 12 is
    // "strong".
    select(*source, 6, 12);
    QTextCharFormat format;
    format.setFontWeight(QFont::Bold);
    format.setFontFamilies({u"Courier New"_qs});
    source->rtfText().textCursor().mergeCharFormat(format);
    m_documents->commands()->editCopy();

    // The new document becomes the active one, so Paste goes here although Copy took from the
    // source. Selecting 1 to 1 just puts the cursor between the brackets.
    frmDocument* target = m_documents->documentWith(u"<>"_qs);
    select(*target, 1, 1);
    m_documents->commands()->editPaste();
    QCOMPARE(target->rtfText().toPlainText(), u"<strong>"_qs);
    // Six characters went in at 1, so 1 to 7 is the pasted word without its brackets.
    select(*target, 1, 7);
    QCOMPARE(target->rtfText().SelBold(), Tristate::True);
    // charFormat() describes the one character next to the cursor's position, here a pasted
    // letter.
    const QTextCharFormat pasted = target->rtfText().textCursor().charFormat();
    QCOMPARE(pasted.fontFamilies().toStringList().value(0), u"Courier New"_qs);
    QCOMPARE(source->rtfText().toPlainText(), u"plain strong plain"_qs);
}

void tst_EditCommands::cutOffersRtfAndPlainText()
{
    frmDocument* document = m_documents->documentWith(u"keep cut keep"_qs);
    select(*document, 5, 8);
    m_documents->commands()->editCut();
    // Positions 5 to 8 hold the word but neither of the spaces around it, so both spaces remain.
    QCOMPARE(document->rtfText().toPlainText(), u"keep  keep"_qs);
    // The object belongs to the clipboard and goes when the content is replaced, so it is read
    // before anything else is copied.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QCOMPARE(data->text(), u"cut"_qs);
    QVERIFY(data->data(u"text/rtf"_qs).startsWith("{\\rtf"));
    QVERIFY(data->data(u"text/rtf"_qs).contains("cut"));
}

void tst_EditCommands::emptySelection()
{
    frmDocument* document = m_documents->documentWith(u"text"_qs);
    // With nothing selected, Cut leaves the document alone but still replaces the "before" from
    // init() with an empty piece that has an RTF flavour.
    m_documents->commands()->editCut();
    QCOMPARE(document->rtfText().toPlainText(), u"text"_qs);
    QVERIFY(QGuiApplication::clipboard()->mimeData()->hasFormat(u"text/rtf"_qs));
    QCOMPARE(QGuiApplication::clipboard()->text(), QString());
    // That empty piece replaces a selection as any paste does; an empty clipboard does not.
    select(*document, 0, 2);
    m_documents->commands()->editPaste();
    QCOMPARE(document->rtfText().toPlainText(), u"xt"_qs);
    // Now there is no flavour at all, so Paste must leave even the selected "x" in place.
    QGuiApplication::clipboard()->clear();
    select(*document, 0, 1);
    m_documents->commands()->editPaste();
    QCOMPARE(document->rtfText().toPlainText(), u"xt"_qs);
}

void tst_EditCommands::pasteOfForeignText_data()
{
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("expected");
    QTest::newRow("words") << u"from elsewhere"_qs << u"[from elsewhere]"_qs;
    QTest::newRow("braces and backslashes") << u"{\\b x}"_qs << u"[{\\b x}]"_qs;
    // Plain text that begins with an RTF header is read as RTF, so the markup disappears. The row
    // above has braces and a control word but no header, and arrives literally.
    QTest::newRow("rtf markup as text") << u"{\\rtf1 marked}"_qs << u"[marked]"_qs;
}

void tst_EditCommands::pasteOfForeignText()
{
    QFETCH(QString, plain);
    QFETCH(QString, expected);
    frmDocument* document = m_documents->documentWith(u"[]"_qs);
    // With the cursor between the brackets, one comparison shows both what was pasted and that the
    // text around it survived.
    select(*document, 1, 1);
    QGuiApplication::clipboard()->setText(plain);
    m_documents->commands()->editPaste();
    QCOMPARE(document->rtfText().toPlainText(), expected);
}

void tst_EditCommands::keyboardCopyUsesTheSameFlavours()
{
    frmDocument* document = m_documents->documentWith(u"by keys"_qs);
    select(*document, 3, 7);
    // This calls the box directly, without DocumentCommands, so the flavours have to come from the
    // box itself and not from the menu command.
    document->rtfText().copy();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QCOMPARE(data->text(), u"keys"_qs);
    QVERIFY(data->data(u"application/rtf"_qs).contains("keys"));
}

void tst_EditCommands::copyIsWrittenWhenPasted()
{
    frmDocument* document = m_documents->documentWith(u"one two three"_qs);
    select(*document, 4, 7);
    m_documents->commands()->editCopy();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // The order matters: a receiver that takes the first flavour it understands gets RTF before
    // plain text. An additional flavour would fail here too.
    QCOMPARE(data->formats(), QStringList({u"text/rtf"_qs, u"application/rtf"_qs, u"text/plain"_qs}));
    // Changed behind the box's back, the text on the clipboard changes with it: nothing was
    // written at the copy. Text put before the copied words moves them, not the copy.
    QTextCursor behind(document->rtfText().document());
    // A new cursor stands at 0, so five characters go in front and "two" moves from 4..7 to 9..12.
    // Positions 10 to 11 are then its "w", and replacing that gives "tWo".
    behind.insertText(u"zero "_qs);
    behind.setPosition(10);
    behind.setPosition(11, QTextCursor::KeepAnchor);
    behind.insertText(u"W"_qs);
    QCOMPARE(data->text(), u"tWo"_qs);
    QVERIFY(data->data(u"text/rtf"_qs).contains("tWo"));
}

void tst_EditCommands::copiedTextOutlivesItsSource_data()
{
    // The names select branches in copiedTextOutlivesItsSource(). A name without a branch there
    // would change nothing after the copy and still pass, so a new row needs a new branch.
    QTest::addColumn<QString>("edit");
    QTest::newRow("typed over") << u"type"_qs;
    QTest::newRow("typed just after") << u"type after"_qs;
    QTest::newRow("deleted with Backspace") << u"backspace"_qs;
    QTest::newRow("cut") << u"cut"_qs;
    QTest::newRow("made italic") << u"italic"_qs;
    QTest::newRow("cut from its menu") << u"menu cut"_qs;
    QTest::newRow("deleted from its menu") << u"menu delete"_qs;
    QTest::newRow("pasted over") << u"paste"_qs;
    QTest::newRow("undone") << u"undo"_qs;
    QTest::newRow("replaced by a file") << u"open"_qs;
    QTest::newRow("window closed") << u"close"_qs;
}

// Copied, then changed through the box or gone: a paste elsewhere still gives what was
// copied, with its format.
void tst_EditCommands::copiedTextOutlivesItsSource()
{
    QFETCH(QString, edit);
    frmDocument* source = m_documents->documentWith(u"plain strong plain"_qs);
    select(*source, 6, 12);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    source->rtfText().textCursor().mergeCharFormat(bold);
    // "cut" is copy and change in one and needs no branch below. "menu cut" starts from an empty
    // clipboard, so the text found at the end must come from the menu's own action. The other rows
    // copy first and disturb the source afterwards.
    if (edit == u"cut")
        m_documents->commands()->editCut();
    else if (edit == u"menu cut")
        QGuiApplication::clipboard()->clear();
    else
        m_documents->commands()->editCopy();
    quillstow::platform::RichTextBox& box = source->rtfText();
    QTemporaryDir folder;
    if (edit == u"type") {
        QTest::keyClicks(&box, u"xyz"_qs);
    } else if (edit == u"type after") {
        // Typing at 12, right where the copied range ends, makes the source read "strongly"; the
        // copy must not grow along with it.
        select(*source, 12, 12);
        QTest::keyClicks(&box, u"ly"_qs);
    } else if (edit == u"backspace") {
        QTest::keyClick(&box, Qt::Key_Backspace);
    } else if (edit == u"italic") {
        box.setSelItalic(Tristate::True);
    } else if (edit.startsWith(u"menu")) {
        // sendEvent() returns when the handler has run, so the menu has to be shown without
        // blocking for the search below to find it.
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), box.mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(box.viewport(), &event);
        QMenu* menu = nullptr;
        // The menu is a window of its own and the test holds no pointer to it, so it is picked out
        // of the top-level widgets by type and visibility.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* candidate = qobject_cast<QMenu*>(widget); candidate && candidate->isVisible())
                menu = candidate;
        QVERIFY(menu);
        const QString name = edit == u"menu cut" ? u"contextCut"_qs : u"contextDelete"_qs;
        auto* action = menu->findChild<QAction*>(name);
        QVERIFY(action);
        // trigger() runs the action without a click, which leaves the menu open; it is closed by
        // hand.
        action->trigger();
        menu->close();
        QCOMPARE(box.toPlainText(), u"plain  plain"_qs);
    } else if (edit == u"paste") {
        // The first paste puts "strong" over itself. Positions 6 to 18 are then "strong plain" up
        // to the end, so the second paste replaces the copied place together with text beside it.
        m_documents->commands()->editPaste();
        select(*source, 6, 18);
        m_documents->commands()->editPaste();
    } else if (edit == u"undo") { // takes the bold away again
        QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(box.SelBold(), Tristate::False);
    } else if (edit == u"open") {
        QFile file(folder.filePath(u"other.rtf"_qs));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{\rtf1 other words}");
        file.close();
        QVERIFY(box.LoadFile(file.fileName()).ok());
    } else if (edit == u"close") {
        // The box is destroyed from the event loop, some time after close(), so QTRY_VERIFY keeps
        // the loop running until the guarded pointer turns null. From then on neither box nor
        // source may be used.
        const QPointer<quillstow::platform::RichTextBox> closing(&box);
        source->approveClose();
        m_documents->area()->subWindowList().constFirst()->close();
        QTRY_VERIFY(closing.isNull());
    }
    QCOMPARE(QGuiApplication::clipboard()->mimeData()->text(), u"strong"_qs);
    frmDocument* target = m_documents->documentWith(u"<>"_qs);
    select(*target, 1, 1);
    m_documents->commands()->editPaste();
    QCOMPARE(target->rtfText().toPlainText(), u"<strong>"_qs);
    // The format must be that of the moment of copying: still bold after the undo row took the
    // bold from the source, and not italic after the row that made the source italic.
    select(*target, 1, 7);
    QCOMPARE(target->rtfText().SelBold(), Tristate::True);
    QCOMPARE(target->rtfText().SelItalic(), Tristate::False);
}

void tst_EditCommands::browserPaneGetsTheCommands()
{
    frmDocument* document = m_documents->documentWith(u"document"_qs);
    // The sub-window takes over the pane and the pane owns the line edit, so the test deletes
    // neither.
    auto* pane = new QWidget;
    auto* address = new QLineEdit(u"c:\\folder"_qs, pane);
    QMdiSubWindow* paneWindow = m_documents->area()->addSubWindow(pane);
    paneWindow->show();
    m_documents->area()->setActiveSubWindow(paneWindow);
    // The commands have to reach the focused field in the active window. The document stays open
    // behind it, and the last check shows that it was not touched.
    address->setFocus();
    address->selectAll();
    m_documents->commands()->editCopy();
    QCOMPARE(QGuiApplication::clipboard()->text(), u"c:\\folder"_qs);
    // Copy leaves the selection standing, so Cut can follow at once and empties the field for the
    // paste.
    m_documents->commands()->editCut();
    QCOMPARE(address->text(), QString());
    QGuiApplication::clipboard()->setText(u"d:\\"_qs);
    m_documents->commands()->editPaste();
    QCOMPARE(address->text(), u"d:\\"_qs);
    QCOMPARE(document->rtfText().toPlainText(), u"document"_qs);
}

void tst_EditCommands::noChildLeavesClipboard()
{
    // With no window there is no target, and the clipboard must keep its text; an empty selection
    // in a document would have replaced it, as emptySelection() shows.
    m_documents->commands()->editCopy();
    m_documents->commands()->editCut();
    m_documents->commands()->editPaste();
    QCOMPARE(QGuiApplication::clipboard()->text(), u"before"_qs);
}

// Supplies main() with the application object that widgets and clipboard need. The include after
// it is required because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(tst_EditCommands)
#include "tst_editcommands.moc"
