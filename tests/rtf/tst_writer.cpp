#include "rtf/Codec.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

using namespace quillstow;

namespace {
// The tests run as a GUI application, with fonts, as the program does.
const rtf::WriteOptions kFonts{rtf::Fonts::Installed};
} // namespace

namespace {

// A 12-point default font, what \plain resets to, keeps the expected output free of \fs.
void useTwelvePoints(QTextDocument& document)
{
    document.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 12));
}

QByteArray writeHtml(const QString& html)
{
    QTextDocument document;
    useTwelvePoints(document);
    document.setHtml(html);
    return rtf::write(document, kFonts);
}

// The body after the header tables, where the text and its formatting are.
QByteArray bodyOf(const QByteArray& rtf)
{
    const qsizetype colors = rtf.indexOf("{\\colortbl");
    return colors < 0 ? rtf : rtf.mid(rtf.indexOf('}', colors));
}

int braceBalance(const QByteArray& rtf)
{
    int depth = 0;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        if (rtf[i] == '\\') {
            ++i;
            continue;
        }
        if (rtf[i] == '{')
            ++depth;
        else if (rtf[i] == '}' && --depth < 0)
            return -1;
    }
    return depth;
}

} // namespace

Q_DECLARE_METATYPE(quillstow::rtf::Fonts)

class tst_Writer final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void header();
    void features_data();
    void features();
    void newFontsDescribeTheirFace_data();
    void newFontsDescribeTheirFace();
    void unicode_data();
    void unicode();
    void tables();
    void pictures();
    void selection();
    void shortLinesAndDeterministic();
};

void tst_Writer::header()
{
    QTextDocument document;
    document.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 11));
    document.setPlainText(QStringLiteral("one\ntwo"));
    const QByteArray rtf = rtf::write(document, kFonts);
    QVERIFY2(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1"), rtf.constData());
    QVERIFY(rtf.endsWith("}\n"));
    // A font of our own is described from its face (which fonts-dejavu installs).
    QVERIFY2(rtf.contains("{\\f0\\fswiss\\fcharset0\\fprq2{\\*\\panose 020b0603030804020204}DejaVu Sans;"),
             rtf.constData());
    QVERIFY(rtf.contains("{\\colortbl ;}"));
    // Every paragraph ends with \par, the last one too, so an empty last paragraph stays.
    QVERIFY2(rtf.contains("\\plain\\fs22\\pard one\\par\\plain\\fs22\\pard two\\par}"), rtf.constData());
    QCOMPARE(braceBalance(rtf), 0);

    QTextDocument empty;
    QCOMPARE(braceBalance(rtf::write(empty, kFonts)), 0);
}

void tst_Writer::newFontsDescribeTheirFace_data()
{
    // The faces install-deps.sh installs, and names fontconfig maps to them.
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("words");   // family word and pitch, as a reader without the face needs them
    QTest::addColumn<bool>("panose");     // the face's own classification goes along
    QTest::addColumn<rtf::Fonts>("fonts");

    QTest::newRow("serif face") << u"Liberation Serif"_qs << u"\\froman\\fcharset0\\fprq2"_qs << true << rtf::Fonts::Installed;
    QTest::newRow("sans face") << u"Liberation Sans"_qs << u"\\fswiss\\fcharset0\\fprq2"_qs << true << rtf::Fonts::Installed;
    QTest::newRow("fixed pitch face") << u"Liberation Mono"_qs << u"\\fmodern\\fcharset0\\fprq1"_qs << true << rtf::Fonts::Installed;
    QTest::newRow("rounded sans face") << u"Carlito"_qs << u"\\fswiss\\fcharset0\\fprq2"_qs << true << rtf::Fonts::Installed;
    QTest::newRow("symbol face") << u"OpenSymbol"_qs << u"\\ftech\\fcharset0\\fprq2"_qs << true << rtf::Fonts::Installed;
    // Not installed: described as the face it is drawn in here, which is not its own.
    QTest::newRow("metric twin") << u"Courier New"_qs << u"\\fmodern\\fcharset0\\fprq1"_qs << false << rtf::Fonts::Installed;
    QTest::newRow("generic name") << u"monospace"_qs << u"\\fmodern\\fcharset0\\fprq1"_qs << false << rtf::Fonts::Installed;
    QTest::newRow("symbol name") << u"Symbol"_qs << u"\\ftech\\fcharset2\\fprq2"_qs << false << rtf::Fonts::Installed;
    // Without the fonts only the name tells the face.
    QTest::newRow("serif face, no fonts") << u"Liberation Serif"_qs << u"\\fnil\\fcharset0"_qs << false
                                          << rtf::Fonts::NotAvailable;
    QTest::newRow("generic name, no fonts") << u"monospace"_qs << u"\\fmodern\\fcharset0"_qs << false
                                            << rtf::Fonts::NotAvailable;
}

void tst_Writer::newFontsDescribeTheirFace()
{
    QFETCH(QString, family);
    QFETCH(QString, words);
    QFETCH(bool, panose);
    QFETCH(rtf::Fonts, fonts);
    QTextDocument document;
    useTwelvePoints(document);
    QTextCursor cursor(&document);
    QTextCharFormat picked;
    picked.setFontFamilies({family});
    cursor.insertText(u"picked"_qs, picked);
    const QString rtf = QString::fromLatin1(rtf::write(document, {fonts}));

    const QRegularExpression entry(u"\\{\\\\f(\\d+)((?:\\\\[a-z]+\\d*)*)(?:\\{\\\\\\*\\\\panose ([0-9a-f]{20})\\})? ?"_qs
                                   + QRegularExpression::escape(family) + u";"_qs);
    const QRegularExpressionMatch match = entry.match(rtf);
    QVERIFY2(match.hasMatch(), qPrintable(rtf));
    QCOMPARE(match.captured(2), words);
    QCOMPARE(match.hasCaptured(3), panose);
    if (panose) // the face's class in its own bytes agrees with the family word
        QCOMPARE(match.captured(3).left(2), words.startsWith(u"\\ftech"_qs) ? u"05"_qs : u"02"_qs);
    QVERIFY(rtf.contains(u"\\f"_qs + match.captured(1) + u" picked"_qs));
}

void tst_Writer::features_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QByteArrayList>("expected");

    QTest::newRow("bold") << u"a<b>bold</b>"_qs << QByteArrayList{"a{\\b bold}"};
    QTest::newRow("italic") << u"<i>it</i>"_qs << QByteArrayList{"{\\i it}"};
    QTest::newRow("underline") << u"<u>un</u>"_qs << QByteArrayList{"{\\ul un}"};
    QTest::newRow("strike") << u"<s>st</s>"_qs << QByteArrayList{"{\\strike st}"};
    QTest::newRow("super and sub")
        << u"x<sup>2</sup>y<sub>i</sub>"_qs << QByteArrayList{"{\\super 2}", "{\\sub i}"};
    QTest::newRow("caps") << u"<span style='font-variant:small-caps'>sc</span>"
                             u"<span style='text-transform:uppercase'>up</span>"_qs
                          << QByteArrayList{"{\\scaps sc}", "{\\caps up}"};
    QTest::newRow("font and size")
        << u"<span style='font-family:Courier New; font-size:15pt'>mono</span>"_qs
        << QByteArrayList{"{\\f1\\fmodern\\fcharset0\\fprq1 Courier New;}", "{\\f1\\fs30 mono}"};
    QTest::newRow("colours")
        << u"<span style='color:#ff0000; background-color:#00ff00'>hue</span>"_qs
        << QByteArrayList{"{\\colortbl ;\\red255\\green0\\blue0 ;\\red0\\green255\\blue0 ;}",
                          "{\\cf1\\highlight2 hue}"};
    QTest::newRow("alignment")
        << u"<div align=center>c</div><div align=right>r</div><div align=justify>j</div><div>l</div>"_qs
        << QByteArrayList{"\\pard\\qc c", "\\pard\\qr r", "\\pard\\qj j", "\\pard l"};
    QTest::newRow("indents and spacing")
        << u"<p style='margin-left:20px; margin-right:10px; text-indent:-8px;"
           u" margin-top:4px; margin-bottom:6px'>x</p>"_qs
        << QByteArrayList{"\\li300\\ri150\\fi-120\\sb60\\sa90"};
    QTest::newRow("line height")
        << u"<p style='line-height:150%'>x</p>"_qs << QByteArrayList{"\\sl360\\slmult1"};
    QTest::newRow("page break") << u"<p>a</p><p style='page-break-before:always'>b</p>"_qs
                                << QByteArrayList{"\\pagebb"};
    QTest::newRow("link")
        << u"go <a href='https://example.org/a?b=1'>there</a> now"_qs
        << QByteArrayList{"{\\field{\\*\\fldinst{HYPERLINK \"https://example.org/a?b=1\"}}{\\fldrslt{"};
    QTest::newRow("bullets")
        << u"<ul><li>one</li><li>two</li></ul>"_qs
        << QByteArrayList{"{\\*\\listtable", "\\levelnfc23", "{\\leveltext\\'01\\bullet ;}",
                          "{\\listoverride\\listid1\\listoverridecount0\\ls1}",
                          "\\ls1\\ilvl0{\\listtext\\pard\\plain\\bullet\\tab}one"};
    QTest::newRow("numbers")
        << u"<ol type=a><li>one</li><li>two</li></ol><ol><li>x</li><li>y</li></ol>"_qs
        << QByteArrayList{"\\levelnfc4", "{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}",
                          "{\\listtext\\pard\\plain b.\\tab}two", "\\ls2", "{\\listtext\\pard\\plain 2.\\tab}y"};
    QTest::newRow("nested list level")
        << u"<ul><li>a<ul><li>b</li></ul></li></ul>"_qs << QByteArrayList{"\\ls2\\ilvl1"};
    QTest::newRow("title") << u"<html><head><title>Notes {1}</title></head><body>x</body></html>"_qs
                           << QByteArrayList{"{\\info{\\title Notes \\{1\\}}}"};
}

void tst_Writer::features()
{
    QFETCH(QString, html);
    QFETCH(QByteArrayList, expected);
    const QByteArray rtf = writeHtml(html);
    // Compare without line breaks: where a line wraps is not the point here.
    const QByteArray flat = QByteArray(rtf).replace('\n', "");
    for (const QByteArray& part : expected)
        QVERIFY2(flat.contains(part), QByteArray(part + "\nnot in\n" + rtf).constData());
    QCOMPARE(braceBalance(rtf), 0);
}

void tst_Writer::unicode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("escapes") << u"a\\b{c}"_qs << QByteArray("a\\\\b\\{c\\}");
    QTest::newRow("tab and line break") << u"a\tb\u2028c"_qs << QByteArray("a\\tab b\\line c");
    QTest::newRow("latin-1 falls back to its byte") << u"é"_qs << QByteArray("\\u233\\'e9");
    QTest::newRow("cp1252 upper half") << u"€"_qs << QByteArray("\\u8364\\'80");
    QTest::newRow("cyrillic falls back to ?") << u"Жа"_qs << QByteArray("\\u1046 ?\\u1072 ?");
    QTest::newRow("above 32767 is negative") << u"\uff21"_qs << QByteArray("\\u-223 ?");
    QTest::newRow("surrogate pair") << u"\U0001F600"_qs << QByteArray("\\u-10179 ?\\u-8704 ?");
    QTest::newRow("symbols") << u"\u00a0\u00ad\u2011\u2014\u2013\u2018\u2019\u201c\u201d"_qs
                             << QByteArray("\\~\\-\\_\\emdash\\endash\\lquote\\rquote\\ldblquote\\rdblquote");
}

void tst_Writer::unicode()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    QTextDocument document;
    document.setPlainText(text);
    const QByteArray rtf = rtf::write(document, kFonts);
    QVERIFY2(bodyOf(rtf).contains(expected), rtf.constData());
    for (const char c : rtf)
        QVERIFY(static_cast<unsigned char>(c) < 0x80);
}

void tst_Writer::tables()
{
    QTextDocument document;
    useTwelvePoints(document);
    QTextCursor cursor(&document);
    QTextTableFormat format;
    format.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 100),
                                      QTextLength(QTextLength::FixedLength, 200)});
    QTextTable* table = cursor.insertTable(2, 2, format);
    table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("A1"));
    table->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("B1"));
    QTextCursor inner = table->cellAt(1, 1).firstCursorPosition();
    inner.insertText(QStringLiteral("B2"));
    QTextTable* nested = inner.insertTable(1, 1);
    nested->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("deep"));

    const QByteArray flat = rtf::write(document, kFonts).replace('\n', "");
    QVERIFY2(flat.contains("\\cellx1500"), flat.constData());
    QVERIFY(flat.contains("\\cellx4500"));
    QVERIFY(flat.contains("\\intbl A1\\cell"));
    QVERIFY(flat.contains("\\intbl\\itap2 deep\\nestcell"));
    QVERIFY(flat.contains("{\\*\\nesttableprops\\trowd"));
    QCOMPARE(flat.count("\\row"), 2);
    QCOMPARE(flat.count("\\nestrow"), 1);

    QTextDocument merged;
    QTextCursor mergedCursor(&merged);
    QTextTable* spans = mergedCursor.insertTable(2, 2);
    spans->mergeCells(0, 0, 1, 2);
    spans->mergeCells(0, 1, 2, 1);
    const QByteArray mergedRtf = rtf::write(merged, kFonts).replace('\n', "");
    QVERIFY2(mergedRtf.contains("\\clmgf"), mergedRtf.constData());
    QVERIFY(mergedRtf.contains("\\clmrg"));
}

void tst_Writer::pictures()
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QTextDocument document;
    document.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("red")), image);
    QTextCursor cursor(&document);
    QTextImageFormat format;
    format.setName(QStringLiteral("red"));
    format.setWidth(30);
    cursor.insertImage(format);
    QTextImageFormat missing;
    missing.setName(QStringLiteral("not-there"));
    cursor.insertImage(missing);

    const QByteArray rtf = rtf::write(document, kFonts);
    QVERIFY2(rtf.contains("{\\pict\\pngblip\\picw3\\pich2\\picwgoal450\\pichgoal300 \n89504e47"),
             rtf.constData());
    QCOMPARE(rtf.count("\\pict"), 1);

    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    QTextDocument photo;
    photo.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("photo")), jpeg);
    QTextCursor(&photo).insertImage(QStringLiteral("photo"));
    const QByteArray photoRtf = rtf::write(photo, kFonts);
    QVERIFY2(photoRtf.contains("\\jpegblip"), photoRtf.constData());
    QVERIFY(photoRtf.contains(jpeg.left(16).toHex()));
}

void tst_Writer::selection()
{
    QTextDocument document;
    useTwelvePoints(document);
    document.setHtml(u"<div>first <b>bold</b> tail</div><div align=center>second</div>"_qs);
    QTextCursor cursor(&document);
    cursor.setPosition(6);
    cursor.setPosition(18, QTextCursor::KeepAnchor);
    const QByteArray rtf = rtf::writeSelection(cursor, kFonts);
    QVERIFY(rtf.startsWith("{\\rtf1"));
    QVERIFY2(rtf.contains("{\\b bold} tail\\par"), rtf.constData());
    QVERIFY(!rtf.contains("first"));
    QVERIFY(rtf.contains("\\qc se}"));

    cursor.clearSelection();
    const QByteArray empty = rtf::writeSelection(cursor, kFonts);
    QVERIFY(empty.startsWith("{\\rtf1"));
    QVERIFY(!empty.contains("first"));
}

void tst_Writer::shortLinesAndDeterministic()
{
    QString html;
    for (int i = 0; i < 200; ++i) {
        html += u"<p>Paragraph %1 <b>with bold</b> and <span style='color:#%2'>colour</span> "_qs.arg(i).arg(
                    (i * 7919) % 0xffffff, 6, 16, QChar(u'0'))
            + QString(i % 7 == 0 ? 300 : 3, QChar(u'x')) + u" Привет мир 日本語のテキスト</p>"_qs;
    }
    const QByteArray first = writeHtml(html);
    QCOMPARE(writeHtml(html), first);
    qsizetype longest = 0;
    for (const QByteArray& line : first.split('\n'))
        longest = qMax(longest, line.size());
    QVERIFY2(longest <= 130, QByteArray::number(longest).constData());
    QCOMPARE(braceBalance(first), 0);
}

QTEST_MAIN(tst_Writer)
#include "tst_writer.moc"
