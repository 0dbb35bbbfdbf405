#include "rtf/Codec.h"

#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace quillstow;

namespace {

QTextDocument* load(const QByteArray& rtf)
{
    auto* document = new QTextDocument;
    rtf::read(rtf, *document);
    return document;
}

// Every block's text, cells included, one line per block.
QString blockTexts(const QTextDocument& document)
{
    QStringList lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        lines.append(rtf::shownText(block));
    return lines.join(u'\n');
}

// The character format of the first character of the first occurrence of probe.
QTextCharFormat formatAt(const QTextDocument& document, const QString& probe)
{
    const QTextCursor found = document.find(probe);
    if (found.isNull())
        return {};
    QTextCursor cursor(const_cast<QTextDocument*>(&document));
    cursor.setPosition(found.selectionStart() + 1);
    return cursor.charFormat();
}

QTextBlockFormat blockFormatAt(const QTextDocument& document, const QString& probe)
{
    const QTextCursor found = document.find(probe);
    return found.isNull() ? QTextBlockFormat() : found.blockFormat();
}

} // namespace

class tst_Reader final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void text_data();
    void text();
    void characterFormat_data();
    void characterFormat();
    void paragraphFormat_data();
    void paragraphFormat();
    void plainTextFallback_data();
    void plainTextFallback();
    void pasteReplacesSelection();
    void readReplacesContent();
    void typingBesideKeptBytesTakesTheTextsFormat_data();
    void typingBesideKeptBytesTakesTheTextsFormat();
};

void tst_Reader::text_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << QByteArray("{\\rtf1 Hello world}") << u"Hello world"_qs;
    QTest::newRow("line breaks in source are ignored")
        << QByteArray("{\\rtf1 Hel\r\nlo\n world}") << u"Hello world"_qs;
    QTest::newRow("paragraphs") << QByteArray("{\\rtf1 one\\par two\\par three}")
                                << u"one\ntwo\nthree"_qs;
    QTest::newRow("last par ends the last paragraph")
        << QByteArray("{\\rtf1 one\\par two\\par}") << u"one\ntwo"_qs;
    QTest::newRow("empty paragraph kept") << QByteArray("{\\rtf1 one\\par\\par two\\par}")
                                          << u"one\n\ntwo"_qs;
    QTest::newRow("line and tab") << QByteArray("{\\rtf1 a\\line b\\tab c}")
                                  << u"a\u2028b\tc"_qs;
    QTest::newRow("escaped braces and backslash")
        << QByteArray("{\\rtf1 \\{x\\} \\\\}") << u"{x} \\"_qs;
    QTest::newRow("symbol words")
        << QByteArray("{\\rtf1 \\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote}")
        << u"\u2014\u2013\u2022\u2018\u2019\u201C\u201D"_qs;
    QTest::newRow("control symbols") << QByteArray("{\\rtf1 a\\~b\\-c\\_d}")
                                     << u"a\u00A0b\u00ADc\u2011d"_qs;
    QTest::newRow("groups do not break text") << QByteArray("{\\rtf1 a{\\b b}c}") << u"abc"_qs;
    QTest::newRow("unknown words ignored") << QByteArray("{\\rtf1 a\\foobar12 b\\zzz c}")
                                           << u"abc"_qs;
    QTest::newRow("delimiting space eaten once") << QByteArray("{\\rtf1 \\b  two}") << u" two"_qs;
    QTest::newRow("hex cp1252") << QByteArray("{\\rtf1\\ansi caf\\'e9 \\'80}")
                                << u"caf\u00E9 \u20AC"_qs;
    QTest::newRow("unicode with fallback") << QByteArray("{\\rtf1 \\u233?t\\uc2\\u8364 xxy}")
                                           << u"\u00E9t\u20ACy"_qs;
    QTest::newRow("negative unicode") << QByteArray("{\\rtf1 \\u-4064?}") << u"\uF020"_qs;
    QTest::newRow("uc0 no fallback") << QByteArray("{\\rtf1\\uc0 \\u233 x}") << u"\u00E9x"_qs;
    QTest::newRow("uc scoped by group") << QByteArray("{\\rtf1 {\\uc0 \\u233}\\u233?x}")
                                        << u"\u00E9\u00E9x"_qs;
    QTest::newRow("hex fallback skipped") << QByteArray("{\\rtf1 \\u1078\\'e6x}")
                                          << u"\u0436x"_qs;
    QTest::newRow("surrogates with uc change")
        << QByteArray("{\\rtf1 \\uc0 \\u55357\\uc1 \\u56832\\'3f!}") << u"\U0001F600!"_qs;
    // A symbol word after \uN is the writer's fallback for the character, not a second one.
    QTest::newRow("symbol word as fallback") << QByteArray("{\\rtf1 \\u8220\\ldblquote x}")
                                             << u"\u201Cx"_qs;
    QTest::newRow("fallback does not swallow par")
        << QByteArray("{\\rtf1 \\u233\\par x}") << u"\u00E9\nx"_qs;
    QTest::newRow("font table skipped")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}{\\f1 Times;}}x}") << u"x"_qs;
    QTest::newRow("colour table skipped")
        << QByteArray("{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}x}") << u"x"_qs;
    QTest::newRow("ignorable destinations")
        << QByteArray("{\\rtf1{\\stylesheet{\\s0 Normal;}}{\\info{\\author me}}{\\header h}"
                      "{\\footer f}{\\footnote n}{\\*\\generator g;}{\\*\\themedata 0102}"
                      "{\\*\\datastore 01}{\\*\\latentstyles x}{\\object o}x}")
        << u"x"_qs;
    QTest::newRow("unknown starred destination")
        << QByteArray("{\\rtf1 a{\\*\\whatever {nested} text}b}") << u"ab"_qs;
    QTest::newRow("hidden text") << QByteArray("{\\rtf1 a{\\v secret}b\\v c\\v0 d}") << u"abd"_qs;
    QTest::newRow("bin data skipped") << QByteArray("{\\rtf1 a{\\*\\x\\bin3 }{}}b}") << u"ab"_qs;
    QTest::newRow("field result shown")
        << QByteArray("{\\rtf1 {\\field{\\*\\fldinst PAGE}{\\fldrslt 7}}}") << u"7"_qs;
}

void tst_Reader::text()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    std::unique_ptr<QTextDocument> document(load(rtf));
    QCOMPARE(blockTexts(*document), expected);
}

void tst_Reader::characterFormat_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("probe");
    QTest::addColumn<int>("property");
    QTest::addColumn<QVariant>("expected");

    const int weight = QTextFormat::FontWeight;
    const int italic = QTextFormat::FontItalic;
    const int underline = QTextFormat::TextUnderlineStyle;
    QTest::newRow("bold") << QByteArray("{\\rtf1 a\\b B\\b0 c}") << u"B"_qs << weight
                          << QVariant(int(QFont::Bold));
    QTest::newRow("bold off") << QByteArray("{\\rtf1 a\\b B\\b0 c}") << u"c"_qs << weight
                              << QVariant();
    QTest::newRow("bold scoped") << QByteArray("{\\rtf1 {\\b a}c}") << u"c"_qs << weight
                                 << QVariant();
    QTest::newRow("italic") << QByteArray("{\\rtf1 \\i x}") << u"x"_qs << italic << QVariant(true);
    QTest::newRow("underline") << QByteArray("{\\rtf1 \\ul x}") << u"x"_qs << underline
                               << QVariant(int(QTextCharFormat::SingleUnderline));
    QTest::newRow("ulnone") << QByteArray("{\\rtf1 \\ul a\\ulnone x}") << u"x"_qs << underline
                            << QVariant();
    QTest::newRow("ul0") << QByteArray("{\\rtf1 \\ul a\\ul0 x}") << u"x"_qs << underline
                         << QVariant();
    QTest::newRow("plain resets") << QByteArray("{\\rtf1 \\b\\i a\\plain x}") << u"x"_qs << weight
                                  << QVariant();
    QTest::newRow("font size") << QByteArray("{\\rtf1 \\fs36 x}") << u"x"_qs
                               << int(QTextFormat::FontPointSize) << QVariant(18.0);
    QTest::newRow("font family")
        << QByteArray("{\\rtf1\\deff0{\\fonttbl{\\f0 Arial;}{\\f1\\froman Times New Roman;}}a\\f1 x}")
        << u"x"_qs << int(QTextFormat::FontFamilies) << QVariant(QStringList{u"Times New Roman"_qs});
    QTest::newRow("default font")
        << QByteArray("{\\rtf1\\deff1{\\fonttbl{\\f0 Arial;}{\\f1 Courier;}}x}")
        << u"x"_qs << int(QTextFormat::FontFamilies) << QVariant(QStringList{u"Courier"_qs});
    QTest::newRow("font table without groups")
        << QByteArray("{\\rtf1{\\fonttbl\\f0 Arial;\\f1 Courier;}\\f1 x}")
        << u"x"_qs << int(QTextFormat::FontFamilies) << QVariant(QStringList{u"Courier"_qs});
    QTest::newRow("colour")
        << QByteArray("{\\rtf1{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\\cf2 x}")
        << u"x"_qs << int(QTextFormat::ForegroundBrush) << QVariant(QBrush(QColor(0, 0, 255)));
    QTest::newRow("auto colour")
        << QByteArray("{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}\\cf1 a\\cf0 x}")
        << u"x"_qs << int(QTextFormat::ForegroundBrush) << QVariant();
}

void tst_Reader::characterFormat()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, probe);
    QFETCH(int, property);
    QFETCH(QVariant, expected);
    std::unique_ptr<QTextDocument> document(load(rtf));
    const QTextCharFormat format = formatAt(*document, probe);
    QVERIFY2(format.isValid(), "probe text not found");
    QCOMPARE(format.property(property), expected);
}

void tst_Reader::paragraphFormat_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("probe");
    QTest::addColumn<int>("alignment");

    QTest::newRow("left") << QByteArray("{\\rtf1 \\ql x\\par}") << u"x"_qs << int(Qt::AlignLeft);
    QTest::newRow("centre") << QByteArray("{\\rtf1 \\qc x\\par}") << u"x"_qs
                            << int(Qt::AlignHCenter);
    QTest::newRow("right") << QByteArray("{\\rtf1 \\qr x\\par}") << u"x"_qs << int(Qt::AlignRight);
    QTest::newRow("justify") << QByteArray("{\\rtf1 \\qj x\\par}") << u"x"_qs
                             << int(Qt::AlignJustify);
    QTest::newRow("pard resets") << QByteArray("{\\rtf1 \\qc a\\par\\pard x\\par}") << u"x"_qs
                                 << int(Qt::AlignLeft);
    QTest::newRow("carried to next paragraph") << QByteArray("{\\rtf1 \\qr a\\par x\\par}")
                                               << u"x"_qs << int(Qt::AlignRight);
    QTest::newRow("last paragraph without par") << QByteArray("{\\rtf1 a\\par\\qc x}") << u"x"_qs
                                                << int(Qt::AlignHCenter);
}

void tst_Reader::paragraphFormat()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, probe);
    QFETCH(int, alignment);
    std::unique_ptr<QTextDocument> document(load(rtf));
    QCOMPARE(int(blockFormatAt(*document, probe).alignment() & Qt::AlignHorizontal_Mask), alignment);
}

void tst_Reader::plainTextFallback_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");

    QTest::newRow("ascii") << QByteArray("just text\r\nline two") << u"just text\nline two"_qs;
    QTest::newRow("utf-8") << QByteArray("caf\xC3\xA9") << u"caf\u00E9"_qs;
    QTest::newRow("utf-8 bom") << QByteArray("\xEF\xBB\xBFx") << u"x"_qs;
    QTest::newRow("8-bit") << QByteArray("caf\xE9") << u"caf\u00E9"_qs;
    QTest::newRow("rtf-like but not rtf") << QByteArray("{\\rtx1 a}") << u"{\\rtx1 a}"_qs;
}

void tst_Reader::plainTextFallback()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QVERIFY(!rtf::looksLikeRtf(bytes));
    std::unique_ptr<QTextDocument> document(load(bytes));
    QCOMPARE(blockTexts(*document), expected);
}

void tst_Reader::pasteReplacesSelection()
{
    QTextDocument document;
    document.setPlainText(u"one two three"_qs);
    QTextCursor cursor(&document);
    cursor.setPosition(4);
    cursor.setPosition(7, QTextCursor::KeepAnchor);
    rtf::insert("{\\rtf1 {\\b 2}}", cursor);
    QCOMPARE(rtf::shownText(document), u"one 2 three"_qs);
    QCOMPARE(formatAt(document, u"2"_qs).fontWeight(), int(QFont::Bold));
    QCOMPARE(cursor.position(), 5);

    rtf::insert("plain", cursor);
    QCOMPARE(rtf::shownText(document), u"one 2plain three"_qs);
}

void tst_Reader::readReplacesContent()
{
    QTextDocument document;
    document.setPlainText(u"old"_qs);
    rtf::read("{\\rtf1 new}", document);
    QCOMPARE(rtf::shownText(document), u"new"_qs);
    QVERIFY(!document.isUndoAvailable());
}

void tst_Reader::typingBesideKeptBytesTakesTheTextsFormat_data()
{
    QTest::addColumn<QByteArray>("kept");
    QTest::newRow("bookmark") << QByteArray("{\\*\\bkmkstart here}");
    QTest::newRow("unknown group") << QByteArray("{\\*\\unknowndest kept}");
    QTest::newRow("hidden text") << QByteArray("{\\v hidden}");
}

void tst_Reader::typingBesideKeptBytesTakesTheTextsFormat()
{
    // What the box types after a kept group's anchor is the anchor's format less what only
    // marks it: that must be the format of the text around it, so the typing joins that run.
    QFETCH(QByteArray, kept);
    QTextDocument document;
    rtf::read("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 a" + kept + "b}", document);
    QCOMPARE(document.characterAt(1), QChar::ObjectReplacementCharacter);
    QTextCursor afterAnchor(&document);
    afterAnchor.setPosition(2);
    QTextCharFormat typing = afterAnchor.charFormat();
    QVERIFY(rtf::stripKept(typing));
    QTextCursor text(&document);
    text.setPosition(1);
    QVERIFY(typing == text.charFormat());
}

QTEST_GUILESS_MAIN(tst_Reader)
#include "tst_reader.moc"
