// Files other programs wrote (see fixtures/reader/PEERS.md) read with their text, formats
// and structure, including those programs' own habits.
#include "rtf/Codec.h"
#include "rtf/ListNumbering.h"
#include "support/BlockWith.h"

#include <QFile>
#include <QImage>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

using namespace quillstow;

namespace {

// An unopened fixture leaves the document empty instead of failing here, so a missing file shows
// up later as a failed text or block check in the calling test.
std::unique_ptr<QTextDocument> loadFixture(const char* name)
{
    QFile file(QFINDTESTDATA("fixtures/reader") + u'/' + QLatin1String(name));
    auto document = std::make_unique<QTextDocument>();
    if (file.open(QIODevice::ReadOnly))
        rtf::read(file.readAll(), *document);
    return document;
}

// Gives the format of the first character of the first match of `probe`. A probe that isn't found
// yields a default format, so checks for bold, a link or the like then fail.
QTextCharFormat formatAt(const QTextDocument& document, const QString& probe)
{
    // QTextCursor takes a non-const document; the cast is for reading the format, and nothing is
    // edited through this cursor.
    QTextCursor cursor(const_cast<QTextDocument*>(&document));
    const QTextCursor found = document.find(probe);
    if (found.isNull())
        return {};
    // A cursor reports the format of the character before it, so it has to stand one past the
    // start of the match. At the start itself it would normally report the preceding character's
    // format.
    cursor.setPosition(found.selectionStart() + 1);
    return cursor.charFormat();
}

} // namespace

// Each private slot runs as its own test and loads its own fixture, so no document state passes
// from one to another.
class tst_ReaderPeers final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void libreOfficeFeatures();
    void libreOfficeOutlineHeadings();
    void libreOfficePicture();
    void pandocFeatures();
};

void tst_ReaderPeers::libreOfficeFeatures()
{
    const auto document = loadFixture("libreoffice-features.rtf");
    QCOMPARE(document->metaInformation(QTextDocument::DocumentTitle), u"My Title"_qs);
    const QTextBlock text = blockWith(
        *document, u"Plain bold italic under strike x2 H2O link \u201Cquoted\u201D \U0001F600 "
                   u"\u041F\u0440\u0438\u0432\u0435\u0442 \u65E5\u672C"_qs);
    QVERIFY(text.isValid());
    QCOMPARE(formatAt(*document, u"bold"_qs).fontWeight(), int(QFont::Bold));
    QVERIFY(formatAt(*document, u"italic"_qs).fontItalic());
    QVERIFY(formatAt(*document, u"under"_qs).fontUnderline());
    QVERIFY(formatAt(*document, u"strike"_qs).fontStrikeOut());
    // \up8 and \dn2: raised and lowered by so many half-points, at the text's own size.
    QVERIFY(formatAt(*document, u"2 H"_qs).baselineOffset() > 0);
    QVERIFY(formatAt(*document, u"2O"_qs).baselineOffset() < 0);
    QCOMPARE(formatAt(*document, u"link"_qs).anchorHref(), u"https://example.org/"_qs);
    QCOMPARE(formatAt(*document, u"Heading one"_qs).fontPointSize(), 24.0);
    QCOMPARE(blockWith(*document, u"Centered"_qs).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
             Qt::AlignHCenter);

    const QTextList* bullets = blockWith(*document, u"bullet one"_qs).textList();
    QVERIFY(bullets);
    QCOMPARE(rtf::listNumberStyle(bullets->format()), QTextListFormat::ListDisc);
    QCOMPARE(blockWith(*document, u"bullet two"_qs).textList(), bullets);
    const QTextList* nested = blockWith(*document, u"nested"_qs).textList();
    QVERIFY(nested && nested != bullets);
    QCOMPARE(nested->format().indent(), 2);
    const QTextList* numbers = blockWith(*document, u"first"_qs).textList();
    QVERIFY(numbers);
    QCOMPARE(rtf::listNumberStyle(numbers->format()), QTextListFormat::ListDecimal);
    QCOMPARE(blockWith(*document, u"second"_qs).textList(), numbers);

    QTextTable* table = QTextCursor(blockWith(*document, u"a1"_qs)).currentTable();
    QVERIFY(table);
    QCOMPARE(table->rows(), 2);
    QCOMPARE(table->columns(), 2);
    QCOMPARE(table->cellAt(QTextCursor(blockWith(*document, u"b2"_qs))).row(), 1);
    QVERIFY(!QTextCursor(blockWith(*document, u"after table"_qs)).currentTable());
    // Nothing from the style sheet, list table or list-number fallbacks shows as text.
    QVERIFY(!rtf::shownText(*document).contains(u"Heading 1"_qs));
    QVERIFY(!rtf::shownText(*document).contains(u'\u2022'));
}

void tst_ReaderPeers::libreOfficeOutlineHeadings()
{
    // Headings come as paragraphs of an outline list whose levels show no number.
    const auto document = loadFixture("libreoffice-outline.rtf");
    const QTextBlock heading = blockWith(*document, u"Head"_qs);
    QVERIFY(heading.isValid());
    // The heading must stay a plain paragraph although the source puts it in a list, while the
    // real item "one" below keeps its list.
    QVERIFY(!heading.textList());
    QVERIFY(blockWith(*document, u"one"_qs).textList());
}

void tst_ReaderPeers::libreOfficePicture()
{
    // The picture comes twice, as PNG and as a metafile fallback: it shows once, as PNG.
    const auto document = loadFixture("libreoffice-picture.rtf");
    QCOMPARE(rtf::shownText(*document), u"pic \uFFFC end"_qs);
    QTextCursor cursor(document.get());
    cursor.setPosition(5);
    const QTextImageFormat image = cursor.charFormat().toImageFormat();
    QVERIFY(image.isValid());
    QCOMPARE(QSizeF(image.width(), image.height()), QSizeF(40, 20));
    // The image format holds a name, not pixels; the pixels are a document resource stored under
    // that name. A missing resource gives a null QImage, which fails the size check.
    const QImage pixels = document->resource(QTextDocument::ImageResource, QUrl(image.name())).value<QImage>();
    QCOMPARE(pixels.size(), QSize(40, 20));
    QCOMPARE(pixels.pixelColor(10, 10), QColor(Qt::red));
}

void tst_ReaderPeers::pandocFeatures()
{
    // Its lists are literal bullet and number text; a footnote shows as its number, with
    // the note's text as tool tip, not in the text; its picture is a bare \pict with the PNG inside.
    const auto document = loadFixture("pandoc-features.rtf");
    QVERIFY(blockWith(*document, u"Pandoc title"_qs).isValid());
    // The marker and tab are part of the paragraph's text here, unlike the LibreOffice lists,
    // whose markers must not show as text.
    QVERIFY(blockWith(*document, u"\u2022\tone"_qs).isValid());
    QVERIFY(blockWith(*document, u"1.\tfirst"_qs).isValid());
    QVERIFY(blockWith(*document, u"Text with a note1 and bold and link."_qs).isValid());
    QVERIFY(!rtf::shownText(*document).contains(u"The note."_qs));
    QTextCursor mark = document->find(u"note1"_qs);
    mark.setPosition(mark.selectionEnd()); // the format of the character before: the mark
    QCOMPARE(mark.charFormat().verticalAlignment(), QTextCharFormat::AlignSuperScript);
    QCOMPARE(mark.charFormat().toolTip(), u"The note."_qs);
    QCOMPARE(formatAt(*document, u"link"_qs).anchorHref(), u"https://x.org/"_qs);
    QCOMPARE(formatAt(*document, u"bold"_qs).fontWeight(), int(QFont::Bold));
    // Each inline image takes one object replacement character, so a count of 1 shows the picture
    // was neither lost nor doubled.
    QCOMPARE(rtf::shownText(*document).count(QChar::ObjectReplacementCharacter), 1);
}

QTEST_GUILESS_MAIN(tst_ReaderPeers)
#include "tst_reader_peers.moc"
