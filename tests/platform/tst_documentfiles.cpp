/*
 * Opens files of many kinds with readDocument() and checks what documentBytes() would save for
 * them. Most tests write exact bytes into a temporary folder, open the file through open() and
 * compare the text, the saved bytes or the error. The encoding and line ends found on opening are
 * remembered for the document, so a later save can repeat them; noteSaved() updates that after a
 * conversion. The other tests cover what is refused, and that a refusal leaves the file or pipe as
 * it was.
 */
#include "platform/DocumentFiles.h"
#include "rtf/Codec.h"
#include "support/FileSystemFixtures.h"

#include <QFont>
#include <QGuiApplication>
#include <QMimeDatabase>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <stop_token>

using namespace quillstow;
using platform::Unencodable;
using testing::writeBytes;

namespace {

platform::OpenedDocument open(const QString& path)
{
    return platform::readDocument(path, QFont());
}

// Gives the bytes a save would write and leaves the file alone. With Refuse, a character that the
// encoding lacks makes the result empty, so a comparison with the expected bytes fails.
QByteArray saved(const QTextDocument& document, const QString& path)
{
    return platform::documentBytes(document, path, Unencodable::Refuse).bytes;
}

// utf16() hands out the units in the machine's own byte order, so this is little-endian on a
// little-endian machine. The size is given in bytes, two for each unit, because the data is full
// of zeros.
QByteArray utf16le(const QString& text)
{
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

} // namespace

class tst_DocumentFiles final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void textComesBackByteForByte_data();
    void textComesBackByteForByte();
    void editsChangeOnlyWhatWasEdited();
    void pastedPicturesAndKeptGroupsHaveNoText();
    void charactersTheEncodingLacks();
    void whatIsNoDocumentIsRefused_data();
    void whatIsNoDocumentIsRefused();
    void officeFileIsNamedByTheMimeDatabase();
    void pipeAProgramWritesIntoIsLeftAlone();
    void richTextIsReadAsRichText();
    void stoppedReadGivesNoDocument();

private:
    // Shared by all the tests and deleted with this object. Names such as notes.txt are used
    // again, so each test writes its file before opening it.
    QTemporaryDir m_folder;
};

void tst_DocumentFiles::textComesBackByteForByte_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::newRow("UTF-8, LF") << QByteArray("Line one\nLine two\n") << u"Line one\nLine two\n"_qs;
    // Every kind of line end shows as a plain line feed, so the text alone cannot tell them apart.
    // The saved bytes show whether each line kept its own.
    QTest::newRow("mixed LF, CRLF and CR") << QByteArray("one\ntwo\r\nthree\rfour\r\nfive")
                                           << u"one\ntwo\nthree\nfour\nfive"_qs;
    QTest::newRow("CR only") << QByteArray("a\rb\r\r") << u"a\nb\n\n"_qs;
    QTest::newRow("UTF-8 with a byte order mark") << QByteArray("\xEF\xBB\xBF\xE2\x82\xAC 5\r\n")
                                                  << u"€ 5\n"_qs;
    QTest::newRow("UTF-16 LE with a byte order mark")
        << utf16le(u"\uFEFFLine one €\r\nLine two\r\n"_qs) << u"Line one €\nLine two\n"_qs;
    // The length is given because the bytes hold zeros, at which QByteArray would otherwise stop.
    QTest::newRow("UTF-16 BE with a byte order mark")
        << QByteArray("\xFE\xFF\x00h\x00i\x20\xAC\x00\n", 10) << u"hi€\n"_qs;
    // This mark begins with FF FE, which is also the whole UTF-16 LE mark, so the longer one has
    // to be tried first.
    QTest::newRow("UTF-32 LE with a byte order mark")
        << QByteArray("\xFF\xFE\x00\x00h\x00\x00\x00\x0D\x00\x00\x00\x0A\x00\x00\x00", 16) << u"h\n"_qs;
    // E9 followed by a blank is not valid UTF-8, so the bytes are read as Windows-1252, where E9
    // is é and 80 is €.
    QTest::newRow("Windows-1252") << QByteArray("caf\xE9 \x80 5\r\n") << u"café € 5\n"_qs;
    // These bytes become the control characters of the same number, so that they can be written
    // back unchanged.
    QTest::newRow("bytes Windows-1252 leaves undefined") << QByteArray("\x81\x8D\x8F\x90\x9D")
                                                         << u"\u0081\u008D\u008F\u0090\u009D"_qs;
    QTest::newRow("UTF-32 BE with a byte order mark")
        << QByteArray("\0\0\xFE\xFF\0\0\0h\0\0\0\n", 12) << u"h\n"_qs;
    QTest::newRow("a form feed between pages") << QByteArray("Page one\n\fPage two\n")
                                               << u"Page one\n\fPage two\n"_qs;
    QTest::newRow("a log's colour escapes") << QByteArray("\x1B[31mred\x1B[0m\r\n")
                                            << u"\x1B[31mred\x1B[0m\n"_qs;
    // Characters a document would take as paragraph ends or breaks, among other line ends.
    QTest::newRow("line and paragraph separators") << u"a\u2028b\r\nc\u2029d\ne\r\n"_qs.toUtf8()
                                                   << u"a\nb\nc\nd\ne\n"_qs;
    // Qt uses this character to stand for pictures and other objects. One that was in the file is
    // text and has to survive, unlike those in pastedPicturesAndKeptGroupsHaveNoText().
    QTest::newRow("an object replacement character") << u"a\uFFFCb\n"_qs.toUtf8() << u"a\uFFFCb\n"_qs;
    QTest::newRow("no line end at all") << QByteArray("one line") << u"one line"_qs;
    QTest::newRow("empty") << QByteArray() << QString();
}

// Open, then Save with no edit: the same bytes, whatever the encoding and line ends.
void tst_DocumentFiles::textComesBackByteForByte()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    const QString path = m_folder.filePath(u"notes.txt"_qs);
    QVERIFY(writeBytes(path, bytes));
    const platform::OpenedDocument opened = open(path);
    QVERIFY2(opened.document, qPrintable(opened.error));
    QCOMPARE(opened.document->toPlainText(), shown);
    QVERIFY(!opened.document->isModified());
    // Filling the document must not count as an edit, or the first Undo would empty it.
    QVERIFY(!opened.document->isUndoAvailable());
    QCOMPARE(saved(*opened.document, path), bytes);
}

void tst_DocumentFiles::editsChangeOnlyWhatWasEdited()
{
    const QString path = m_folder.filePath(u"mixed.txt"_qs);
    QVERIFY(writeBytes(path, utf16le(u"\uFEFFone\r\ntwo\nthree\r\nfour\r\n"_qs)));
    const platform::OpenedDocument opened = open(path);
    QVERIFY(opened.document);
    // Blocks count from 0, so this is "two", the one line here that ends in a bare LF. That makes
    // it plain which line end the split hands on.
    QTextCursor cursor(opened.document->findBlockByNumber(1));
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.insertText(u" and a half"_qs);
    cursor.insertBlock(); // a new line after "two": ends as the line it was split from
    cursor.insertText(u"2½"_qs);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(u"five"_qs); // after the last line end: the file's own end follows
    cursor.insertBlock();
    // Both halves of the split line end in LF, "five" gets CRLF, and the untouched lines keep what
    // they had.
    QCOMPARE(saved(*opened.document, path),
             utf16le(u"\uFEFFone\r\ntwo and a half\n2½\nthree\r\nfour\r\nfive\r\n"_qs));
}

// Rich text pasted into a text file leaves its words there, not the characters that
// stand for its pictures and for the groups it keeps out of sight (here a bookmark).
void tst_DocumentFiles::pastedPicturesAndKeptGroupsHaveNoText()
{
    const QString path = m_folder.filePath(u"pasted.txt"_qs);
    QVERIFY(writeBytes(path, "one\n"));
    const platform::OpenedDocument opened = open(path);
    QVERIFY(opened.document);
    QTextDocument rich;
    // The two bookmark groups stand in the middle of a word, so anything they left in the saved
    // text would break up "pasted".
    rtf::read("{\\rtf1\\ansi pa{\\*\\bkmkstart here}{\\*\\bkmkend here}sted\\par}", rich);
    QTextCursor cursor(opened.document.get());
    cursor.movePosition(QTextCursor::End);
    cursor.insertFragment(QTextDocumentFragment(&rich));
    QTextImageFormat picture;
    picture.setName(u"data:image/png;base64,"_qs);
    cursor.insertImage(picture);
    // Makes sure that the document does hold such characters; without them the check below would
    // prove nothing.
    QVERIFY(opened.document->toRawText().contains(QChar::ObjectReplacementCharacter));
    QCOMPARE(saved(*opened.document, path), QByteArray("one\npasted"));
}

void tst_DocumentFiles::charactersTheEncodingLacks()
{
    const QString path = m_folder.filePath(u"latin.txt"_qs);
    QVERIFY(writeBytes(path, "caf\xE9\r\n"));
    platform::OpenedDocument opened = open(path);
    QVERIFY(opened.document);
    // A new cursor stands at the start. Windows-1252 has € but neither Ω nor the emoji.
    QTextCursor(opened.document.get()).insertText(u"Ω € Ω 🙂 "_qs);
    const platform::DocumentBytes refused = platform::documentBytes(*opened.document, path, Unencodable::Refuse);
    QVERIFY(refused.bytes.isEmpty());
    // Each missing character is listed once, in the order of appearance, although Ω occurs twice.
    QCOMPARE(refused.unencodable, u"Ω🙂"_qs);
    QCOMPARE(refused.encodingName, u"Windows-1252"_qs);

    const platform::DocumentBytes converted =
        platform::documentBytes(*opened.document, path, Unencodable::SaveAsUtf8);
    // The converted bytes begin with a byte order mark that the file did not have, and keep its
    // CRLF.
    QCOMPARE(converted.bytes, "\xEF\xBB\xBF" + u"Ω € Ω 🙂 café\r\n"_qs.toUtf8());
    // Tells the document what was saved. After this the same call with Refuse succeeds, although
    // the file on disk still holds the old bytes.
    platform::noteSaved(*opened.document, converted);
    QTextCursor(opened.document.get()).insertText(u"ä"_qs);
    QCOMPARE(platform::documentBytes(*opened.document, path, Unencodable::Refuse).bytes,
             "\xEF\xBB\xBF" + u"äΩ € Ω 🙂 café\r\n"_qs.toUtf8()); // UTF-8 from then on

    // Under a Rich Text Format name it becomes rich text, which holds every character.
    const QString rtfPath = m_folder.filePath(u"latin.rtf"_qs);
    const platform::DocumentBytes rich = platform::documentBytes(*opened.document, rtfPath, Unencodable::Refuse);
    QVERIFY(rich.bytes.startsWith("{\\rtf1"));
    QVERIFY(rich.unencodable.isEmpty());
}

void tst_DocumentFiles::whatIsNoDocumentIsRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    // The length is needed for the zeros inside: 8 bytes of signature, 8 of chunk length and type,
    // and 13 of header data make 29.
    const QByteArray png("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0", 29);
    QTest::newRow("a picture") << u"x.png"_qs << png << u"x.png is a PNG image, not a document."_qs;
    QTest::newRow("a picture named as text") << u"x.txt"_qs << png << u"x.txt is a PNG image, not a document."_qs;
    // This row holds a zero byte and the next one does not: the other control characters are
    // enough for a refusal.
    QTest::newRow("binary data named as text") << u"data.txt"_qs << QByteArray("ab\0\x01\x02\x03", 6)
                                               << u"data.txt holds binary data, not text."_qs;
    QTest::newRow("control characters no text holds") << u"data.txt"_qs << QByteArray("ab\x01\x02\x03")
                                                      << u"data.txt holds binary data, not text."_qs;
    // After the mark come three bytes, one whole unit and half of another.
    QTest::newRow("UTF-16 that breaks off") << u"half.txt"_qs << QByteArray("\xFF\xFEh\0i", 5)
                                            << u"half.txt begins as UTF-16 LE text, but what follows is not UTF-16 LE."_qs;
}

void tst_DocumentFiles::whatIsNoDocumentIsRefused()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const QString path = m_folder.filePath(name);
    QVERIFY(writeBytes(path, bytes));
    const platform::OpenedDocument opened = open(path);
    QVERIFY(!opened.document);
    QCOMPARE(opened.error, reason);
}

// An office file's content is a zip archive; its name tells which kind, and the message
// uses the shared MIME database's own words for it.
void tst_DocumentFiles::officeFileIsNamedByTheMimeDatabase()
{
    const QString path = m_folder.filePath(u"report.docx"_qs);
    const QString script = u"import sys, zipfile\n"
                           "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                           "    z.writestr('[Content_Types].xml', '<Types/>')\n"
                           "    z.writestr('word/document.xml', '<w:document/>')\n"_qs;
    // Needs python3 on the machine; a missing interpreter or a failing script gives a result other
    // than 0.
    QCOMPARE(QProcess::execute(u"python3"_qs, {u"-c"_qs, script, path}), 0);
    const QByteArray before = testing::readBytes(path);
    // The wording is looked up rather than written out, because it depends on the installed
    // database and the language.
    const QString kind = QMimeDatabase()
        .mimeTypeForName(u"application/vnd.openxmlformats-officedocument.wordprocessingml.document"_qs)
        .comment();
    QVERIFY(!kind.isEmpty());
    const platform::OpenedDocument opened = open(path);
    QVERIFY(!opened.document);
    QCOMPARE(opened.error, u"report.docx is a %1, not a Rich Text Format or text document."_qs.arg(kind));
    QCOMPARE(testing::readBytes(path), before);
}

// Refusing a named pipe must not open it: that would let go a program waiting to write
// into it, whose words would then be lost.
void tst_DocumentFiles::pipeAProgramWritesIntoIsLeftAlone()
{
    const QString path = m_folder.filePath(u"pipe"_qs);
    QVERIFY(testing::makePipe(path));
    QProcess writer;
    // With sh -c the first extra argument becomes $0, so the path reaches the shell without
    // quoting. The shell then blocks while opening the pipe, until someone opens it for reading.
    writer.start(u"/bin/sh"_qs, {u"-c"_qs, u"echo words > \"$0\""_qs, path});
    QVERIFY(writer.waitForStarted());
    // Where the kernel holds a program that opens a pipe nobody reads yet.
    const auto waitsToWrite = [&writer] {
        // Linux names here the kernel function in which a process sleeps.
        QFile wchan(u"/proc/%1/wchan"_qs.arg(writer.processId()));
        return wchan.open(QIODevice::ReadOnly) && wchan.readAll() == "wait_for_partner";
    };
    QTRY_VERIFY(waitsToWrite());

    const platform::OpenedDocument opened = open(path);
    QCOMPARE(opened.error, u"It is a named pipe, not a file."_qs);
    // Kept for later instead of checked at once: the reader below has to release the writer first,
    // or a failure would leave it blocked.
    const bool stillWaits = waitsToWrite(); // a waker leaves it at once
    QFile reader(path);
    QVERIFY(reader.open(QIODevice::ReadOnly));
    // The few bytes fit into the pipe's buffer, so the writer can finish before they are read.
    QVERIFY(writer.waitForFinished());
    QVERIFY(stillWaits);
    QCOMPARE(reader.readAll(), QByteArray("words\n"));
}

void tst_DocumentFiles::richTextIsReadAsRichText()
{
    const QString path = m_folder.filePath(u"letter.txt"_qs); // the content decides, not the name
    QVERIFY(writeBytes(path, "{\\rtf1\\ansi {\\b bold} words\\par}"));
    const platform::OpenedDocument opened = open(path);
    QVERIFY(opened.document);
    QCOMPARE(opened.document->toPlainText(), u"bold words"_qs);
    // It stays rich text on saving as well, despite the .txt name.
    QVERIFY(saved(*opened.document, path).startsWith("{\\rtf1"));
}

void tst_DocumentFiles::stoppedReadGivesNoDocument()
{
    const QString path = m_folder.filePath(u"notes.txt"_qs);
    QVERIFY(writeBytes(path, "some words\n"));
    std::stop_source stop;
    // The stop is asked for before the read begins, so the outcome does not hang on timing.
    stop.request_stop();
    const platform::OpenedDocument opened = platform::readDocument(path, QFont(), stop.get_token());
    QVERIFY(!opened.document);
    // No document and no error together mean a stopped read; a refused file comes with a reason.
    QVERIFY(opened.error.isEmpty());
}

// Fonts and text documents need a GUI application object, so the main function without one will
// not do here.
QTEST_MAIN(tst_DocumentFiles)
#include "tst_documentfiles.moc"
