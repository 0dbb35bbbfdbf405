/*
 * Builds small WMF files record by record, wraps them as hex in a \pict group and checks what the
 * RTF reader and writer make of them. The drawing tests fetch the image from the document's
 * resources and compare its size and pixels, so window units, goal size and sample points must
 * agree. The saving test looks at the written RTF instead. Objects are selected by order of
 * creation, which ties the records a test adds to those prepare() wrote.
 */
#include "support/MetafileBytes.h"
#include "rtf/Codec.h"

#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

using namespace quillstow;

Q_DECLARE_METATYPE(quillstow::rtf::Fonts)

namespace {

// Record functions and colours (0x00bbggrr) of the published format.
constexpr std::uint16_t kSetWindowOrg = 0x020b, kSetWindowExt = 0x020c, kCreateBrush = 0x02fc,
                        kCreatePen = 0x02fa, kSelectObject = 0x012d, kRectangle = 0x041b,
                        kEllipse = 0x0418, kPolygon = 0x0324, kDibStretchBlt = 0x0b41, kCreateFont = 0x02fb,
                        kTextOut = 0x0521;
constexpr int kRed = 0x0000ff, kBlue = 0xff0000;

// The window, a brush of `color` without an outline.
MetafileBytes& prepare(MetafileBytes& file, int color)
{
    // Heights come before widths: {500, 1000} is a window 1000 wide and 500 high.
    file.record(kSetWindowOrg, {0, 0}).record(kSetWindowExt, {500, 1000});
    // The pen becomes object 0 and the brush object 1, so the next object a caller creates is
    // selected as 2.
    file.record(kCreatePen, {5, 0, 0, 0, 0}).record(kSelectObject, {0});
    return file.record(kCreateBrush, {0, color & 0xffff, color >> 16, 0}).record(kSelectObject, {1});
}

// A 2x2 bitmap of 24-bit green pixels, rows padded to four bytes.
QByteArray greenBitmap()
{
    QByteArray dib;
    MetafileBytes::put32(dib, 40);
    MetafileBytes::put32(dib, 2);
    MetafileBytes::put32(dib, 2);
    MetafileBytes::put16(dib, 1);
    MetafileBytes::put16(dib, 24);
    for (int i = 0; i < 6; ++i)
        MetafileBytes::put32(dib, 0);
    // A row is two three-byte pixels and two bytes of padding. The length is passed because the
    // data starts with a zero byte, which would end a C string.
    for (int row = 0; row < 2; ++row)
        dib += QByteArray("\x00\xc0\x00\x00\xc0\x00\x00\x00", 8);
    return dib;
}

// What the page shows for the picture: the image the document holds for it.
QImage shownPicture(const QTextDocument& document)
{
    // Only the first block is searched. Without a picture the result is a null image, 0 by 0,
    // which fails the callers' size check.
    for (auto it = document.begin().begin(); !it.atEnd(); ++it) {
        const QTextCharFormat format = it.fragment().charFormat();
        if (format.isImageFormat())
            return document.resource(QTextDocument::ImageResource, QUrl(format.toImageFormat().name())).value<QImage>();
    }
    return {};
}

} // namespace

class TestMetafile final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void drawn_data();
    void drawn();
    void savedAsItCame();
    void textNeedsTheFonts_data();
    void textNeedsTheFonts();
};

void TestMetafile::drawn_data()
{
    QTest::addColumn<QByteArray>("wmf");
    QTest::addColumn<QColor>("left");  // the colour a quarter in from the left, half way down
    QTest::addColumn<QColor>("right"); // a quarter in from the right

    MetafileBytes shapes;
    prepare(shapes, kRed).record(kRectangle, {500, 500, 0, 0});
    shapes.record(kCreateBrush, {0, kBlue & 0xffff, kBlue >> 16, 0}).record(kSelectObject, {2});
    // Bottom, right, top, left: the ellipse spans x 550 to 950 and y 50 to 450, so its centre is
    // (750, 250).
    shapes.record(kEllipse, {450, 950, 50, 550});
    QTest::newRow("rectangle and ellipse") << shapes.hex() << QColor(Qt::red) << QColor(Qt::blue);

    MetafileBytes polygon;
    // After the count of 4 the points come x first, unlike the rectangle's corners; they enclose
    // the right half.
    prepare(polygon, kBlue).record(kPolygon, {4, 500, 0, 1000, 0, 1000, 500, 500, 500});
    QTest::newRow("polygon") << polygon.hex() << QColor(Qt::white) << QColor(Qt::blue);

    MetafileBytes bitmap;
    QByteArray blit;
    // Heights precede widths here too: the 2 by 2 source is stretched over the 500 by 500 units on
    // the left.
    for (const int word : {0x0020, 0x00cc, 2, 2, 0, 0, 500, 500, 0, 0}) // copy, source and target
        MetafileBytes::put16(blit, word);
    blit.append(greenBitmap());
    prepare(bitmap, kRed).raw(kDibStretchBlt, blit);
    QTest::newRow("bitmap") << bitmap.hex() << QColor(0, 0xc0, 0) << QColor(Qt::white);
}

void TestMetafile::drawn()
{
    QFETCH(QByteArray, wmf);
    QFETCH(QColor, left);
    QFETCH(QColor, right);
    QTextDocument document;
    // At 15 twips a pixel the goal size gives 100 by 50 pixels, ten window units to a pixel: (25,
    // 25) samples window point (250, 250) and (75, 25) samples (750, 250).
    rtf::read("{\\rtf1 {\\pict\\wmetafile8\\picw1000\\pich500\\picwgoal1500\\pichgoal750 " + wmf + "}}", document);
    const QImage shown = shownPicture(document);
    QCOMPARE(shown.size(), QSize(100, 50));
    QCOMPARE(shown.pixelColor(25, 25), left);
    QCOMPARE(shown.pixelColor(75, 25), right);
}

void TestMetafile::savedAsItCame()
{
    // Another reader gets the file's own metafile back, not our drawing of it.
    MetafileBytes file;
    prepare(file, kRed).record(kRectangle, {500, 500, 0, 0});
    QTextDocument document;
    rtf::read("{\\rtf1 a{\\pict\\wmetafile8\\picwgoal1500\\pichgoal750 " + file.hex() + "}b}", document);
    const QByteArray saved = rtf::write(document);
    QVERIFY(saved.contains("\\wmetafile8"));
    // Line breaks within the written hex must not hide a match. The copy is needed because
    // replace() changes its array in place.
    QVERIFY(QByteArray(saved).replace('\n', "").contains(file.hex()));
    QVERIFY(!saved.contains("\\pngblip"));
}

void TestMetafile::textNeedsTheFonts_data()
{
    QTest::addColumn<rtf::Fonts>("fonts");
    QTest::addColumn<bool>("drawn");
    QTest::newRow("fonts installed") << rtf::Fonts::Installed << true;
    QTest::newRow("no fonts to ask") << rtf::Fonts::NotAvailable << false;
}

void TestMetafile::textNeedsTheFonts()
{
    QFETCH(rtf::Fonts, fonts);
    QFETCH(bool, drawn);
    // "WWWW" in a font 200 units high, at (100, 100) of a 1000 by 500 window.
    QByteArray font;
    MetafileBytes::put16(font, -200);
    for (int i = 0; i < 8; ++i)
        MetafileBytes::put16(font, 0);
    font += QByteArray("Liberation Sans").leftJustified(32, '\0');
    QByteArray text;
    MetafileBytes::put16(text, 4);
    text += "WWWW";
    MetafileBytes::put16(text, 100);
    MetafileBytes::put16(text, 100);
    MetafileBytes file;
    file.record(kSetWindowOrg, {0, 0}).record(kSetWindowExt, {500, 1000});
    file.raw(kCreateFont, font).record(kSelectObject, {0}).raw(kTextOut, text);
    QTextDocument document;
    rtf::read("{\\rtf1 {\\pict\\wmetafile8\\picwgoal1500\\pichgoal750 " + file.hex() + "}}", document, {{}, fonts});
    const QImage shown = shownPicture(document);
    QCOMPARE(shown.size(), QSize(100, 50));
    // Exact glyph pixels depend on the font rendering, so dark ones are only counted. The alpha
    // test leaves out transparent pixels, which would otherwise read as black.
    int dark = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QColor pixel = shown.pixelColor(x, y);
            dark += pixel.alpha() > 128 && pixel.lightness() < 128 ? 1 : 0;
        }
    }
    QCOMPARE(dark > 20, drawn);
}

QTEST_MAIN(TestMetafile)
#include "tst_metafile.moc"
