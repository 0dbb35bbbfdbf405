#include "Selection.h"
#include "documents/DocumentCommands.h"
#include "documents/frmDocument.h"
#include "platform/RichTextBox.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QTest>
#include <QTextCursor>

using quillstow::documents::DocumentCommands;
using quillstow::documents::frmDocument;
using quillstow::testing::select;
using quillstow::platform::Tristate;

class TestEditCommands final : public QObject {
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
    void browserPaneGetsTheCommands();
    void noChildLeavesClipboard();

private:
    frmDocument* documentWith(const QString& text);

    std::unique_ptr<QMdiArea> m_area;
    DocumentCommands* m_commands = nullptr;
};

void TestEditCommands::init()
{
    m_area = std::make_unique<QMdiArea>();
    m_area->resize(900, 700);
    m_commands = new DocumentCommands(m_area.get(), m_area.get(), m_area.get());
    m_area->show();
    QGuiApplication::clipboard()->setText(u"before"_qs);
}

void TestEditCommands::cleanup()
{
    for (QMdiSubWindow* child : m_area->subWindowList())
        if (auto* document = qobject_cast<frmDocument*>(child->widget()))
            document->approveClose();
    m_area.reset();
}

frmDocument* TestEditCommands::documentWith(const QString& text)
{
    frmDocument* document = m_commands->CreateDocumentWindow();
    QTextCursor(document->rtfText().document()).insertText(text);
    return document;
}

void TestEditCommands::copyPasteKeepsBoldAndFont()
{
    frmDocument* source = documentWith(u"plain strong plain"_qs);
    select(*source, 6, 12);
    QTextCharFormat format;
    format.setFontWeight(QFont::Bold);
    format.setFontFamilies({u"Courier New"_qs});
    source->rtfText().textCursor().mergeCharFormat(format);
    m_commands->editCopy();

    frmDocument* target = documentWith(u"<>"_qs);
    select(*target, 1, 1);
    m_commands->editPaste();
    QCOMPARE(target->rtfText().toPlainText(), u"<strong>"_qs);
    select(*target, 1, 7);
    QCOMPARE(target->rtfText().SelBold(), Tristate::True);
    const QTextCharFormat pasted = target->rtfText().textCursor().charFormat();
    QCOMPARE(pasted.fontFamilies().toStringList().value(0), u"Courier New"_qs);
    QCOMPARE(source->rtfText().toPlainText(), u"plain strong plain"_qs);
}

void TestEditCommands::cutOffersRtfAndPlainText()
{
    frmDocument* document = documentWith(u"keep cut keep"_qs);
    select(*document, 5, 8);
    m_commands->editCut();
    QCOMPARE(document->rtfText().toPlainText(), u"keep  keep"_qs);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QCOMPARE(data->text(), u"cut"_qs);
    QVERIFY(data->data(u"text/rtf"_qs).startsWith("{\\rtf"));
    QVERIFY(data->data(u"text/rtf"_qs).contains("cut"));
}

void TestEditCommands::emptySelection()
{
    frmDocument* document = documentWith(u"text"_qs);
    m_commands->editCut();
    QCOMPARE(document->rtfText().toPlainText(), u"text"_qs);
    QVERIFY(QGuiApplication::clipboard()->mimeData()->hasFormat(u"text/rtf"_qs));
    QCOMPARE(QGuiApplication::clipboard()->text(), QString());
    // That empty piece replaces a selection as any paste does; an empty clipboard does not.
    select(*document, 0, 2);
    m_commands->editPaste();
    QCOMPARE(document->rtfText().toPlainText(), u"xt"_qs);
    QGuiApplication::clipboard()->clear();
    select(*document, 0, 1);
    m_commands->editPaste();
    QCOMPARE(document->rtfText().toPlainText(), u"xt"_qs);
}

void TestEditCommands::pasteOfForeignText_data()
{
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("expected");
    QTest::newRow("words") << u"from elsewhere"_qs << u"[from elsewhere]"_qs;
    QTest::newRow("braces and backslashes") << u"{\\b x}"_qs << u"[{\\b x}]"_qs;
    QTest::newRow("rtf markup as text") << u"{\\rtf1 marked}"_qs << u"[marked]"_qs;
}

void TestEditCommands::pasteOfForeignText()
{
    QFETCH(QString, plain);
    QFETCH(QString, expected);
    frmDocument* document = documentWith(u"[]"_qs);
    select(*document, 1, 1);
    QGuiApplication::clipboard()->setText(plain);
    m_commands->editPaste();
    QCOMPARE(document->rtfText().toPlainText(), expected);
}

void TestEditCommands::keyboardCopyUsesTheSameFlavours()
{
    frmDocument* document = documentWith(u"by keys"_qs);
    select(*document, 3, 7);
    document->rtfText().copy();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QCOMPARE(data->text(), u"keys"_qs);
    QVERIFY(data->data(u"application/rtf"_qs).contains("keys"));
}

void TestEditCommands::browserPaneGetsTheCommands()
{
    frmDocument* document = documentWith(u"document"_qs);
    auto* pane = new QWidget;
    auto* address = new QLineEdit(u"c:\\folder"_qs, pane);
    QMdiSubWindow* paneWindow = m_area->addSubWindow(pane);
    paneWindow->show();
    m_area->setActiveSubWindow(paneWindow);
    address->setFocus();
    address->selectAll();
    m_commands->editCopy();
    QCOMPARE(QGuiApplication::clipboard()->text(), u"c:\\folder"_qs);
    m_commands->editCut();
    QCOMPARE(address->text(), QString());
    QGuiApplication::clipboard()->setText(u"d:\\"_qs);
    m_commands->editPaste();
    QCOMPARE(address->text(), u"d:\\"_qs);
    QCOMPARE(document->rtfText().toPlainText(), u"document"_qs);
}

void TestEditCommands::noChildLeavesClipboard()
{
    m_commands->editCopy();
    m_commands->editCut();
    m_commands->editPaste();
    QCOMPARE(QGuiApplication::clipboard()->text(), u"before"_qs);
}

QTEST_MAIN(TestEditCommands)
#include "tst_editcommands.moc"
