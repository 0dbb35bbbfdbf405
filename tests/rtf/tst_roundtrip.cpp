/*
 * Checks that a QTextDocument survives being written as RTF and read back. A data row of the
 * feature test carries a function that fills a document; the test writes that document, reads the
 * bytes into a second one and compares the text dumps of the two. Pictures take the same path, and
 * then the decoded image has its size and one pixel checked. The last test writes just a selection
 * and inserts it in the middle of another document. Documents get the same default font before any
 * content goes in.
 */
#include "rtf/Codec.h"
#include "rtf/WriterDump.h"

#include <QBuffer>
#include <QImage>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <functional>

using namespace quillstow;

namespace {

using Build = std::function<void(QTextDocument&)>;

// The markup is captured by value, because the returned function runs in the test, long after the
// data row's temporary string is gone.
Build html(const QString& markup)
{
    return [markup](QTextDocument& document) { document.setHtml(markup); };
}

// setPlainText() starts a new block at each newline, so "one\ntwo\n\nfour" becomes four blocks,
// the third of them empty.
Build plain(const QString& text)
{
    return [text](QTextDocument& document) { document.setPlainText(text); };
}

// Has to run on both documents of a comparison, so that font differences in the dumps come from
// the RTF and not from the platform's default font.
void prepare(QTextDocument& document)
{
    document.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 11));
}

// Line-by-line difference of two dumps, for a readable failure.
QByteArray firstDifference(const QByteArray& expected, const QByteArray& actual)
{
    const QByteArrayList a = expected.split('\n');
    const QByteArrayList b = actual.split('\n');
    // Runs to the longer list; value() gives an empty array past the end of the shorter one, so a
    // dump that stops early is reported at its first missing line that has content.
    for (qsizetype i = 0; i < qMax(a.size(), b.size()); ++i) {
        const QByteArray left = a.value(i);
        const QByteArray right = b.value(i);
        if (left != right)
            return QByteArray("line " + QByteArray::number(i + 1) + ": expected " + left.trimmed()
                              + ", got " + right.trimmed());
    }
    return {};
}

} // namespace

class tst_RoundTrip final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void features_data();
    void features();
    void pictures_data();
    void pictures();
    void selectionPastesBack();
};

void tst_RoundTrip::features_data()
{
    QTest::addColumn<Build>("build");

    QTest::newRow("plain paragraphs") << plain(u"one\ntwo\n\nfour"_qs);
    QTest::newRow("bold italic underline")
        << html(u"a <b>b</b> <i>i</i> <u>u</u> <b><i><u>all</u></i></b>"_qs);
    QTest::newRow("underline styles")
        << html(u"<span style='text-decoration:underline; text-decoration-style:dashed'>x</span>"_qs);
    QTest::newRow("strike") << html(u"<s>gone</s> kept"_qs);
    QTest::newRow("super and sub") << html(u"E=mc<sup>2</sup> H<sub>2</sub>O"_qs);
    QTest::newRow("caps") << html(u"<span style='font-variant:small-caps'>small</span> "
                                  u"<span style='text-transform:uppercase'>upper</span>"_qs);
    QTest::newRow("fonts and sizes")
        << html(u"<span style='font-family:DejaVu Serif; font-size:15pt'>serif</span> "
                u"<span style='font-family:DejaVu Sans Mono; font-size:7.5pt'>mono</span>"_qs);
    QTest::newRow("colours")
        << html(u"<span style='color:#c00000'>red</span> <span style='background-color:#ffff00'>marked</span> "
                u"<span style='color:#0000ff; background-color:#e0e0e0'>both</span>"_qs);
    QTest::newRow("alignment")
        << html(u"<div align=center>c</div><div align=right>r</div><div align=justify>j</div><div>l</div>"_qs);
    QTest::newRow("indents")
        << html(u"<p style='margin-left:48px; margin-right:24px; text-indent:-16px'>hanging</p>"_qs);
    QTest::newRow("spacing") << html(u"<p style='margin-top:10px; margin-bottom:20px'>spaced</p>"_qs);
    QTest::newRow("line height") << html(u"<p style='line-height:150%'>tall</p>"_qs);
    QTest::newRow("page break") << html(u"<p>a</p><p style='page-break-before:always'>b</p>"_qs);
    // U+2028 is a line break inside a paragraph, so this row stays a single block, unlike one with
    // a newline.
    QTest::newRow("tab and line break") << plain(u"a\tb\u2028c"_qs);
    QTest::newRow("symbols") << plain(u"a\u00a0b\u00adc\u2011d \u2014 \u2013 \u2022 \u2018q\u2019 \u201cqq\u201d"_qs);
    // Backslash and braces are RTF's own syntax, so they come back as text only if the writer
    // escapes them.
    QTest::newRow("escapes") << plain(u"back\\slash {braces}"_qs);
    QTest::newRow("latin and cp1252") << plain(u"café € œ ÿ"_qs);
    QTest::newRow("cyrillic and greek") << plain(u"Привет мир, Καλημέρα"_qs);
    QTest::newRow("cjk") << plain(u"日本語のテキスト 中文 한국어"_qs);
    // This character lies outside the 16-bit range: QString holds it as the pair D83D DE00, and
    // both halves must come back in order.
    QTest::newRow("emoji") << plain(u"smile \U0001F600 done"_qs);
    QTest::newRow("link") << html(u"see <a href='https://example.org/a?b=1&amp;c=2'>the site</a> now"_qs);
    QTest::newRow("title") << html(u"<html><head><title>Quarterly {notes}</title></head><body>x</body></html>"_qs);
    QTest::newRow("bullets") << html(u"<ul><li>one</li><li>two</li></ul><p>after</p>"_qs);
    QTest::newRow("numbers")
        << html(u"<ol><li>one</li><li>two</li></ol><ol type=a><li>x</li></ol><ol type=I><li>y</li></ol>"_qs);
    QTest::newRow("nested lists") << html(u"<ul><li>a<ul><li>b</li><li>c</li></ul></li><li>d</li></ul>"_qs);
    // Column widths given in the document survive; RTF has no "as wide as the text".
    QTest::newRow("table after a paragraph")
        << html(u"<p>before</p><table border=1><tr><td width=120>a</td><td width=240><b>b</b></td></tr>"
                "<tr><td width=120>c</td><td width=240>d</td></tr></table><p>after</p>"_qs);
    QTest::newRow("table first")
        << html(u"<table border=1><tr><td width=90>only</td></tr></table><p>after</p>"_qs);
}

void tst_RoundTrip::features()
{
    QFETCH(Build, build);
    QTextDocument original;
    prepare(original);
    build(original);
    const QByteArray rtf = rtf::write(original);
    QTextDocument copy;
    prepare(copy);
    rtf::read(rtf, copy);
    const QByteArray expected = rtf::dump(original);
    const QByteArray actual = rtf::dump(copy);
    QVERIFY2(actual == expected, QByteArray(firstDifference(expected, actual) + "\n" + rtf).constData());
}

void tst_RoundTrip::pictures_data()
{
    QTest::addColumn<QByteArray>("kind");
    QTest::newRow("png") << QByteArray("PNG");
    QTest::newRow("jpeg") << QByteArray("JPEG");
}

void tst_RoundTrip::pictures()
{
    QFETCH(QByteArray, kind);
    QImage image(4, 3, QImage::Format_RGB32);
    // One white pixel on a blue ground lets the end of the test tell real picture data from a
    // blank or evenly filled image.
    image.fill(QColor(0, 128, 255));
    image.setPixelColor(0, 0, Qt::white);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(image.save(&buffer, kind.constData(), 100));

    QTextDocument original;
    prepare(original);
    // The resource is the encoded file, not a QImage, and its URL must equal the name set on the
    // image format below.
    original.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("picture")), data);
    QTextCursor cursor(&original);
    cursor.insertText(QStringLiteral("before "));
    QTextImageFormat format;
    format.setName(QStringLiteral("picture"));
    // The shown size, 40 by 30, differs from the 4 by 3 pixels of the data, so the size check
    // further down fails if the picture was rescaled to its shown size.
    format.setWidth(40);
    format.setHeight(30);
    cursor.insertImage(format);
    cursor.insertText(QStringLiteral(" after"));

    QTextDocument copy;
    prepare(copy);
    rtf::read(rtf::write(original), copy);
    QCOMPARE(rtf::dump(copy), rtf::dump(original));

    QTextImageFormat loaded;
    // Looks through the first block only, which is enough because the text and the picture were
    // inserted as one paragraph.
    for (auto it = copy.begin().begin(); !it.atEnd(); ++it) {
        if (it.fragment().charFormat().isImageFormat())
            loaded = it.fragment().charFormat().toImageFormat();
    }
    QVERIFY(loaded.isValid());
    // The resource may be held as a decoded image or as encoded bytes; the second form is decoded
    // when the first gives a null image.
    const QVariant resource = copy.resource(QTextDocument::ImageResource, QUrl(loaded.name()));
    QImage shown = resource.value<QImage>();
    if (shown.isNull())
        shown = QImage::fromData(resource.toByteArray());
    QCOMPARE(shown.size(), image.size());
    // JPEG is lossy: the colour comes back close, not exact.
    const QColor corner = shown.pixelColor(0, 0);
    QVERIFY2(corner.red() > 160 && corner.green() > 200 && corner.blue() > 200, qPrintable(corner.name()));
}

void tst_RoundTrip::selectionPastesBack()
{
    QTextDocument original;
    prepare(original);
    original.setHtml(u"<div>keep <b>bold</b> <i>it</i></div><div align=center>second</div>"_qs);
    QTextCursor selection(&original);
    // Position 5 is just after "keep ", and characterCount() - 1 is the end of the last block, so
    // the selection starts in the middle of one paragraph and runs through the next.
    selection.setPosition(5);
    selection.setPosition(original.characterCount() - 1, QTextCursor::KeepAnchor);

    QTextDocument target;
    prepare(target);
    target.setPlainText(QStringLiteral("[]"));
    QTextCursor at(&target);
    at.setPosition(1);
    rtf::insert(rtf::writeSelection(selection), at);
    QCOMPARE(target.toPlainText(), u"[bold it\nsecond]"_qs);
    QTextCursor probe(&target);
    // charFormat() describes the character before the cursor: at position 3 of "[bold" that is the
    // "o", well inside the inserted bold run.
    probe.setPosition(3);
    QVERIFY(probe.charFormat().fontWeight() >= QFont::Bold);
    // The closing bracket now ends the inserted second paragraph, which must have brought its
    // centring along.
    QCOMPARE(target.lastBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
}

QTEST_MAIN(tst_RoundTrip)
#include "tst_roundtrip.moc"
