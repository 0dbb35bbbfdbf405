/*
 * Checks how document windows are numbered, laid out and closed inside a QMdiArea, working through
 * DocumentCommands as the menu and toolbar do. Each test gets a new DocumentArea, which holds the
 * area, the commands, a recorder that answers message boxes and a script that answers file
 * dialogs. Answers have to be set before the step that asks for them. The tests then read the
 * window captions, the editor's geometry or the recorded questions.
 */
#include "documents/DocumentCommands.h"
#include "documents/frmDocument.h"
#include "platform/RichTextBox.h"
#include "support/DocumentArea.h"
#include "units/Twips.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using quillstow::documents::DocumentCommands;
using quillstow::documents::frmDocument;
using quillstow::platform::SaveChoice;
using quillstow::testing::DialogScript;
using quillstow::testing::MessageRecorder;

class tst_DocumentWindows final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void numbersFromOneCounter();
    void counterLimit();
    void openWithNoChildUsesANumber();
    void layoutKeepsBorderAndMargin();
    void tinyClientKeepsLastLayout();
    void closingChangedWindowAsks_data();
    void closingChangedWindowAsks();
    void closingMainWindowAsksEachChangedDocument();

private:
    QStringList captions() const;

    // Qt Test runs all the functions on one object, so the area is an optional that can be built
    // anew for each of them.
    std::optional<quillstow::testing::DocumentArea> m_documents;
};

void tst_DocumentWindows::init()
{
    // Runs before each data row as well, so numbering starts from 1 every time.
    m_documents.emplace();
}

void tst_DocumentWindows::cleanup()
{
    m_documents.reset();
}

QStringList tst_DocumentWindows::captions() const
{
    QStringList result;
    // Creation order keeps the result the same whichever window is active or on top.
    for (QMdiSubWindow* child : m_documents->area()->subWindowList(QMdiArea::CreationOrder))
        result.append(child->widget()->windowTitle());
    return result;
}

// The menu, the toolbar and a direct call take their numbers from the same counter.
void tst_DocumentWindows::numbersFromOneCounter()
{
    MessageRecorder& messages = m_documents->messages();
    m_documents->commands()->fileNew(DocumentCommands::Caller::Menu);
    m_documents->commands()->fileNew(DocumentCommands::Caller::Toolbar);
    frmDocument* third = m_documents->commands()->CreateDocumentWindow();
    QCOMPARE(captions(), (QStringList{u"Document 1"_qs, u"Document 2"_qs, u"Document 3"_qs}));
    QCOMPARE(m_documents->commands()->activeDocument(), third);
    QCOMPARE(m_documents->area()->currentSubWindow()->windowTitle(), u"Document 3"_qs);

    // A closed window's number is not given again.
    m_documents->area()->currentSubWindow()->close();
    // Closing leaves the window's deletion as a posted event, and no event loop runs here to
    // deliver it. Sending it by hand removes the window before the captions are read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_documents->commands()->CreateDocumentWindow();
    QCOMPARE(captions(), (QStringList{u"Document 1"_qs, u"Document 2"_qs, u"Document 4"_qs}));
    QVERIFY(messages.messages.isEmpty());
}

void tst_DocumentWindows::counterLimit()
{
    MessageRecorder& messages = m_documents->messages();
    // One below the limit, so the next window takes the last number, 2147483647, the largest a
    // signed 32-bit int holds.
    m_documents->commands()->setDocumentCounter(DocumentCommands::kCounterLimit - 1);
    QVERIFY(m_documents->commands()->CreateDocumentWindow());
    QCOMPARE(captions(), QStringList{u"Document 2147483647"_qs});

    // Past the limit no window is made and the result is null, so callers have to check it.
    QVERIFY(!m_documents->commands()->CreateDocumentWindow());
    m_documents->commands()->fileNew(DocumentCommands::Caller::Toolbar);
    QVERIFY(messages.messages.isEmpty()); // silent from the toolbar
    m_documents->commands()->fileNew(DocumentCommands::Caller::Menu);
    QCOMPARE(messages.messages.size(), 1);
    // Three refused attempts have left the counter at its limit; it neither wraps round nor starts
    // again.
    QCOMPARE(m_documents->commands()->documentCounter(), DocumentCommands::kCounterLimit);
    QCOMPARE(m_documents->area()->subWindowList().size(), 1);

    // Open needs a window first and stops before its dialog.
    m_documents->area()->closeAllSubWindows();
    DialogScript& dialogs = m_documents->dialogs();
    m_documents->commands()->fileOpen();
    // Opening would have to create a window for the file, which the limit forbids, so the user
    // isn't asked for a name in vain.
    QVERIFY(dialogs.requests.isEmpty());
}

void tst_DocumentWindows::openWithNoChildUsesANumber()
{
    DialogScript& dialogs = m_documents->dialogs(); // cancelled
    m_documents->commands()->fileOpen();
    QCOMPARE(dialogs.requests.size(), 1);
    // The window is made before the dialog is shown, so it stays, with its number used, even
    // though the dialog is cancelled.
    QCOMPARE(captions(), QStringList{u"Document 1"_qs});
    m_documents->commands()->fileNew(DocumentCommands::Caller::Menu);
    QCOMPARE(captions().last(), u"Document 2"_qs);
}

void tst_DocumentWindows::layoutKeepsBorderAndMargin()
{
    frmDocument* document = m_documents->commands()->CreateDocumentWindow();
    // The odd sizes make the conversion to twips and back round, and the last one is wide but
    // shallow.
    for (const QSize size : {QSize(500, 400), QSize(321, 187), QSize(800, 90)}) {
        document->resize(size);
        const auto& box = document->rtfText();
        const double dpiX = document->logicalDpiX();
        const double dpiY = document->logicalDpiY();
        // Computed in twips, as the layout does: at 96 dpi a pixel is 15 twips, so 500 pixels are
        // 7500 and the box gets 7500 - 200 = 7300, a border of 100 on each side.
        const double width = quillstow::units::pixelsToTwips(size.width(), dpiX);
        const double height = quillstow::units::pixelsToTwips(size.height(), dpiY);
        using quillstow::units::wholePixels;
        QCOMPARE(box.geometry(), QRect(wholePixels(100, dpiX), wholePixels(100, dpiY),
                                       wholePixels(width - 200, dpiX),
                                       wholePixels(height - 200, dpiY)));
        // The right margin follows the box's new width, so it has to be set after the box is
        // resized.
        QCOMPARE(box.RightMargin(), box.Width() - 400);
    }
}

// When the client is too small in either direction, the whole layout is skipped, the margin
// included.
void tst_DocumentWindows::tinyClientKeepsLastLayout()
{
    frmDocument* document = m_documents->commands()->CreateDocumentWindow();
    document->resize(400, 300);
    const QRect kept = document->rtfText().geometry();
    const float margin = document->rtfText().RightMargin();
    // 10 pixels are under 200 twips at any ordinary resolution.
    for (const QSize size : {QSize(10, 300), QSize(400, 10), QSize(5, 5)}) {
        document->resize(size);
        QCOMPARE(document->rtfText().geometry(), kept);
        QCOMPARE(document->rtfText().RightMargin(), margin);
    }
    // A usable size after the small ones must bring the layout back.
    document->resize(600, 500);
    QVERIFY(document->rtfText().geometry().width() > kept.width());
    QCOMPARE(document->rtfText().RightMargin(), document->rtfText().Width() - 400);
}

// An empty name leaves the dialog script without an answer, which counts as cancelled. In that row
// the window has to stay open, or the text would be lost.
void tst_DocumentWindows::closingChangedWindowAsks_data()
{
    QTest::addColumn<SaveChoice>("answer");
    QTest::addColumn<QString>("savedAs"); // what the save dialog answers
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("written");
    QTest::newRow("cancel") << SaveChoice::Cancel << QString() << false << false;
    QTest::newRow("discard") << SaveChoice::Discard << QString() << true << false;
    QTest::newRow("save") << SaveChoice::Save << u"kept.rtf"_qs << true << true;
    QTest::newRow("save, dialog cancelled") << SaveChoice::Save << QString() << false << false;
}

void tst_DocumentWindows::closingChangedWindowAsks()
{
    QFETCH(SaveChoice, answer);
    QFETCH(QString, savedAs);
    QFETCH(bool, closes);
    QFETCH(bool, written);
    QTemporaryDir folder;
    MessageRecorder& messages = m_documents->messages();
    // Set before closing, because the question is asked and answered inside close().
    messages.setAnswer(answer);
    DialogScript& dialogs = m_documents->dialogs();
    if (!savedAs.isEmpty())
        dialogs.answers = QStringList{folder.filePath(savedAs)};

    // Unchanged windows close without a question.
    m_documents->commands()->CreateDocumentWindow();
    // This window took number 1, which is why the question further down names Document 2.
    m_documents->area()->currentSubWindow()->close();
    QVERIFY(messages.questions.isEmpty());

    frmDocument* document = m_documents->commands()->CreateDocumentWindow();
    // Real key presses, so the document becomes modified the way it does for a user.
    QTest::keyClicks(&document->rtfText(), u"typed"_qs);
    QVERIFY(document->isModified());
    // QWidget::close() returns false when the window refuses, which is how a cancelled question
    // shows here.
    const bool closed = m_documents->area()->currentSubWindow()->close();
    QCOMPARE(messages.questions.size(), 1);
    QCOMPARE(messages.questions.first().text, u"Save changes to Document 2?"_qs);
    QCOMPARE(closed, closes);
    // The folder is new for each row, so the file can only come from this save.
    QCOMPARE(QFile::exists(folder.filePath(u"kept.rtf"_qs)), written);
}

void tst_DocumentWindows::closingMainWindowAsksEachChangedDocument()
{
    MessageRecorder& messages = m_documents->messages();
    messages.setAnswer(SaveChoice::Discard);
    frmDocument* first = m_documents->commands()->CreateDocumentWindow();
    m_documents->commands()->CreateDocumentWindow();
    frmDocument* third = m_documents->commands()->CreateDocumentWindow();
    QTest::keyClicks(&first->rtfText(), u"one"_qs);
    QTest::keyClicks(&third->rtfText(), u"three"_qs);

    messages.setAnswer(SaveChoice::Cancel);
    // Cancel at the first question ends the round: Document 3 is changed too but isn't asked
    // about, and no window closes.
    QVERIFY(!m_documents->commands()->confirmCloseDocuments());
    QCOMPARE(messages.questions.size(), 1);
    QCOMPARE(m_documents->area()->subWindowList().size(), 3);

    // Clears the question from the cancelled round, so the counts below belong to the second one.
    messages.questions.clear();
    messages.setAnswer(SaveChoice::Discard);
    QVERIFY(m_documents->commands()->confirmCloseDocuments());
    // Documents 1 and 3 are asked about; Document 2 is unchanged and passed over.
    QCOMPARE(messages.questions.size(), 2);
    QCOMPARE(messages.questions.at(1).text, u"Save changes to Document 3?"_qs);
    // The windows then close without asking again.
    m_documents->area()->closeAllSubWindows();
    // The count is still 2, so an answer given in confirmCloseDocuments() also holds for the close
    // that follows.
    QCOMPARE(messages.questions.size(), 2);
    QVERIFY(m_documents->area()->subWindowList().isEmpty());
}

QTEST_MAIN(tst_DocumentWindows)
#include "tst_documentwindows.moc"
