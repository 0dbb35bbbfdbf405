#include "platform/DocumentLayout.h"
#include "platform/RichTextBox.h"
#include "platform/core/FileRead.h"
#include "support/Watchdog.h"
#include "units/Twips.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QMenu>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTimer>

#include <ctime>

using quillstow::platform::Alignment;
using quillstow::platform::RichTextBox;
using quillstow::platform::Tristate;

Q_DECLARE_METATYPE(Tristate)
Q_DECLARE_METATYPE(Alignment)

namespace {

QTextCharFormat boldFormat()
{
    QTextCharFormat format;
    format.setFontWeight(QFont::Bold);
    return format;
}

// "plain BOLD plain" with the bold word at 6..10.
void fillMixed(RichTextBox& box)
{
    QTextCursor cursor(box.document());
    cursor.insertText(QStringLiteral("plain "), QTextCharFormat());
    cursor.insertText(QStringLiteral("BOLD"), boldFormat());
    cursor.insertText(QStringLiteral(" plain"), QTextCharFormat());
}

void select(RichTextBox& box, int anchor, int position)
{
    QTextCursor cursor(box.document());
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    box.setTextCursor(cursor);
}

} // namespace

class tst_RichTextBox final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void selBoldOverSelection_data();
    void selBoldOverSelection();
    void writingFormatsAppliesToWholeSelection();
    void alignmentOverParagraphs_data();
    void alignmentOverParagraphs();
    void selChangeOncePerMove();
    void selTextAndLength();
    void moveRefusesNegativeSizes();
    void clipboardFlavours();
    void pasteOfPlainTextAndRtf();
    void loadAndSaveRoundTrip();
    void loadPlainTextFile_data();
    void loadPlainTextFile();
    void failedLoadKeepsContent();
    void typingAfterANoteMarkIsSaved();
    void longLoadAnswersAndCancels_data();
    void hugeLayoutsComeToAnEnd_data();
    void hugeLayoutsComeToAnEnd();
    void longLoadAnswersAndCancels();
    void documentFontsDrawnInMetricCompatibleFaces_data();
    void documentFontsDrawnInMetricCompatibleFaces();
    void contextMenuHoldsTheEditingCommands();
};

void tst_RichTextBox::selBoldOverSelection_data()
{
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<Tristate>("expected");
    QTest::newRow("plain word") << 0 << 5 << Tristate::False;
    QTest::newRow("bold word") << 6 << 10 << Tristate::True;
    QTest::newRow("bold word, selected backwards") << 10 << 6 << Tristate::True;
    QTest::newRow("plain and bold") << 3 << 8 << Tristate::Mixed;
    QTest::newRow("everything") << 0 << 16 << Tristate::Mixed;
    QTest::newRow("caret inside bold") << 8 << 8 << Tristate::True;
    QTest::newRow("caret inside plain") << 2 << 2 << Tristate::False;
}

void tst_RichTextBox::selBoldOverSelection()
{
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(Tristate, expected);
    RichTextBox box;
    fillMixed(box);
    select(box, anchor, position);
    QCOMPARE(box.SelBold(), expected);
    QCOMPARE(box.SelItalic(), Tristate::False);
}

void tst_RichTextBox::writingFormatsAppliesToWholeSelection()
{
    RichTextBox box;
    fillMixed(box);
    select(box, 3, 8);
    box.setSelBold(Tristate::Mixed); // changes nothing
    QCOMPARE(box.SelBold(), Tristate::Mixed);
    box.setSelBold(Tristate::True);
    QCOMPARE(box.SelBold(), Tristate::True);
    select(box, 0, 16);
    QCOMPARE(box.SelBold(), Tristate::Mixed); // only 3..10 is bold now
    box.setSelUnderline(Tristate::True);
    box.setSelItalic(Tristate::True);
    QCOMPARE(box.SelUnderline(), Tristate::True);
    QCOMPARE(box.SelItalic(), Tristate::True);
    select(box, 0, 3);
    QCOMPARE(box.SelBold(), Tristate::False);
    QCOMPARE(box.SelUnderline(), Tristate::True);
}

void tst_RichTextBox::alignmentOverParagraphs_data()
{
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<Alignment>("expected");
    // Paragraphs: "left" 0..4, "centre" 5..11, "centre" 12..18, "right" 19..24.
    QTest::newRow("caret in left") << 1 << 1 << Alignment::Left;
    QTest::newRow("caret in centre") << 7 << 7 << Alignment::Center;
    QTest::newRow("two centred") << 6 << 14 << Alignment::Center;
    QTest::newRow("left and centre") << 2 << 7 << Alignment::Mixed;
    QTest::newRow("centre and right") << 14 << 21 << Alignment::Mixed;
    QTest::newRow("caret in right") << 22 << 22 << Alignment::Right;
}

void tst_RichTextBox::alignmentOverParagraphs()
{
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(Alignment, expected);
    RichTextBox box;
    box.setPlainText(QStringLiteral("left\ncentre\ncentre\nright"));
    select(box, 6, 14);
    box.setSelAlignment(Alignment::Center);
    select(box, 22, 22);
    box.setSelAlignment(Alignment::Right);
    select(box, anchor, position);
    QCOMPARE(box.SelAlignment(), expected);
}

void tst_RichTextBox::selChangeOncePerMove()
{
    RichTextBox box;
    box.setPlainText(QStringLiteral("some text here"));
    QSignalSpy spy(&box, &RichTextBox::SelChange);
    select(box, 0, 4);
    QCOMPARE(spy.count(), 1);
    select(box, 0, 4);
    QCOMPARE(spy.count(), 1); // the same selection again is no change
    box.selectAll();
    QCOMPARE(spy.count(), 2);
    QTest::keyClick(&box, Qt::Key_End);
    QCOMPARE(spy.count(), 3);
    QTest::keyClicks(&box, QStringLiteral("ab"));
    QCOMPARE(spy.count(), 5);
}

void tst_RichTextBox::selTextAndLength()
{
    RichTextBox box;
    box.setPlainText(QStringLiteral("one\ntwo"));
    QCOMPARE(box.SelLength(), 0);
    select(box, 2, 6);
    QCOMPARE(box.SelLength(), 4);
    QCOMPARE(box.SelText(), QStringLiteral("e\ntw"));
    box.setSelText(QString());
    QCOMPARE(box.toPlainText(), QStringLiteral("ono"));
    QCOMPARE(box.SelLength(), 0);
}

void tst_RichTextBox::moveRefusesNegativeSizes()
{
    QWidget window;
    window.resize(400, 300);
    auto* box = new RichTextBox(&window);
    using quillstow::units::wholePixels;
    QVERIFY(box->Move(1440, 720, 2880, 1440));
    const QRect placed = box->geometry();
    const int dpiX = box->logicalDpiX();
    const int dpiY = box->logicalDpiY();
    QCOMPARE(placed, QRect(wholePixels(1440, dpiX), wholePixels(720, dpiY),
                           wholePixels(2880, dpiX), wholePixels(1440, dpiY)));
    QCOMPARE(box->Width(), float(quillstow::units::pixelsToTwips(placed.width(), dpiX)));
    QVERIFY(!box->Move(0, 0, -1, 100));
    QVERIFY(!box->Move(0, 0, 100, -1));
    QCOMPARE(box->geometry(), placed);
    QVERIFY(box->setRightMargin(1000));
    QVERIFY(!box->setRightMargin(-5));
    QCOMPARE(box->RightMargin(), 1000.0f);
    QCOMPARE(box->lineWrapMode(), QTextEdit::FixedPixelWidth);
}

void tst_RichTextBox::clipboardFlavours()
{
    RichTextBox box;
    fillMixed(box);
    select(box, 6, 16);
    const std::unique_ptr<QMimeData> data(quillstow::platform::makeRichTextMimeData(
        box.SelRTF(), box.SelText()));
    QCOMPARE(data->text(), QStringLiteral("BOLD plain"));
    QVERIFY(data->data(QStringLiteral("text/rtf")).startsWith("{\\rtf"));
    QCOMPARE(data->data(QStringLiteral("application/rtf")), data->data(QStringLiteral("text/rtf")));
    QCOMPARE(quillstow::platform::richTextFromMimeData(*data), data->data(QStringLiteral("text/rtf")));

    QMimeData loose;
    loose.setData(QStringLiteral("text/richtext"), "<bold>not rtf</bold>");
    QVERIFY(quillstow::platform::richTextFromMimeData(loose).isEmpty());
}

void tst_RichTextBox::pasteOfPlainTextAndRtf()
{
    RichTextBox source;
    fillMixed(source);
    select(source, 6, 10);
    const QByteArray rtf = source.SelRTF();

    RichTextBox target;
    target.setPlainText(QStringLiteral("[]"));
    select(target, 1, 1);
    target.setSelRTF(rtf);
    QCOMPARE(target.toPlainText(), QStringLiteral("[BOLD]"));
    select(target, 1, 5);
    QCOMPARE(target.SelBold(), Tristate::True);
    select(target, 0, 6);
    target.setSelRTF(QByteArrayLiteral("{\\b} plain <not rtf>"));
    QCOMPARE(target.toPlainText(), QStringLiteral("{\\b} plain <not rtf>"));
}

void tst_RichTextBox::loadAndSaveRoundTrip()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("round.rtf"));
    RichTextBox box;
    fillMixed(box);
    QVERIFY(box.document()->isModified());
    QVERIFY(box.SaveFile(path).ok());
    QVERIFY(!box.document()->isModified());

    RichTextBox loaded;
    loaded.setPlainText(QStringLiteral("old content"));
    QSignalSpy spy(&loaded, &RichTextBox::SelChange);
    QVERIFY(loaded.LoadFile(path).ok());
    QCOMPARE(loaded.toPlainText(), QStringLiteral("plain BOLD plain"));
    QVERIFY(!loaded.document()->isModified());
    QVERIFY(!loaded.document()->isUndoAvailable());
    QCOMPARE(spy.count(), 1);
    select(loaded, 6, 10);
    QCOMPARE(loaded.SelBold(), Tristate::True);
}

void tst_RichTextBox::loadPlainTextFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("ascii") << QByteArray("just words") << QStringLiteral("just words");
    QTest::newRow("utf-8") << QByteArray("caf\xc3\xa9") << QStringLiteral("caf\u00e9");
    QTest::newRow("8-bit") << QByteArray("caf\xe9") << QStringLiteral("caf\u00e9");
    QTest::newRow("utf-8 with mark, CRLF") << QByteArray("\xEF\xBB\xBFone\r\ntwo \xe2\x82\xac\r\n")
                                           << QStringLiteral("one\ntwo \u20ac\n");
    QTest::newRow("8-bit, CR") << QByteArray("a\rb\xe9\r") << QStringLiteral("a\nb\u00e9\n");
}

void tst_RichTextBox::loadPlainTextFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("notes.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    RichTextBox box;
    QVERIFY(box.LoadFile(path).ok());
    QCOMPARE(box.toPlainText(), text);

    // Saved back as the plain text it was, encoding and line ends included.
    QVERIFY(box.SaveFile(path).ok());
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), bytes);
    saved.close();
    // Under another plain name too; under a Rich Text Format name it becomes RTF, and
    // stays RTF from then on.
    const QString other = folder.filePath(QStringLiteral("other.TXT"));
    QVERIFY(box.SaveFile(other).ok());
    QFile copy(other);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), bytes);
    const QString rich = folder.filePath(QStringLiteral("notes.rtf"));
    QVERIFY(box.SaveFile(rich).ok());
    QFile rtfFile(rich);
    QVERIFY(rtfFile.open(QIODevice::ReadOnly));
    QVERIFY(rtfFile.readAll().startsWith("{\\rtf1"));
    QVERIFY(box.SaveFile(path).ok());
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(saved.readAll().startsWith("{\\rtf1"));
}

void tst_RichTextBox::typingAfterANoteMarkIsSaved()
{
    // The note's number is shown from what the file keeps; text typed right after it is
    // the user's own and must reach the file.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("note.rtf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("{\\rtf1\\ansi Before{\\super\\chftn}{\\*\\footnote\\pard\\plain The note.} after.\\par}");
    file.close();
    RichTextBox box;
    QVERIFY(box.LoadFile(path).ok());
    QCOMPARE(box.toPlainText().remove(QChar::ObjectReplacementCharacter), QStringLiteral("Before1 after."));
    QTextCursor cursor = box.textCursor();
    cursor.setPosition(int(box.toPlainText().indexOf(u'1')) + 1);
    box.setTextCursor(cursor);
    QTest::keyClicks(&box, QStringLiteral("typed"));
    QVERIFY(box.SaveFile(path).ok());

    RichTextBox again;
    QVERIFY(again.LoadFile(path).ok());
    QVERIFY2(again.toPlainText().contains(QStringLiteral("typed")), qPrintable(again.toPlainText()));
    QVERIFY(again.toPlainText().contains(QStringLiteral("after.")));
    QVERIFY(again.document()->find(QStringLiteral("1")).charFormat().toolTip() == QStringLiteral("The note."));
}

void tst_RichTextBox::failedLoadKeepsContent()
{
    QTemporaryDir folder;
    RichTextBox box;
    box.setPlainText(QStringLiteral("keep me"));
    for (const QString& path : {folder.filePath(QStringLiteral("missing.rtf")), folder.path()}) {
        const auto result = box.LoadFile(path);
        QVERIFY2(!result.ok(), qPrintable(path));
        QVERIFY(!result.error.isEmpty());
        QCOMPARE(box.toPlainText(), QStringLiteral("keep me"));
    }
}

void tst_RichTextBox::longLoadAnswersAndCancels_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("read to the end") << false;
    QTest::newRow("cancelled") << true;
}

// A file that takes seconds to read: the window goes on handling its events, a dialog
// offers to cancel, and a cancel leaves the old content.
void tst_RichTextBox::longLoadAnswersAndCancels()
{
    QFETCH(bool, cancel);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("long.rtf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("{\\rtf1\\ansi ");
    const QByteArray paragraph("\\pard Some words to read, {\\b bold} and {\\i italic} ones.\\par\n");
    // Cancelled, a file that would take seconds more to read than the wait below.
    for (int i = 0; i < (cancel ? 600000 : 120000); ++i)
        file.write(paragraph);
    file.write("}");
    file.close();

    QWidget window;
    // However fast this machine reads and writes, the dialog must show.
    auto* box = new RichTextBox(&window, std::chrono::milliseconds(0));
    window.show();
    box->setPlainText(QStringLiteral("old content"));
    int ticks = 0;
    bool dialogSeen = false;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&] {
        ++ticks;
        if (auto* dialog = window.findChild<QProgressDialog*>(); dialog && dialog->isVisible()) {
            dialogSeen = true;
            // As the user does it, with the dialog's own button, once the window has
            // shown that it answers meanwhile.
            if (cancel && ticks > 10)
                if (auto* button = dialog->findChild<QPushButton*>())
                    button->click();
        }
    });
    ticker.start(20);
    quillstow::platform::FileResult result;
    {
        const quillstow::testing::Watchdog watchdog("reading a long file");
        result = box->LoadFile(path);
    }
    QVERIFY2(ticks > 5, "the window's events wait while the file is read");
    QVERIFY(dialogSeen);
    if (cancel) {
        QVERIFY(result.cancelled);
        QVERIFY(!result.ok());
        QCOMPARE(box->toPlainText(), QStringLiteral("old content"));
        // And the read stops rather than going on unseen: the process is idle soon after.
        QTest::qWait(100);
        const auto cpu = [] {
            timespec now{};
            clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
            return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
        };
        QElapsedTimer wall;
        wall.start();
        const double before = cpu();
        QTest::qWait(1000);
        const double busy = (cpu() - before) / (double(wall.elapsed()) / 1000);
        QVERIFY2(busy < 0.3, qPrintable(QString::number(busy)));
    } else {
        QVERIFY(result.ok());
        QCOMPARE(box->document()->blockCount(), 120000);
        QVERIFY(box->toPlainText().startsWith(QStringLiteral("Some words to read, bold")));
        // Writing it back is as long, and the window answers all along too.
        QTRY_VERIFY_WITH_TIMEOUT(box->document()->lastBlock().layout()->lineCount() > 0, 60000);
        ticks = 0;
        dialogSeen = false;
        const QString copy = folder.filePath(QStringLiteral("copy.rtf"));
        QVERIFY(box->SaveFile(copy).ok());
        QVERIFY2(ticks > 0 && dialogSeen, "the window's events wait while the file is written");
        QFile written(copy);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(written.size() > file.size() / 2);
        QCOMPARE(written.read(5), QByteArray("{\\rtf"));
    }
}

void tst_RichTextBox::documentFontsDrawnInMetricCompatibleFaces_data()
{
    QTest::addColumn<QByteArray>("fontEntry");
    QTest::addColumn<QString>("face");
    QTest::newRow("Times New Roman") << QByteArray("\\froman Times New Roman") << u"Liberation Serif"_qs;
    QTest::newRow("Arial") << QByteArray("\\fswiss Arial") << u"Liberation Sans"_qs;
    QTest::newRow("Courier New") << QByteArray("\\fmodern Courier New") << u"Liberation Mono"_qs;
    QTest::newRow("Calibri") << QByteArray("\\fswiss Calibri") << u"Carlito"_qs;
    QTest::newRow("Cambria") << QByteArray("\\froman Cambria") << u"Caladea"_qs;
    QTest::newRow("no family given") << QByteArray("\\fnil Times New Roman") << u"Liberation Serif"_qs;
}

// Faces with the same advance widths as the named ones keep lines breaking where other
// word processors break them.
void tst_RichTextBox::documentFontsDrawnInMetricCompatibleFaces()
{
    QFETCH(QByteArray, fontEntry);
    QFETCH(QString, face);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("fonts.rtf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("{\\rtf1\\ansi{\\fonttbl{\\f0" + fontEntry + ";}}\\f0\\fs24 Some words\\par}");
    file.close();
    RichTextBox box;
    QVERIFY(box.LoadFile(path).ok());
    QCOMPARE(box.toPlainText(), u"Some words"_qs);
    QTextCursor cursor(box.document());
    cursor.movePosition(QTextCursor::NextCharacter);
    QCOMPARE(QFontInfo(cursor.charFormat().font()).family(), face);
}

void tst_RichTextBox::hugeLayoutsComeToAnEnd_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("lines");
    // In large print, 100 000 lines reach past the 8.4 million pixels where the layout
    // of one endless page used to loop for ever.
    QTest::newRow("lines deeper than the layout reaches") << QByteArray("ab\n").repeated(100000)
                                                          << 100001;
    // Looking for a word break again for every line of it took minutes.
    QTest::newRow("a million letters without a break") << QByteArray(1000000, 'x') << -1;
}

void tst_RichTextBox::hugeLayoutsComeToAnEnd()
{
    QFETCH(QByteArray, text);
    QFETCH(int, lines);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("huge.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();

    QWidget window;
    auto* box = new RichTextBox(&window);
    QFont large = box->font();
    large.setPixelSize(100);
    box->setFont(large);
    box->setGeometry(0, 0, 800, 600);
    box->setRightMargin(11000);
    window.show();
    const quillstow::testing::Watchdog watchdog("laying out a huge document", std::chrono::seconds(90));
    QVERIFY(box->LoadFile(path).ok());
    QTextDocument& document = *box->document();
    auto* layout = qobject_cast<quillstow::platform::DocumentLayout*>(document.documentLayout());
    QVERIFY(layout);
    QVERIFY(QTest::qWaitFor([layout] { return layout->isFinished(); }, 90000));
    if (lines > 0) {
        QCOMPARE(document.blockCount(), lines);
        // Every line stands below the one before it: nothing piled up at the layout's end.
        const qreal last = box->document()->documentLayout()->blockBoundingRect(document.lastBlock()).top();
        const qreal before = box->document()->documentLayout()->blockBoundingRect(document.lastBlock().previous()).top();
        QVERIFY2(last > 8.4e6 && last > before, qPrintable(QString::number(last)));
    } else {
        // Broken into lines at the wrap edge, not one line a million letters wide.
        layout->finishLayout();
        const qreal tall = layout->blockBoundingRect(document.firstBlock()).height();
        QVERIFY2(tall > 100 * QFontMetricsF(large).lineSpacing(), qPrintable(QString::number(tall)));
    }
}

// The menu a right click opens: the editing commands in their usual order, each usable
// only when it can do something, and each doing what its key does.
void tst_RichTextBox::contextMenuHoldsTheEditingCommands()
{
    QWidget window;
    auto* box = new RichTextBox(&window);
    window.show();
    QTest::keyClicks(box, QStringLiteral("some words"));
    QTextCursor cursor = box->textCursor();
    cursor.setPosition(5);
    cursor.setPosition(10, QTextCursor::KeepAnchor);
    box->setTextCursor(cursor);
    const auto openMenu = [box]() -> QMenu* {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), box->viewport()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(box->viewport(), &event);
        return box->findChild<QMenu*>();
    };
    QMenu* menu = openMenu();
    QVERIFY(menu);
    QStringList items;
    for (const QAction* action : menu->actions())
        items.append(action->isSeparator() ? u"-"_qs
                                           : action->text() + (action->isEnabled() ? u""_qs : u" (off)"_qs));
    QCOMPARE(items, (QStringList{u"&Undo"_qs, u"&Redo (off)"_qs, u"-"_qs, u"Cu&t"_qs, u"&Copy"_qs,
                                 u"&Paste (off)"_qs, u"Delete"_qs, u"-"_qs, u"Select All"_qs}));
    menu->findChild<QAction*>(QStringLiteral("contextCut"))->trigger();
    menu->close();
    QCOMPARE(box->toPlainText(), QStringLiteral("some "));
    QTRY_VERIFY(!box->findChild<QMenu*>());

    menu = openMenu();
    QVERIFY(menu->findChild<QAction*>(QStringLiteral("contextPaste"))->isEnabled());
    menu->findChild<QAction*>(QStringLiteral("contextUndo"))->trigger();
    menu->close();
    QCOMPARE(box->toPlainText(), QStringLiteral("some words"));
}

QTEST_MAIN(tst_RichTextBox)
#include "tst_richtextbox.moc"
