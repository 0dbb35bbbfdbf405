// The notes of a document are listed under its text, as a person scrolling to the end sees
// them; the list follows the notes through edits and never reaches the saved file.

#include "platform/RichTextBox.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QUrl>

using quillstow::platform::RichTextBox;

namespace {

// Two notes: a footnote in the first paragraph, an endnote in the second.
const QByteArray kTwoNotes =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Liberation Sans;}}\n"
    "First paragraph with a note{\\super\\chftn}{\\*\\footnote\\pard\\plain{\\super\\chftn} The first note.}.\\par\n"
    "Second{\\super\\chftn}{\\*\\footnote\\ftnalt\\pard\\plain{\\super\\chftn} An endnote\\par in two parts.} ends.\\par\n"
    "Third.\\par}";

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QLabel* listOf(RichTextBox& box)
{
    return box.viewport()->findChild<QLabel*>(QStringLiteral("noteList"));
}

// What the list shows, or nothing when it is not on screen.
QString shownList(RichTextBox& box)
{
    QLabel* list = listOf(box);
    return list && list->isVisible() ? list->text() : QString();
}

// Scrolls to the end, as a person does to read the notes, and tells whether the list is
// then drawn in full inside the box, below the last line of text, with ink in it.
bool listReadableAtTheEnd(RichTextBox& box)
{
    QScrollBar* bar = box.verticalScrollBar();
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    QLabel* list = listOf(box);
    if (!list || !list->isVisible())
        return false;
    QTextCursor end(box.document());
    end.movePosition(QTextCursor::End);
    const QRect lastLine = box.cursorRect(end);
    const QRect shown = list->geometry();
    if (!box.viewport()->rect().contains(shown) || shown.top() < lastLine.bottom())
        return false;
    const QImage pixels = box.viewport()->grab(shown).toImage();
    const QRgb background = pixels.pixel(pixels.width() - 1, pixels.height() - 1);
    int ink = 0;
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x)
            ink += pixels.pixel(x, y) != background;
    }
    return ink > 50;
}

void pressKey(RichTextBox& box, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(&box, key, modifiers);
}

// Puts the insertion point at the start of paragraph `number` by the keyboard.
void goToParagraph(RichTextBox& box, int number)
{
    pressKey(box, Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < number; ++i)
        pressKey(box, Qt::Key_Down);
    pressKey(box, Qt::Key_Home);
}

} // namespace

class tst_NoteList final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void notesListedUnderTheText_data();
    void notesListedUnderTheText();
    void listFollowsEdits();
    void textTypedAfterANoteIsTheUsersOwn();
    void savedFileHoldsEachNoteOnce();

private:
    bool load(const QByteArray& rtf);

    QTemporaryDir m_folder;
    std::unique_ptr<RichTextBox> m_box;
};

void tst_NoteList::init()
{
    m_box = std::make_unique<RichTextBox>();
    m_box->resize(520, 90); // shorter than text and notes together
    m_box->setRightMargin(m_box->Width() - 300); // lines wrap near the edge, as in a document window
    m_box->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_box.get()));
}

void tst_NoteList::cleanup()
{
    m_box.reset();
}

bool tst_NoteList::load(const QByteArray& rtf)
{
    const QString path = m_folder.filePath(QStringLiteral("notes.rtf"));
    if (!writeFile(path, rtf) || !m_box->LoadFile(path).ok())
        return false;
    QApplication::processEvents();
    return true;
}

void tst_NoteList::notesListedUnderTheText_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("list");

    QTest::newRow("footnote and endnote") << kTwoNotes << u"1  The first note.\ni  An endnote in two parts."_qs;
    QTest::newRow("number styles the file gives")
        << QByteArray("{\\rtf1\\ansi\\aftnnruc\\ftnnalc One{\\super\\chftn}{\\*\\footnote{\\super\\chftn} Foot.}"
                      " two{\\super\\chftn}{\\*\\footnote\\ftnalt{\\super\\chftn} End.}"
                      " three{\\super\\chftn}{\\*\\footnote{\\super\\chftn} Foot two.}"
                      " four{\\super\\chftn}{\\*\\footnote \\ftnalt{\\super\\chftn} End two.}\\par}")
        << u"a  Foot.\nI  End.\nb  Foot two.\nII  End two."_qs;
    QTest::newRow("own mark") << QByteArray("{\\rtf1\\ansi Starred*{\\footnote\\pard * Own mark.} text.\\par}")
                              << u"* Own mark."_qs;
    QTest::newRow("in a table")
        << QByteArray("{\\rtf1\\ansi\\trowd\\cellx2000\\cellx4000 a{\\super\\chftn}{\\*\\footnote{\\super\\chftn} In a cell.}"
                      "\\cell b\\cell\\row After.\\par}")
        << u"1  In a cell."_qs;
    QTest::newRow("after a long text")
        << QByteArray("{\\rtf1\\ansi " + QByteArray("A line of text that goes on.\\par ").repeated(20000)
                      + "End{\\super\\chftn}{\\*\\footnote{\\super\\chftn} Far down.}\\par}")
        << u"1  Far down."_qs;
    QTest::newRow("no notes") << QByteArray("{\\rtf1\\ansi Nothing{\\*\\bkmkstart here}{\\*\\bkmkend here} to list.\\par}")
                              << QString();
}

void tst_NoteList::notesListedUnderTheText()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, list);
    QVERIFY(load(rtf));
    // A long text is laid out a step at a time; the list comes once the steps reach its end.
    QTRY_COMPARE_WITH_TIMEOUT(shownList(*m_box), list, 20000);
    QCOMPARE(listReadableAtTheEnd(*m_box), !list.isEmpty());
    // The list is not text of the document: a load leaves the document unchanged.
    for (const QString& line : list.split(u'\n', Qt::SkipEmptyParts))
        QVERIFY(!m_box->toPlainText().contains(line.mid(line.indexOf(u' ') + 1).trimmed()));
    QVERIFY(!m_box->document()->isModified());
    QVERIFY(!m_box->document()->isUndoAvailable());
}

void tst_NoteList::listFollowsEdits()
{
    QVERIFY(load(kTwoNotes));
    const QString both = shownList(*m_box);
    QCOMPARE(both.count(u'\n'), 1);

    // Typing, in the text and after the last line, leaves the notes as they are.
    pressKey(*m_box, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(m_box.get(), QStringLiteral(" More"));
    QCOMPARE(shownList(*m_box), both);
    QVERIFY(listReadableAtTheEnd(*m_box));

    // A click on the list does not put the insertion point there.
    const int before = m_box->textCursor().position();
    QTest::mouseClick(listOf(*m_box), Qt::LeftButton, {}, QPoint(20, listOf(*m_box)->height() - 5));
    QCOMPARE(m_box->textCursor().position(), before);

    // Deleting the paragraph that holds the endnote takes its entry away; undo brings it back.
    goToParagraph(*m_box, 1);
    pressKey(*m_box, Qt::Key_End, Qt::ShiftModifier);
    pressKey(*m_box, Qt::Key_Delete);
    QCOMPARE(shownList(*m_box), u"1  The first note."_qs);
    pressKey(*m_box, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(shownList(*m_box), both);

    // A copy of the first paragraph pasted at the end brings its note along.
    goToParagraph(*m_box, 0);
    pressKey(*m_box, Qt::Key_End, Qt::ShiftModifier);
    pressKey(*m_box, Qt::Key_C, Qt::ControlModifier);
    pressKey(*m_box, Qt::Key_End, Qt::ControlModifier);
    pressKey(*m_box, Qt::Key_Return);
    pressKey(*m_box, Qt::Key_V, Qt::ControlModifier);
    const QStringList three = shownList(*m_box).split(u'\n');
    QCOMPARE(three.size(), 3);
    QVERIFY2(three.last().endsWith(u"The first note."_qs), qPrintable(three.last()));

    // With all the text gone, nothing is listed.
    pressKey(*m_box, Qt::Key_A, Qt::ControlModifier);
    pressKey(*m_box, Qt::Key_Delete);
    QCOMPARE(shownList(*m_box), QString());
    QCOMPARE(m_box->verticalScrollBar()->maximum(), 0);
}

void tst_NoteList::textTypedAfterANoteIsTheUsersOwn()
{
    // Typed right after the note's anchor, the text is neither part of the note nor shows
    // the note's text when the mouse rests on it.
    QVERIFY(load(kTwoNotes));
    const QString list = shownList(*m_box);
    QTextCursor cursor = m_box->document()->find(u"."_qs);
    cursor.setPosition(cursor.selectionStart());
    m_box->setTextCursor(cursor);
    QTest::keyClicks(m_box.get(), QStringLiteral("typed"));
    const QTextCursor typed = m_box->document()->find(u"typed"_qs);
    QVERIFY(!typed.isNull());
    QCOMPARE(typed.charFormat().toolTip(), QString());
    QCOMPARE(shownList(*m_box), list);
}

// LibreOffice's flat ODF of a file: how many notes, and the body text without them.
struct OfficeReading {
    int notes = 0;
    QString body;
    QString notesText;
    QStringList citations; // the mark each note shows in the text
};

OfficeReading readWithLibreOffice(const QString& rtfPath, const QString& scratch)
{
    const QString profile = u"-env:UserInstallation="_qs + QUrl::fromLocalFile(scratch + u"/profile"_qs).toString();
    QProcess office;
    office.start(QStandardPaths::findExecutable(u"soffice"_qs),
                 {profile, u"--headless"_qs, u"--convert-to"_qs, u"fodt"_qs, u"--outdir"_qs, scratch, rtfPath});
    office.waitForFinished(120000);
    QFile odf(scratch + u'/' + QFileInfo(rtfPath).completeBaseName() + u".fodt"_qs);
    if (!odf.open(QIODevice::ReadOnly))
        return {};
    QString xml = QString::fromUtf8(odf.readAll());
    const qsizetype start = xml.indexOf(u"<office:text"_qs);
    xml = xml.mid(start, xml.indexOf(u"</office:text>"_qs) - start);
    static const QRegularExpression note(u"<text:note .*?</text:note>"_qs, QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression tag(u"<[^>]*>"_qs);
    OfficeReading reading;
    for (auto it = note.globalMatch(xml); it.hasNext();) {
        ++reading.notes;
        reading.notesText += QString(it.next().captured()).replace(tag, u" "_qs).simplified() + u'\n';
    }
    reading.body = QString(xml).replace(note, QString()).replace(tag, u" "_qs).simplified();
    static const QRegularExpression citation(u"<text:note-citation[^>]*>([^<]*)<"_qs);
    for (auto it = citation.globalMatch(xml); it.hasNext();)
        reading.citations.append(it.next().captured(1));
    return reading;
}

void tst_NoteList::savedFileHoldsEachNoteOnce()
{
    if (QStandardPaths::findExecutable(u"soffice"_qs).isEmpty()) {
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("soffice is not installed; it is needed in CI");
        QSKIP("soffice is not installed");
    }
    const QString original = m_folder.filePath(QStringLiteral("original.rtf"));
    QVERIFY(writeFile(original, kTwoNotes));
    QVERIFY(m_box->LoadFile(original).ok());
    QVERIFY(listReadableAtTheEnd(*m_box));
    const QString saved = m_folder.filePath(QStringLiteral("saved.rtf"));
    QVERIFY(m_box->SaveFile(saved).ok());

    const OfficeReading before = readWithLibreOffice(original, m_folder.filePath(QStringLiteral("before")));
    const OfficeReading after = readWithLibreOffice(saved, m_folder.filePath(QStringLiteral("after")));
    QCOMPARE(before.notes, 2);
    QCOMPARE(after.notes, before.notes);
    QCOMPARE(after.notesText, before.notesText);
    QCOMPARE(after.body, before.body);
    QVERIFY(!after.body.contains(u"The first note."_qs));
    // The marks shown here are those LibreOffice shows: footnotes and endnotes count apart.
    QStringList shown;
    for (const QString& line : shownList(*m_box).split(u'\n'))
        shown.append(line.section(u' ', 0, 0));
    QCOMPARE(shown, before.citations);
}

QTEST_MAIN(tst_NoteList)
#include "tst_notelist.moc"
