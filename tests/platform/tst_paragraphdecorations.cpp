#include "platform/RichTextBox.h"
#include "rtf/Codec.h"
#include "rtf/FormatProperties.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextList>

using quillstow::platform::RichTextBox;
namespace rtf = quillstow::rtf;

namespace {

const QByteArray kHeader = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}}";
const QByteArray kLists =
    "{\\*\\listtable{\\list\\listtemplateid1"
    "{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}}"
    "{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'04\\'00.\\'01.;}{\\levelnumbers\\'01\\'03;}}\\listid1}"
    "{\\list\\listtemplateid3{\\listlevel\\levelnfc0\\levelstartat5{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}}"
    "\\listid3}}"
    "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}"
    "{\\listoverride\\listid3\\listoverridecount0\\ls3}}";

QTextBlock blockWith(const QTextDocument& document, const QString& text)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.text() == text)
            return block;
    }
    return {};
}

// The part of `image` that holds its ink: a marker drawn where the file puts it and one Qt
// draws before the text are compared as glyphs, wherever they stand.
QImage inked(const QImage& image)
{
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 250)
                ink |= QRect(x, y, 1, 1);
    return image.copy(ink);
}

// What the box shows left of the paragraph's first line: its marker, and nothing else.
QImage markerArea(RichTextBox& box, const QTextBlock& block)
{
    // The scroll range is known once the box is laid out and shown.
    box.show();
    box.document()->documentLayout()->documentSize();
    QCoreApplication::processEvents();
    box.setTextCursor(QTextCursor(block));
    box.ensureCursorVisible();
    const QImage shot = box.viewport()->grab().toImage();
    const QRectF rect = box.document()->documentLayout()->blockBoundingRect(block);
    const QTextLine line = block.layout()->lineAt(0);
    const QRectF area(0, rect.top() + line.y() - box.verticalScrollBar()->value(),
                      rect.left() + line.naturalTextRect().left() - 2, line.height());
    return inked(shot.copy(area.toAlignedRect()));
}

bool hasInk(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                return true;
    return false;
}

// A box that shows `text` as the marker of the paragraph `at`, drawn by Qt itself: the
// paragraph's list becomes one of Qt's own, with empty items before it to reach the number.
void showNatively(RichTextBox& box, const QTextDocument& document, const QString& at, const QString& text)
{
    box.setDocument(document.clone(&box));
    QTextBlock block = blockWith(*box.document(), at);
    QVERIFY(block.textList());
    qsizetype digits = text.size() - 1;
    while (digits > 0 && text.at(digits - 1).isDigit())
        --digits;
    qsizetype end = digits;
    while (end < text.size() && text.at(end).isDigit())
        ++end;
    QTextListFormat format = block.textList()->format();
    format.setStyle(QTextListFormat::ListDecimal);
    format.setNumberPrefix(text.left(digits));
    format.setNumberSuffix(text.sliced(end));
    format.clearProperty(rtf::kListNumberStyle);
    QTextList* list = block.textList();
    list->setFormat(format);
    const int wanted = text.sliced(digits, end - digits).toInt();
    QTextCursor cursor(block);
    while (list->itemNumber(blockWith(*box.document(), at)) + 1 < wanted)
        cursor.insertBlock();
}

void compareMarker(const QByteArray& rtfText, const QString& at, const QString& shown, RichTextBox* edited = nullptr)
{
    RichTextBox ours;
    ours.resize(500, 300);
    if (!edited)
        rtf::read(rtfText, *ours.document());
    RichTextBox& box = edited ? *edited : ours;
    RichTextBox reference;
    reference.resize(box.size());
    showNatively(reference, *box.document(), at, shown);
    const QImage mine = markerArea(box, blockWith(*box.document(), at));
    const QImage expected = markerArea(reference, blockWith(*reference.document(), at));
    QVERIFY2(hasInk(expected), qPrintable(at));
    QVERIFY2(mine == expected, qPrintable(u"\"%1\" should show %2"_qs.arg(at, shown)));
}

} // namespace

class tst_ParagraphDecorations final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsTheFilesNumbers_data();
    void showsTheFilesNumbers();
    void numbersFollowEdits();
    void bordersAsTheFileGives_data();
    void bordersAsTheFileGives();
    void textUpAndDownItsCell_data();
    void textUpAndDownItsCell();
};

void tst_ParagraphDecorations::showsTheFilesNumbers_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("at");
    QTest::addColumn<QString>("shown");

    QTest::newRow("level that starts at five")
        << QByteArray(kHeader + kLists + "\\pard\\ls3 five\\par\\pard\\ls3 six\\par}") << u"six"_qs << u"6."_qs;
    QTest::newRow("older numbering with a start")
        << QByteArray(kHeader + "\\pard{\\*\\pn\\pnlvlbody\\pndec\\pnstart3{\\pntxta )}}three\\par}") << u"three"_qs
        << u"3)"_qs;
    QTest::newRow("level text with the parent's number")
        << QByteArray(kHeader + kLists + "\\pard\\ls1 one\\par\\pard\\ls1 two\\par\\pard\\ls1\\ilvl1 x\\par"
                      "\\pard\\ls1\\ilvl1 y\\par}")
        << u"y"_qs << u"2.2."_qs;
    QByteArray longList = kHeader + kLists;
    for (int i = 1; i <= 620; ++i)
        longList += "\\pard\\ls1 item " + QByteArray::number(i) + "\\par";
    QTest::newRow("long list goes on counting") << QByteArray(longList + "}") << u"item 612"_qs << u"612."_qs;
}

void tst_ParagraphDecorations::showsTheFilesNumbers()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, at);
    QFETCH(QString, shown);
    compareMarker(rtf, at, shown);
}

void tst_ParagraphDecorations::numbersFollowEdits()
{
    // A new item typed above the first one takes its number; the ones below count on.
    RichTextBox box;
    box.resize(500, 300);
    rtf::read(kHeader + kLists + "\\pard\\ls3 five\\par\\pard\\ls3 six\\par}", *box.document());
    box.setTextCursor(QTextCursor(blockWith(*box.document(), u"five"_qs)));
    QTest::keyClick(&box, Qt::Key_Return);
    QTest::keyClick(&box, Qt::Key_Up);
    QTest::keyClicks(&box, u"new"_qs);
    compareMarker({}, u"new"_qs, u"5."_qs, &box);
    compareMarker({}, u"six"_qs, u"7."_qs, &box);
}

void tst_ParagraphDecorations::bordersAsTheFileGives_data()
{
    QTest::addColumn<QByteArray>("words");
    QTest::addColumn<bool>("above");
    QTest::addColumn<bool>("below");
    QTest::addColumn<bool>("shared"); // the paragraph after it has the same borders

    QTest::newRow("bottom") << QByteArray("\\brdrb\\brdrs\\brdrw30") << false << true << false;
    QTest::newRow("top, double") << QByteArray("\\brdrt\\brdrdb\\brdrw15") << true << false << false;
    QTest::newRow("box") << QByteArray("\\box\\brdrs") << true << true << false;
    QTest::newRow("none") << QByteArray("\\brdrb\\brdrnone") << false << false << false;
    // The two share one box, with no line between them.
    QTest::newRow("box shared with the next") << QByteArray("\\box\\brdrs") << true << false << true;
}

void tst_ParagraphDecorations::bordersAsTheFileGives()
{
    // A line right above or below the paragraph, across most of the box: a border. The
    // paragraphs around it, far apart, have none.
    QFETCH(QByteArray, words);
    QFETCH(bool, above);
    QFETCH(bool, below);
    RichTextBox box;
    box.resize(500, 300);
    box.show();
    QFETCH(bool, shared);
    rtf::read(kHeader + "\\pard\\sa400 before\\par\\pard\\sa400 " + words + " framed\\par\\pard "
                  + (shared ? words + " " : QByteArray()) + "after\\par}",
              *box.document());
    box.document()->documentLayout()->documentSize();
    QCoreApplication::processEvents();
    const QImage shot = box.viewport()->grab().toImage();
    const QRectF rect = box.document()->documentLayout()->blockBoundingRect(blockWith(*box.document(), u"framed"_qs));
    const auto lineAt = [&shot](qreal top, qreal bottom) {
        for (int y = qMax(0, qFloor(top)); y <= qMin(shot.height() - 1, qCeil(bottom)); ++y) {
            int dark = 0;
            for (int x = 0; x < shot.width(); ++x)
                dark += qGray(shot.pixel(x, y)) < 160 ? 1 : 0;
            if (dark > shot.width() / 2)
                return true;
        }
        return false;
    };
    QCOMPARE(lineAt(rect.top() - 5, rect.top() + 1), above);
    QCOMPARE(lineAt(rect.bottom() - 1, rect.bottom() + 5), below);
    QVERIFY(!lineAt(0, rect.top() - 6));
}

void tst_ParagraphDecorations::textUpAndDownItsCell_data()
{
    QTest::addColumn<QByteArray>("flow");
    QTest::addColumn<int>("runs"); // 0 across, 1 up from the foot, -1 down from the top
    QTest::newRow("up") << QByteArray("\\cltxbtlr") << 1;
    QTest::newRow("down") << QByteArray("\\cltxtbrl") << -1;
    QTest::newRow("across") << QByteArray() << 0;
}

// The first cell's word, seen in the box: taller than wide when it runs up or down the cell,
// at the cell's foot when it runs up and at its top when it runs down.
void tst_ParagraphDecorations::textUpAndDownItsCell()
{
    QFETCH(QByteArray, flow);
    QFETCH(int, runs);
    RichTextBox box;
    box.resize(500, 300);
    box.show();
    rtf::read(kHeader + "\\pard before\\par\\trowd" + flow + "\\cellx1400\\cellx5000\\pard\\intbl Upward\\cell "
                  "one\\par two\\par three\\par four\\par five\\par six\\cell\\row\\pard after\\par}",
              *box.document());
    box.document()->documentLayout()->documentSize();
    QCoreApplication::processEvents();
    const QImage shot = box.viewport()->grab().toImage();
    const QAbstractTextDocumentLayout& layout = *box.document()->documentLayout();
    const QRectF first = layout.blockBoundingRect(blockWith(*box.document(), u"one"_qs));
    const QRectF last = layout.blockBoundingRect(blockWith(*box.document(), u"six"_qs));
    // The first cell: left of the second one's text, as tall as its six lines.
    const QRect cell = QRectF(QPointF(0, first.top()), QPointF(first.left() - 4, last.bottom())).toAlignedRect();
    QRect ink;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            if (qGray(shot.pixel(x, y)) < 128)
                ink |= QRect(x, y, 1, 1);
    QVERIFY(!ink.isEmpty());
    if (runs == 0) {
        QVERIFY2(ink.width() > ink.height(), "the word runs across");
        return;
    }
    QVERIFY2(ink.height() > 2 * ink.width(), qPrintable(u"ink %1 by %2"_qs.arg(ink.width()).arg(ink.height())));
    const bool nearFoot = ink.center().y() > cell.center().y();
    QCOMPARE(nearFoot, runs > 0);
}

QTEST_MAIN(tst_ParagraphDecorations)
#include "tst_paragraphdecorations.moc"
