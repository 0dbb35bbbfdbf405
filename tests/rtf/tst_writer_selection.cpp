// A selection is written straight from its document, without copying it first; what it
// writes must be what a copy of the selection holds, which is what Qt's own copy and paste
// and every earlier version of the clipboard gave, but for a first paragraph copied whole:
// that one carries its format (its style, its list) as its mark does in word processors.

#include "rtf/Codec.h"

#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QTextTable>

using namespace quillstow;

namespace {

// The selection copied into a document of its own, then written as a selection of all of
// it (a whole document would end with a paragraph mark, a selection does not).
QByteArray writtenFromCopy(const QTextCursor& cursor)
{
    const QTextDocument& source = *cursor.document();
    QTextDocument copy;
    // A fragment carries text and formats but not the settings of its document. Without these
    // three lines the copy would fall back to Qt's own defaults, and the two outputs could differ
    // in font size or indents for reasons that have nothing to do with the selection.
    copy.setDefaultFont(source.defaultFont());
    copy.setIndentWidth(source.indentWidth());
    copy.setDefaultTextOption(source.defaultTextOption());
    QTextCursor all(&copy);
    all.insertFragment(cursor.selection());
    // The cursor is reused: after the insertion it selects everything, from the first position to
    // the last.
    all.select(QTextCursor::Document);
    return rtf::writeSelection(all);
}

// Paragraphs of several alignments and runs, a numbered and a bulleted list, a table, and
// a paragraph whose bold run was split by typing into it.
void fill(QTextDocument& document)
{
    document.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 11));
    // Set so that nothingOfTheRestOfTheDocument() can check that the title stays out of a
    // selection.
    document.setMetaInformation(QTextDocument::DocumentTitle, QStringLiteral("Title"));
    QTextCursor cursor(&document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat mono;
    mono.setFontFamilies({QStringLiteral("DejaVu Sans Mono")});
    mono.setFontPointSize(14);
    cursor.setBlockFormat(centred);
    cursor.insertText(QStringLiteral("Heading "), bold);
    cursor.insertText(QStringLiteral("plain"));
    // Passing a format of its own ends the centring, which insertBlock() without an argument would
    // carry over.
    cursor.insertBlock(QTextBlockFormat());
    cursor.insertText(QStringLiteral("alpha "));
    cursor.insertText(QStringLiteral("beta"), mono);
    cursor.insertText(QStringLiteral(" gamma"));
    // The two lists follow each other directly and have the same item texts, so a selection can
    // run from one into the other, and a search for an item finds the one in the numbered list.
    for (const auto style : {QTextListFormat::ListDecimal, QTextListFormat::ListDisc}) {
        cursor.insertBlock(QTextBlockFormat());
        QTextList* list = cursor.createList(style);
        cursor.insertText(QStringLiteral("item one"));
        for (const QString& item : {QStringLiteral("item two"), QStringLiteral("item three")}) {
            cursor.insertBlock();
            list->add(cursor.block());
            cursor.insertText(item);
        }
    }
    // A default block format belongs to no list, so the text before the table is an ordinary
    // paragraph again.
    cursor.insertBlock(QTextBlockFormat());
    cursor.setBlockFormat(QTextBlockFormat());
    cursor.insertText(QStringLiteral("before table"));
    QTextTable* table = cursor.insertTable(2, 2);
    // Cells are numbered row by row: 3 is row 1, column 1, the last one.
    for (int cell = 0; cell < 4; ++cell)
        table->cellAt(cell / 2, cell % 2).firstCursorPosition().insertText(
            QStringLiteral("cell %1 text").arg(cell));
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("after table"));
    cursor.insertBlock(centred);
    cursor.insertText(QStringLiteral("boldrun"), bold);
    cursor.insertBlock(QTextBlockFormat());
    cursor.insertText(QStringLiteral("last line"));
    // Typed into the middle of the bold run: the run is now three fragments of one format.
    QTextCursor typing = document.find(QStringLiteral("boldrun"));
    // Four characters in is between "bold" and "run". Setting the position without keeping the
    // anchor drops the selection that find() made, so typing inserts instead of replacing the
    // word. The text then reads "bold-typed-run", which is why the rows below search for "bold-"
    // and "-run".
    typing.setPosition(typing.selectionStart() + 4);
    typing.insertText(QStringLiteral("-typed-"), bold);
}

// Finds the first occurrence from the start of the document, ignoring case. Text that is not there
// gives -1 whatever the offset, and asCopied() then fails on its check of the range instead of
// comparing some other selection.
int positionOf(const QTextDocument& document, const QString& text, int offset = 0)
{
    const QTextCursor found = document.find(text);
    return found.isNull() ? -1 : found.selectionStart() + offset;
}

} // namespace

class tst_WriterSelection final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void asCopied_data();
    void asCopied();
    void aWholeFirstParagraphCarriesItsFormat_data();
    void aWholeFirstParagraphCarriesItsFormat();
    void rangeIntoATableTakesTheTable();
    void nothingOfTheRestOfTheDocument();
};

// The rows hold bare positions, worked out on a document that is gone when the test runs. They fit
// only because fill() builds the same text each time; a change there moves them along, except for
// offsets that count across paragraphs.
void tst_WriterSelection::asCopied_data()
{
    QTextDocument document;
    fill(document);
    // characterCount() includes the final paragraph separator, so the last position a cursor can
    // take is one less.
    const int end = document.characterCount() - 1;
    auto at = [&document](const QString& text, int offset = 0) { return positionOf(document, text, offset); };
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::newRow("whole document") << 0 << end;
    QTest::newRow("inside one run") << at(u"Heading"_qs, 2) << at(u"Heading"_qs, 5);
    QTest::newRow("from the start, into the second paragraph") << 0 << at(u"beta"_qs, 2);
    QTest::newRow("across runs and paragraphs") << at(u"Heading"_qs, 3) << at(u"gamma"_qs, 3);
    QTest::newRow("a whole paragraph, not the first")
        << at(u"alpha"_qs) << at(u"gamma"_qs, 5);
    QTest::newRow("ending where a paragraph starts") << at(u"alpha"_qs) << at(u"item one"_qs);
    // "gamma" ends its paragraph, so the selection begins with nothing but the paragraph's end.
    QTest::newRow("starting at a paragraph's end") << at(u"gamma"_qs, 5) << at(u"item one"_qs, 4);
    QTest::newRow("inside a list item") << at(u"item two"_qs, 2) << at(u"item two"_qs, 6);
    QTest::newRow("second and third items") << at(u"item two"_qs) << at(u"item three"_qs, 10);
    // The offset counts into the bulleted list: 10 for "item three", 1 for its end, 8 for "item
    // one" and 1 for its end make 20, where the next "item two" starts, and 24 is after its
    // "item".
    QTest::newRow("from one list into the next") << at(u"item three"_qs, 3) << at(u"item three"_qs, 24);
    QTest::newRow("over the whole table") << at(u"before"_qs, 3) << at(u"after"_qs, 5);
    // "before table" has 12 characters, so the selection starts behind the last of them, directly
    // before the table.
    QTest::newRow("from the table's paragraph end") << at(u"before table"_qs, 12) << end;
    QTest::newRow("inside one cell") << at(u"cell 2"_qs, 2) << at(u"cell 2"_qs, 9);
    // Starts in the first of the three bold fragments and ends in the third, which the copy may
    // hold as a single run.
    QTest::newRow("a run split by typing") << at(u"bold-"_qs, 1) << at(u"-run"_qs, 3);
    QTest::newRow("to the end") << at(u"bold-"_qs) << end;
}

void tst_WriterSelection::asCopied()
{
    QFETCH(int, start);
    QFETCH(int, end);
    QVERIFY(start >= 0 && end > start);
    QTextDocument document;
    fill(document);
    QTextCursor cursor(&document);
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    const QByteArray straight = rtf::writeSelection(cursor);
    const QTextBlock first = document.findBlock(start);
    if (start == 0 || start != first.position() || end < first.position() + first.length())
        QCOMPARE(QString::fromLatin1(straight), QString::fromLatin1(writtenFromCopy(cursor)));
    QCOMPARE(rtf::writeRange(document, start, end), straight);
}

void tst_WriterSelection::aWholeFirstParagraphCarriesItsFormat_data()
{
    QTest::addColumn<QString>("from"); // the paragraph the selection starts at
    QTest::addColumn<QByteArray>("format"); // words its paragraph starts with, in a paste

    QTest::newRow("centred") << u"bold-typed-run"_qs << QByteArray("\\pard\\qc{\\b bold-typed-run}");
    QTest::newRow("list item") << u"item two"_qs << QByteArray("\\ls1\\ilvl0{\\listtext\\pard\\plain 1.\\tab}{");
}

void tst_WriterSelection::aWholeFirstParagraphCarriesItsFormat()
{
    QFETCH(QString, from);
    QFETCH(QByteArray, format);
    QTextDocument document;
    fill(document);
    QTextCursor cursor(&document);
    cursor.setPosition(positionOf(document, from));
    cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    QByteArray written = rtf::writeSelection(cursor);
    QVERIFY2(written.replace('\n', "").contains(format), written.constData());
}

void tst_WriterSelection::rangeIntoATableTakesTheTable()
{
    QTextDocument document;
    fill(document);
    const int start = positionOf(document, u"before"_qs);
    // The end lies inside the second cell of the first row, yet the last cell of the table is
    // expected too: a range that enters a table from outside takes all of it.
    const int end = positionOf(document, u"cell 1"_qs, 2);
    const QByteArray rtf = rtf::writeRange(document, start, end);
    QVERIFY2(rtf.contains("cell 3 text") && rtf.contains("\\row"), rtf.constData());
}

void tst_WriterSelection::nothingOfTheRestOfTheDocument()
{
    QTextDocument document;
    fill(document);
    // The range is exactly the four letters of "beta", with text before and after it in the same
    // paragraph.
    const QByteArray rtf = rtf::writeRange(document, positionOf(document, u"beta"_qs),
                                           positionOf(document, u"beta"_qs, 4));
    QVERIFY2(rtf.contains("beta"), rtf.constData());
    // Besides the neighbouring text this covers the header: a title or a list table has no place
    // there when the range does not need it, and "cell" would also match the control words of a
    // table.
    for (const char* elsewhere : {"alpha", "gamma", "Heading", "item", "Title", "listtable", "cell"})
        QVERIFY2(!rtf.contains(elsewhere), elsewhere);
}

QTEST_MAIN(tst_WriterSelection)
#include "tst_writer_selection.moc"
