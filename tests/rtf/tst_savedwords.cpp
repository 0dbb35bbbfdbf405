// A save writes back the file's own words for what Qt shows only approximately or not at all
// (a thick underline, a double strike, letters raised or spaced, a paragraph's style, keep
// and outline level), as long as the text still shows what the file said; where the user
// changed that property, the new value is written.
#include "rtf/Codec.h"
#include "rtf/VisibleText.h"

#include <QRegularExpression>
#include <QTest>
#include <QTextCursor>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include <functional>

using namespace quillstow;

namespace {

using Edit = std::function<void(QTextDocument&)>;

const QByteArray kHeader = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}}"
                           "{\\colortbl;\\red0\\green0\\blue0;}\n"
                           "{\\stylesheet{\\s0 Normal;}{\\s1\\qc\\keepn\\outlinelevel0\\sl480\\slmult1 Heading 1;}"
                           "{\\*\\cs5\\additive\\i Emphasis;}}\n";

void unchanged(QTextDocument&) {}

// What a toolbar button does to the whole text.
Edit mergeAll(const std::function<void(QTextCharFormat&)>& change)
{
    return [change](QTextDocument& document) {
        QTextCursor cursor(&document);
        cursor.select(QTextCursor::Document);
        QTextCharFormat format;
        change(format);
        cursor.mergeCharFormat(format);
    };
}

// What an alignment button does to every paragraph.
Edit alignAll(Qt::Alignment alignment)
{
    return [alignment](QTextDocument& document) {
        QTextCursor cursor(&document);
        cursor.select(QTextCursor::Document);
        QTextBlockFormat format;
        format.setAlignment(alignment);
        cursor.mergeBlockFormat(format);
    };
}

// True when the control word stands in the RTF as a word of its own (\ulth, not \ulthd). Line
// breaks, which readers skip, are left out.
bool hasWord(const QByteArray& rtf, const QByteArray& word)
{
    const QRegularExpression pattern(QRegularExpression::escape(QString::fromLatin1(word)) + u"(?![a-z])"_qs);
    return pattern.match(QString::fromLatin1(rtf).remove(u'\n')).hasMatch();
}

} // namespace

class tst_SavedWords final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writtenBack_data();
    void writtenBack();
    void listsAsTheFileDefinesThem();
    void sectionsAndBreaks_data();
    void sectionsAndBreaks();
    void stylesTravelWithACopy_data();
    void stylesTravelWithACopy();
    void aPasteKeepsTheWidowControlItsStylesGive_data();
    void aPasteKeepsTheWidowControlItsStylesGive();
};

void tst_SavedWords::writtenBack_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QByteArrayList>("written");
    QTest::addColumn<QByteArrayList>("notWritten");

    const auto noUnderline = mergeAll([](QTextCharFormat& f) { f.setFontUnderline(false); });
    const auto dotted = mergeAll([](QTextCharFormat& f) { f.setUnderlineStyle(QTextCharFormat::DotLine); });
    const auto noStrike = mergeAll([](QTextCharFormat& f) { f.setFontStrikeOut(false); });

    QTest::newRow("thick underline") << QByteArray("{\\ulth thick}\\par") << Edit(unchanged)
                                     << QByteArrayList{"\\ulth"} << QByteArrayList{"\\ul"};
    QTest::newRow("thick long dashes") << QByteArray("{\\ulthldash long}\\par") << Edit(unchanged)
                                       << QByteArrayList{"\\ulthldash"} << QByteArrayList{"\\uldash"};
    QTest::newRow("words only") << QByteArray("{\\ulw words only}\\par") << Edit(unchanged)
                                << QByteArrayList{"\\ulw"} << QByteArrayList{"\\ul"};
    QTest::newRow("double underline") << QByteArray("{\\uldb twice}\\par") << Edit(unchanged)
                                      << QByteArrayList{"\\uldb"} << QByteArrayList{"\\ul"};
    QTest::newRow("underline taken off") << QByteArray("{\\ulth thick}\\par") << noUnderline << QByteArrayList{}
                                         << QByteArrayList{"\\ulth", "\\ul"};
    QTest::newRow("underline made dotted") << QByteArray("{\\ulth thick}\\par") << dotted
                                           << QByteArrayList{"\\uld"} << QByteArrayList{"\\ulth", "\\ulthd"};
    QTest::newRow("wave kept when dotted") << QByteArray("{\\ululdbwave a}{\\ulthd b}\\par") << Edit(unchanged)
                                           << QByteArrayList{"\\ululdbwave", "\\ulthd"} << QByteArrayList{"\\ulwave"};
    QTest::newRow("double strike") << QByteArray("{\\striked1 twice}\\par") << Edit(unchanged)
                                   << QByteArrayList{"\\striked1"} << QByteArrayList{"\\strike"};
    QTest::newRow("double strike taken off") << QByteArray("{\\striked1 twice}\\par") << noStrike
                                             << QByteArrayList{} << QByteArrayList{"\\striked1", "\\strike"};
    QTest::newRow("raised") << QByteArray("{\\fs22\\up6 up}{\\fs22\\dn4 down}\\par") << Edit(unchanged)
                            << QByteArrayList{"\\up6", "\\dn4"} << QByteArrayList{"\\super", "\\sub"};
    QTest::newRow("letters scaled") << QByteArray("{\\charscalex150 wide}{\\charscalex80 narrow}\\par")
                                    << Edit(unchanged) << QByteArrayList{"\\charscalex150", "\\charscalex80"}
                                    << QByteArrayList{};
    QTest::newRow("letters spaced in twips") << QByteArray("{\\expnd6\\expndtw30 apart}\\par") << Edit(unchanged)
                                             << QByteArrayList{"\\expnd6\\expndtw30"} << QByteArrayList{};
    QTest::newRow("letters spaced in quarter points") << QByteArray("{\\expnd-2 close}\\par") << Edit(unchanged)
                                                      << QByteArrayList{"\\expnd-2\\expndtw-10"} << QByteArrayList{};

    // Styles: named by number, with what the style gives a paragraph that does not say otherwise.
    QTest::newRow("paragraph style") << QByteArray("\\pard\\s1\\qc\\keepn\\outlinelevel0 Head\\par") << Edit(unchanged)
                                     << QByteArrayList{"\\s1", "\\qc", "\\keepn", "\\outlinelevel0"}
                                     << QByteArrayList{"\\ql"};
    QTest::newRow("paragraph style named alone") << QByteArray("\\pard\\s1 Head\\par") << Edit(unchanged)
                                                 << QByteArrayList{"\\s1", "\\qc", "\\keepn", "\\outlinelevel0",
                                                                   "\\sl480\\slmult1"}
                                                 << QByteArrayList{};
    QTest::newRow("aligned left against the style") << QByteArray("\\pard\\s1 Head\\par") << alignAll(Qt::AlignLeft)
                                                    << QByteArrayList{"\\s1", "\\ql"} << QByteArrayList{"\\qc"};
    QTest::newRow("left without a style") << QByteArray("\\pard\\qc Head\\par") << alignAll(Qt::AlignLeft)
                                          << QByteArrayList{} << QByteArrayList{"\\qc", "\\ql", "\\s0"};
    QTest::newRow("kept together, widows allowed") << QByteArray("\\pard\\keep\\nowidctlpar Text\\par")
                                                   << Edit(unchanged) << QByteArrayList{"\\keep", "\\nowidctlpar"}
                                                   << QByteArrayList{"\\keepn", "\\widctlpar"};
    QTest::newRow("character style") << QByteArray("\\pard{\\cs5\\i word}\\par") << Edit(unchanged)
                                     << QByteArrayList{"\\cs5"} << QByteArrayList{};
    // Links: the file's whole instruction while the link still leads there, and its formatting
    // outside the field, where readers take a field's from.
    const QByteArray link = "\\pard{\\field{\\*\\fldinst HYPERLINK \"https://example.org/\" \\\\o \"Tip\" \\\\t \"_blank\"}"
                            "{\\fldrslt{\\fs28\\ul the link}}}\\par";
    const auto elsewhere = mergeAll([](QTextCharFormat& f) { f.setAnchorHref(u"https://elsewhere.example/"_qs); });
    QTest::newRow("link instruction") << link << Edit(unchanged)
                                      << QByteArrayList{"HYPERLINK \"https://example.org/\" \\\\o \"Tip\" \\\\t \"_blank\"",
                                                        "{\\fs28\\ul{\\field"}
                                      << QByteArrayList{};
    QTest::newRow("link sent elsewhere") << link << elsewhere
                                         << QByteArrayList{"HYPERLINK \"https://elsewhere.example/\""}
                                         << QByteArrayList{"\\\\o", "example.org"};
    QTest::newRow("automatic colour") << QByteArray("\\pard{\\cf0 auto}{none}\\par") << Edit(unchanged)
                                      << QByteArrayList{"\\cf0 auto", "\\fs24 none"} << QByteArrayList{};
}

void tst_SavedWords::writtenBack()
{
    QFETCH(QByteArray, body);
    QFETCH(Edit, edit);
    QFETCH(QByteArrayList, written);
    QFETCH(QByteArrayList, notWritten);

    QTextDocument document;
    rtf::read(kHeader + body + '}', document);
    edit(document);
    const QByteArray saved = rtf::write(document);
    const QByteArray text = saved.mid(saved.indexOf("\\pard"));
    for (const QByteArray& word : written)
        QVERIFY2(hasWord(text, word), QByteArray(word + " is missing from " + text).constData());
    for (const QByteArray& word : notWritten)
        QVERIFY2(!hasWord(text, word), QByteArray(word + " is written in " + text).constData());

    // What the save says reads as what it came from: a second save is the same.
    QTextDocument again;
    rtf::read(saved, again);
    QCOMPARE(rtf::write(again), saved);
}

void tst_SavedWords::listsAsTheFileDefinesThem()
{
    const QByteArray lists =
        "{\\*\\listtable{\\list\\listtemplateid7\\listhybrid{\\listlevel\\levelnfc2\\levelstartat1"
        "{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-360\\li720}\\listid300}"
        "{\\list\\listtemplateid8{\\listlevel\\levelnfc23{\\leveltext\\'01\\u-3913 ?;}{\\levelnumbers;}\\f2\\fi-360\\li720}"
        "\\listid301}}\n";
    const QByteArray overrides =
        "{\\*\\listoverridetable{\\listoverride\\listid300\\listoverridecount1"
        "{\\lfolevel\\listoverridestartat\\levelstartat4}\\ls5}{\\listoverride\\listid301\\listoverridecount0\\ls6}}\n";
    QTextDocument document;
    rtf::read(kHeader + lists + overrides
                  + "\\pard\\ls5\\fi-360\\li720 The fourth.\\par\\pard\\ls5\\fi-360\\li720 The fifth.\\par"
                    "\\pard\\ls6\\fi-360\\li720 A bullet.\\par\\pard Plain.\\par}",
              document);
    // The override starts the list at four, as the window shows it.
    QVERIFY2(rtf::visibleText(document).startsWith(u"    iv. The fourth.\n    v. The fifth.\n"_qs),
             qPrintable(rtf::visibleText(document)));

    // A list made here, beside the file's.
    QTextCursor cursor(document.lastBlock());
    cursor.createList(QTextListFormat::ListDecimal);
    const QByteArray saved = rtf::write(document);
    // The file's tables as they came, with the new list after them under numbers of its own.
    QVERIFY2(saved.contains(lists.chopped(3)), saved.constData());
    QVERIFY2(saved.contains(overrides.chopped(3)), saved.constData());
    QVERIFY(hasWord(saved, "\\listid302"));
    QVERIFY(hasWord(saved, "\\ls7"));
    QCOMPARE(saved.count("\\ls5"), 3); // the two paragraphs and the override table
    QCOMPARE(saved.count("\\ls6"), 2); // the paragraph's and the override table's
    QTextDocument again;
    rtf::read(saved, again);
    QCOMPARE(rtf::write(again), saved);
}

void tst_SavedWords::sectionsAndBreaks_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("paragraphs"); // as the window shows them
    QTest::addColumn<bool>("newPage");           // the second one starts a page when printed
    QTest::addColumn<QByteArrayList>("written");
    QTest::addColumn<QByteArrayList>("notWritten");

    QTest::newRow("section that follows on") << QByteArray("\\pard One\\par\\sect\\sectd\\sbknone\\pard Two\\par")
                                             << QStringList{u"One"_qs, u"Two"_qs} << false
                                             << QByteArrayList{"\\sect", "\\sbknone"} << QByteArrayList{"\\pagebb"};
    QTest::newRow("section on a new page") << QByteArray("\\pard One\\sect\\sectd\\pard Two\\par")
                                           << QStringList{u"One"_qs, u"Two"_qs} << true
                                           << QByteArrayList{"\\sect", "\\sectd"} << QByteArrayList{"\\pagebb"};
    QTest::newRow("sections inherit how they start")
        << QByteArray("\\sectd\\sbknone\\pard One\\par\\sect\\pard Two\\par") << QStringList{u"One"_qs, u"Two"_qs}
        << false << QByteArrayList{"\\sect"} << QByteArrayList{"\\pagebb"};
    QTest::newRow("column break in a paragraph") << QByteArray("\\pard Left.\\column Right.\\par")
                                                 << QStringList{u"Left."_qs, u"Right."_qs} << false
                                                 << QByteArrayList{"\\column"} << QByteArrayList{"\\pagebb"};
    QTest::newRow("page break opening a paragraph") << QByteArray("\\pard One\\par\\page Two\\par")
                                                    << QStringList{u"One"_qs, u"Two"_qs} << true
                                                    << QByteArrayList{"\\pagebb"} << QByteArrayList{"\\page"};
}

void tst_SavedWords::sectionsAndBreaks()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, paragraphs);
    QFETCH(bool, newPage);
    QFETCH(QByteArrayList, written);
    QFETCH(QByteArrayList, notWritten);

    QTextDocument document;
    rtf::read(kHeader + body + '}', document);
    QStringList shown;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        shown.append(rtf::shownText(block));
    QCOMPARE(shown, paragraphs);
    QCOMPARE(bool(document.findBlockByNumber(1).blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore),
             newPage);
    const QByteArray saved = rtf::write(document);
    const QByteArray text = saved.mid(saved.indexOf("\\pard"));
    for (const QByteArray& word : written)
        QVERIFY2(hasWord(saved, word), QByteArray(word + " is missing from " + text).constData());
    for (const QByteArray& word : notWritten)
        QVERIFY2(!hasWord(text, word), QByteArray(word + " is written in " + text).constData());
    QTextDocument again;
    rtf::read(saved, again);
    QCOMPARE(rtf::write(again), saved);
}

void tst_SavedWords::stylesTravelWithACopy_data()
{
    QTest::addColumn<QByteArray>("target"); // the document pasted into
    QTest::addColumn<QByteArrayList>("written");
    QTest::addColumn<QByteArrayList>("notWritten");

    const QByteArray plain = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard Own text.\\par}";
    QTest::newRow("into a document without styles")
        << plain << QByteArrayList{"{\\stylesheet", "Heading 1;", "Emphasis;", "\\s1", "\\cs5"}
        << QByteArrayList{"Normal;", "\\s0"}; // its standard style would change the document's own text
    QTest::newRow("into a document with styles of those names")
        << QByteArray("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\stylesheet{\\s0 Normal;}{\\s7\\fs40 heading 1;}"
                      "{\\*\\cs9\\i emphasis;}}\\pard Own text.\\par}")
        << QByteArrayList{"\\s7", "\\cs9"} << QByteArrayList{"\\s1", "\\cs5", "Heading 1;"};
    // The styles it has none of come along, numbered after its own, as word processors bring them.
    QTest::newRow("into a document with other styles")
        << QByteArray("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\stylesheet{\\s0 Normal;}{\\s3 Quote;}}\\pard Own.\\par}")
        << QByteArrayList{"Quote;", "{\\s4\\qc", "Heading 1;", "{\\*\\cs5", "Emphasis;", "\\pard\\s4"}
        << QByteArrayList{"\\s1", "{\\s0 Normal;}{\\s0"};
    QTest::newRow("into a document whose styles leave no number free")
        << QByteArray("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\stylesheet{\\s0 Normal;}{\\s2147483647 Quote;}}"
                      "\\pard Own.\\par}")
        << QByteArrayList{"Quote;"} << QByteArrayList{"Heading 1;", "\\s-"};
}

void tst_SavedWords::stylesTravelWithACopy()
{
    QFETCH(QByteArray, target);
    QFETCH(QByteArrayList, written);
    QFETCH(QByteArrayList, notWritten);

    QTextDocument source;
    rtf::read(kHeader + "\\pard\\s1 Head\\par\\pard Body {\\cs5\\i word}\\par}", source);
    QTextCursor selection(&source);
    selection.select(QTextCursor::Document);
    // What Copy puts on the clipboard names the styles and holds their sheet, for any program.
    const QByteArray copied = rtf::writeSelection(selection);
    QVERIFY2(hasWord(copied, "{\\stylesheet") && hasWord(copied, "\\s1") && hasWord(copied, "\\cs5"),
             copied.constData());

    QTextDocument pasted;
    rtf::read(target, pasted);
    QTextCursor at(&pasted);
    at.movePosition(QTextCursor::End);
    rtf::insert(copied, at);
    const QByteArray saved = rtf::write(pasted);
    for (const QByteArray& word : written)
        QVERIFY2(hasWord(saved, word), QByteArray(word + " is missing from " + saved).constData());
    for (const QByteArray& word : notWritten)
        QVERIFY2(!hasWord(saved, word), QByteArray(word + " is written in " + saved).constData());
}

void tst_SavedWords::aPasteKeepsTheWidowControlItsStylesGive_data()
{
    QTest::addColumn<QByteArray>("sheet"); // of the copy, whose paragraph is in style 2
    QTest::addColumn<QByteArray>("written"); // on that paragraph in the save, empty for none

    QTest::newRow("from the standard style")
        << QByteArray("{\\s0\\widctlpar Normal;}{\\s2\\sbasedon0 Quote;}") << QByteArray("\\widctlpar");
    QTest::newRow("from a style between")
        << QByteArray("{\\s0\\widctlpar Normal;}{\\s1\\sbasedon0\\nowidctlpar Base;}{\\s2\\sbasedon1 Quote;}")
        << QByteArray("\\nowidctlpar");
    QTest::newRow("styles based on each other in a circle")
        << QByteArray("{\\s1\\sbasedon2 Base;}{\\s2\\sbasedon1 Quote;}") << QByteArray();
}

void tst_SavedWords::aPasteKeepsTheWidowControlItsStylesGive()
{
    QFETCH(QByteArray, sheet);
    QFETCH(QByteArray, written);

    // The document pasted into says the opposite in its standard style.
    QTextDocument target;
    rtf::read("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\stylesheet{\\s0\\nowidctlpar Normal;}}\\pard Own.\\par}", target);
    QTextCursor at(&target);
    at.movePosition(QTextCursor::End);
    at.insertBlock();
    rtf::insert("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\stylesheet" + sheet + "}\\pard\\s2 Quoted.\\par}", at);
    const QByteArray saved = rtf::write(target);
    const qsizetype paragraph = saved.lastIndexOf("\\pard", saved.indexOf("Quoted."));
    const QByteArray words = saved.mid(paragraph, saved.indexOf("Quoted.") - paragraph);
    if (written.isEmpty())
        QVERIFY2(!hasWord(words, "\\widctlpar") && !hasWord(words, "\\nowidctlpar"), saved.constData());
    else
        QVERIFY2(hasWord(words, written), saved.constData());
}

QTEST_MAIN(tst_SavedWords)
#include "tst_savedwords.moc"
