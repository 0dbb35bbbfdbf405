// The rich-text box lays its document out itself. What a person sees and how the caret moves
// must be what Qt's own layout gives the same document: these show both, side by side, and
// compare the pixels and the caret. An edit must cost what it touches, in a long document
// as in a short one.

#include "platform/DocumentLayout.h"
#include "platform/RichTextBox.h"
#include "rtf/Codec.h"
#include "support/PdfPages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include <algorithm>
#include <functional>
#include <vector>

using quillstow::platform::DocumentLayout;
using quillstow::platform::RichTextBox;
namespace rtf = quillstow::rtf;

namespace {

constexpr int kWrap = 430;
const QSize kViewport(460, 300);

QString words(int paragraph, int count)
{
    static const QStringList vocabulary = {u"lorem"_qs, u"ipsum"_qs, u"dolor"_qs, u"sit"_qs, u"amet"_qs,
                                           u"consectetur"_qs, u"adipiscing"_qs, u"elit"_qs, u"café"_qs,
                                           u"naïve"_qs, u"Grüße"_qs, u"tempor"_qs};
    QString text;
    for (int i = 0; i < count; ++i)
        text += vocabulary[(paragraph * 7 + i * 3) % vocabulary.size()] + u' ';
    return text;
}

// A list numbered as files number them, which the box draws the numbers of.
const QByteArray kNumberedList =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}}"
    "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}"
    "{\\levelnumbers\\'01;}}\\listid1}}{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}"
    "\\pard\\ls1 first item\\par\\pard\\ls1 second item\\par\\pard\\ls1 third item\\par}";

QByteArray fixture(const char* name)
{
    QFile file(QFINDTESTDATA(QString::fromLatin1("../rtf/fixtures/reader/") + QString::fromLatin1(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Paragraphs with what a flow must place: spacing, indents, each kind of line height,
// alignments, tab stops, a background, Qt's own lists and numbered lists as files bring
// them, a picture, and tables as files bring them (merged cells, a table in a cell, an empty
// paragraph right before one).
void fill(QTextDocument& document, int paragraphs, bool withTables = true)
{
    document.addResource(QTextDocument::ImageResource, QUrl(u"picture"_qs), [] {
        QImage image(60, 40, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        return image;
    }());
    QTextCursor cursor(&document);
    for (int p = 0; p < paragraphs; ++p) {
        QTextBlockFormat block;
        switch (p % 12) {
        case 1: block.setTopMargin(12); block.setBottomMargin(6); break;
        case 2: block.setLeftMargin(40); block.setRightMargin(20); block.setTextIndent(-20); break;
        case 3: block.setAlignment(Qt::AlignHCenter); break;
        case 4: block.setAlignment(Qt::AlignRight); break;
        case 5: block.setAlignment(Qt::AlignJustify); break;
        case 6: block.setLineHeight(150, QTextBlockFormat::ProportionalHeight); break;
        case 7: block.setLineHeight(22.5, QTextBlockFormat::FixedHeight); break;
        case 8: block.setLineHeight(30, QTextBlockFormat::MinimumHeight); break;
        case 9: block.setTabPositions({QTextOption::Tab(100, QTextOption::LeftTab), QTextOption::Tab(250, QTextOption::RightTab)}); break;
        case 10: block.setBackground(QColor(255, 250, 200)); block.setTopMargin(7.3); break;
        case 11: block.setBottomMargin(9.6); break;
        default: break;
        }
        if (p > 0)
            cursor.insertBlock(block);
        else
            cursor.setBlockFormat(block);
        QTextCharFormat format;
        format.setFontPointSize(p % 5 == 0 ? 15 : p % 3 == 0 ? 9 : 11);
        format.setFontWeight(p % 4 == 0 ? QFont::Bold : QFont::Normal);
        format.setFontFamilies({p % 2 ? u"Liberation Serif"_qs : u"Liberation Sans"_qs});
        cursor.insertText(p % 12 == 9 ? u"a\tb\tc "_qs : QString(), format);
        cursor.insertText(words(p, 3 + (p * 5) % 40), format);
        if (p % 40 == 20) {
            QTextListFormat list;
            list.setStyle(p % 80 == 20 ? QTextListFormat::ListDisc : QTextListFormat::ListUpperAlpha);
            list.setIndent(1 + p % 3);
            cursor.createList(list);
            for (int item = 0; item < 3; ++item) {
                cursor.insertBlock();
                cursor.insertText(words(p + item, 6));
            }
            cursor.insertBlock(QTextBlockFormat()); // out of the list again
        }
        if (p % 400 == 200)
            rtf::insert(kNumberedList, cursor);
        if (p == paragraphs / 4) {
            QTextImageFormat picture;
            picture.setName(u"picture"_qs);
            cursor.insertImage(picture);
            cursor.insertText(words(p, 10));
        }
        if (withTables && p == paragraphs / 3) {
            cursor.insertBlock(QTextBlockFormat()); // stays empty, right before the table
            rtf::insert(fixture("libreoffice-merged-table.rtf"), cursor);
        }
        if (withTables && p == paragraphs / 2)
            rtf::insert(fixture("libreoffice-nested-table.rtf"), cursor);
    }
}

// The box, and beside it a plain text edit with Qt's own layout over a copy of the same
// document, at the same size and wrap width, without a caret.
struct SideBySide {
    RichTextBox box;
    QTextEdit plain;

    explicit SideBySide(const std::function<void(QTextDocument&)>& build)
    {
        build(*box.document());
        plain.setDocument(box.document()->clone(&plain));
        // Fonts are taken for the device painted on, as in the box.
        plain.document()->documentLayout()->setPaintDevice(plain.viewport());
        for (QTextEdit* edit : {static_cast<QTextEdit*>(&box), &plain}) {
            edit->setTextCursor(QTextCursor(edit->document()));
            edit->setLineWrapMode(QTextEdit::FixedPixelWidth);
            edit->setLineWrapColumnOrWidth(kWrap);
            edit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            edit->setCursorWidth(0);
            edit->resize(kViewport);
            edit->show();
            edit->viewport()->resize(kViewport);
        }
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QVERIFY(QTest::qWaitForWindowExposed(&plain));
        settle();
    }
    void settle()
    {
        QApplication::processEvents();
        if (auto* layout = qobject_cast<DocumentLayout*>(box.document()->documentLayout()))
            layout->finishLayout();
        plain.document()->documentLayout()->documentSize(); // Qt's lays everything out
        QApplication::processEvents();
    }
};

void press(QTextEdit& edit, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(&edit, Qt::Key(key), modifiers);
}

} // namespace

class tst_DocumentLayout final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showsWhatQtsLayoutShows_data();
    void showsWhatQtsLayoutShows();
    void caretMovesAsWithQtsLayout();
    void pointsWhereQtsLayoutPoints();
    void scrollBarReachesTheEnd();
    void editCostsWhatItTouches_data();
    void editCostsWhatItTouches();
    void formatOverEverythingLaysOutOnce();
    void widthChangesWhileOpeningLayOutNothingUnseen_data();
    void widthChangesWhileOpeningLayOutNothingUnseen();
    void estimatesFollowTheWidth();
    void longParagraphShowsAndTypesAsAShortOne();
    void savedFileKnowsNothingOfTheLayout();
    void printsTheSamePagesWhateverIsLaidOut();
};

void tst_DocumentLayout::showsWhatQtsLayoutShows_data()
{
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::newRow("nothing selected") << 0 << 0;
    QTest::newRow("across paragraphs") << 120 << 900;
    QTest::newRow("into a table") << 3000 << 5200;
    QTest::newRow("everything") << 0 << -1;
}

// Pixel for pixel, at the top, in the middle and at the end, with a selection painted.
void tst_DocumentLayout::showsWhatQtsLayoutShows()
{
    QFETCH(int, anchor);
    QFETCH(int, position);
    SideBySide both([](QTextDocument& document) { fill(document, 160); });
    const int end = both.box.document()->characterCount() - 1;
    for (QTextEdit* edit : {static_cast<QTextEdit*>(&both.box), &both.plain}) {
        QTextCursor cursor(edit->document());
        cursor.setPosition(qMin(anchor, end));
        cursor.setPosition(position < 0 ? end : qMin(position, end), QTextCursor::KeepAnchor);
        edit->setTextCursor(cursor);
    }
    both.settle();
    QCOMPARE(both.box.verticalScrollBar()->maximum(), both.plain.verticalScrollBar()->maximum());
    const int maximum = both.box.verticalScrollBar()->maximum();
    for (const int at : {0, maximum / 3, maximum / 2, maximum}) {
        both.box.verticalScrollBar()->setValue(at);
        both.plain.verticalScrollBar()->setValue(at);
        QApplication::processEvents();
        const QImage mine = both.box.viewport()->grab().toImage();
        const QImage qts = both.plain.viewport()->grab().toImage();
        QVERIFY2(mine == qts, qPrintable(u"scrolled to %1 of %2"_qs.arg(at).arg(maximum)));
    }
}

// Line by line, page by page, to the ends and back: the caret lands where it lands with Qt.
void tst_DocumentLayout::caretMovesAsWithQtsLayout()
{
    SideBySide both([](QTextDocument& document) { fill(document, 120); });
    const std::vector<std::pair<int, Qt::KeyboardModifiers>> keys = {
        {Qt::Key_Down, {}},      {Qt::Key_Down, {}},     {Qt::Key_End, {}},      {Qt::Key_Down, {}},
        {Qt::Key_PageDown, {}},  {Qt::Key_PageDown, {}}, {Qt::Key_Up, {}},       {Qt::Key_PageDown, {}},
        {Qt::Key_PageDown, {}},  {Qt::Key_PageDown, {}}, {Qt::Key_PageDown, {}}, {Qt::Key_Down, {}},
        {Qt::Key_PageUp, {}},    {Qt::Key_Right, {}},    {Qt::Key_Up, {}},       {Qt::Key_End, Qt::ControlModifier},
        {Qt::Key_PageUp, {}},    {Qt::Key_Up, {}},       {Qt::Key_Home, {}},     {Qt::Key_Home, Qt::ControlModifier},
        {Qt::Key_Down, Qt::ShiftModifier}, {Qt::Key_PageDown, Qt::ShiftModifier},
    };
    // Through the tables too: from where each starts.
    for (int round = 0; round < 12; ++round) {
        for (const auto& [key, modifiers] : keys) {
            press(both.box, key, modifiers);
            press(both.plain, key, modifiers);
            QCOMPARE(both.box.textCursor().position(), both.plain.textCursor().position());
            QCOMPARE(both.box.textCursor().anchor(), both.plain.textCursor().anchor());
        }
        for (int i = 0; i <= round; ++i) {
            press(both.box, Qt::Key_PageDown);
            press(both.plain, Qt::Key_PageDown);
        }
        QCOMPARE(both.box.verticalScrollBar()->value(), both.plain.verticalScrollBar()->value());
    }
}

// A click anywhere, in the text, between paragraphs, beside lines and in table cells, puts
// the caret where Qt's layout puts it.
void tst_DocumentLayout::pointsWhereQtsLayoutPoints()
{
    SideBySide both([](QTextDocument& document) { fill(document, 100); });
    QAbstractTextDocumentLayout* mine = both.box.document()->documentLayout();
    QAbstractTextDocumentLayout* qts = both.plain.document()->documentLayout();
    const qreal height = mine->documentSize().height();
    QCOMPARE(height, qts->documentSize().height());
    int points = 0;
    for (qreal y = -3; y < height + 10; y += 3.7) {
        for (qreal x = -5; x < kWrap + 20; x += 41.3) {
            const QPointF at(x, y);
            const QByteArray where = "at " + QByteArray::number(x) + ", " + QByteArray::number(y);
            QVERIFY2(mine->hitTest(at, Qt::FuzzyHit) == qts->hitTest(at, Qt::FuzzyHit), where.constData());
            QVERIFY2(mine->hitTest(at, Qt::ExactHit) == qts->hitTest(at, Qt::ExactHit), where.constData());
            ++points;
        }
    }
    QVERIFY(points > 1000);
}

// Straight after a long document opens, before it is all laid out, the scroll bar's end shows
// its last line; once laid out, the range is what Qt gives it.
void tst_DocumentLayout::scrollBarReachesTheEnd()
{
    RichTextBox box;
    box.resize(kViewport);
    box.setLineWrapMode(QTextEdit::FixedPixelWidth);
    box.setLineWrapColumnOrWidth(kWrap);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    auto* document = new QTextDocument(&box);
    fill(*document, 6000, false);
    box.setDocument(document);
    QApplication::processEvents();
    auto* layout = qobject_cast<DocumentLayout*>(box.document()->documentLayout());
    QVERIFY(layout);
    QVERIFY(!layout->isFinished()); // the rest comes while the box is idle
    QTextCursor end(box.document());
    end.movePosition(QTextCursor::End);
    for (int tries = 0; tries < 4; ++tries) {
        box.verticalScrollBar()->setValue(box.verticalScrollBar()->maximum());
        QApplication::processEvents();
    }
    QVERIFY2(box.viewport()->rect().contains(box.cursorRect(end)), "the last line is out of sight");
    QTRY_VERIFY_WITH_TIMEOUT(layout->isFinished(), 30000);
    QTextEdit plain;
    plain.setLineWrapMode(QTextEdit::FixedPixelWidth);
    plain.setLineWrapColumnOrWidth(kWrap);
    plain.resize(box.size());
    plain.setDocument(box.document()->clone(&plain));
    plain.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plain));
    plain.document()->documentLayout()->documentSize();
    QApplication::processEvents();
    QCOMPARE(box.verticalScrollBar()->maximum(), plain.verticalScrollBar()->maximum());
}

void tst_DocumentLayout::editCostsWhatItTouches_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("where");
    QTest::newRow("a letter at the start") << int(Qt::Key_A) << u"start"_qs;
    QTest::newRow("a letter in the middle") << int(Qt::Key_A) << u"middle"_qs;
    QTest::newRow("a new paragraph at the start") << int(Qt::Key_Return) << u"start"_qs;
    QTest::newRow("two paragraphs joined") << int(Qt::Key_Backspace) << u"middle"_qs;
}

// Keys typed in turn into a document and into one four times as long: each costs as much in
// both, in paragraphs laid out and in time (a ratio in one process; the old layout's was 4).
void tst_DocumentLayout::editCostsWhatItTouches()
{
    QFETCH(int, key);
    QFETCH(QString, where);
    constexpr int kParagraphs = 2500;
    constexpr int kKeys = 60;
    struct Sized {
        RichTextBox box;
        DocumentLayout* layout = nullptr;
        std::vector<double> times;
        std::vector<qint64> work;
    };
    Sized sizes[2];
    for (int i = 0; i < 2; ++i) {
        Sized& sized = sizes[i];
        fill(*sized.box.document(), kParagraphs << (2 * i));
        sized.box.resize(kViewport);
        sized.box.setLineWrapMode(QTextEdit::FixedPixelWidth);
        sized.box.setLineWrapColumnOrWidth(kWrap);
        sized.box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sized.box));
        sized.layout = qobject_cast<DocumentLayout*>(sized.box.document()->documentLayout());
        QVERIFY(sized.layout);
        sized.layout->finishLayout();
        QTextCursor cursor(sized.box.document());
        if (where == u"middle"_qs)
            cursor.setPosition(sized.box.document()->findBlockByNumber(kParagraphs / 2).position() + 3);
        sized.box.setTextCursor(cursor);
        sized.box.ensureCursorVisible();
        QApplication::processEvents();
    }
    for (int k = 0; k < kKeys; ++k) {
        for (Sized& sized : sizes) {
            const qint64 before = sized.layout->itemsLaidOut();
            QElapsedTimer clock;
            clock.start();
            press(sized.box, key);
            QApplication::processEvents(); // and paint
            sized.times.push_back(double(clock.nsecsElapsed()));
            sized.work.push_back(sized.layout->itemsLaidOut() - before);
        }
    }
    const auto median = [](std::vector<double> values) {
        std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
        return values[values.size() / 2];
    };
    // A key lays out its paragraph and those on either side, or a short list it renumbers.
    for (const Sized& sized : sizes) {
        const qint64 mostWork = *std::max_element(sized.work.begin(), sized.work.end());
        QVERIFY2(mostWork <= 16, qPrintable(u"a key laid out %1 paragraphs"_qs.arg(mostWork)));
    }
    const double ratio = median(sizes[1].times) / median(sizes[0].times);
    QVERIFY2(ratio < 2.5, qPrintable(u"a key takes %1 times as long in a document four times as long"_qs.arg(ratio)));
}

// Bold over everything lays out what is shown at once and the rest once, while idle.
void tst_DocumentLayout::formatOverEverythingLaysOutOnce()
{
    RichTextBox box;
    fill(*box.document(), 3000);
    box.resize(kViewport);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    auto* layout = qobject_cast<DocumentLayout*>(box.document()->documentLayout());
    QVERIFY(layout);
    layout->finishLayout();
    int items = 0;
    for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next())
        ++items; // an upper bound: tables count as one each
    box.selectAll();
    const qint64 before = layout->itemsLaidOut();
    box.setSelBold(quillstow::platform::Tristate::True);
    box.viewport()->repaint(); // what the box shows, in bold
    QVERIFY2(layout->itemsLaidOut() - before < items / 10, "bold laid everything out at once");
    layout->finishLayout();
    QVERIFY(layout->itemsLaidOut() - before <= items);
    QCOMPARE(box.SelBold(), quillstow::platform::Tristate::True);
    // What is shown has the bold text's own line breaks: as many lines as Qt gives it.
    QTextEdit plain;
    plain.setDocument(box.document()->clone(&plain));
    plain.resize(box.size());
    plain.setLineWrapMode(box.lineWrapMode());
    plain.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plain));
    QCOMPARE(box.document()->documentLayout()->documentSize(), plain.document()->documentLayout()->documentSize());
}

void tst_DocumentLayout::widthChangesWhileOpeningLayOutNothingUnseen_data()
{
    QTest::addColumn<int>("paragraphs");
    QTest::addColumn<bool>("isLong");
    QTest::newRow("a short document, laid out whole at once") << 20 << false;
    QTest::newRow("a long one, laid out only when shown") << 3000 << true;
}

// A window that opens a document changes its width some times before it shows it; each
// change lays out a short document whole, and nothing of a long one, which is laid out
// where it is shown and then while idle.
void tst_DocumentLayout::widthChangesWhileOpeningLayOutNothingUnseen()
{
    QFETCH(int, paragraphs);
    QFETCH(bool, isLong);
    RichTextBox box;
    box.resize(kViewport);
    fill(*box.document(), paragraphs, false);
    auto* layout = qobject_cast<DocumentLayout*>(box.document()->documentLayout());
    QVERIFY(layout);
    const qint64 before = layout->itemsLaidOut();
    for (const int width : {120, 700, 430})
        box.document()->setTextWidth(width);
    if (!isLong) {
        QVERIFY(layout->isFinished());
        return;
    }
    QCOMPARE(layout->itemsLaidOut() - before, 0);
    QVERIFY(!layout->isFinished());
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QVERIFY(layout->itemsLaidOut() > before); // what is shown
    QTRY_VERIFY_WITH_TIMEOUT(layout->isFinished(), 30000);
}

// Paragraphs estimated while the box had no width yet are estimated again at the width it
// gets: the scroll range is of the right size before the rest is laid out.
void tst_DocumentLayout::estimatesFollowTheWidth()
{
    RichTextBox box;
    fill(*box.document(), 2000, false); // not shown: no width yet
    box.document()->setTextWidth(kWrap);
    auto* layout = qobject_cast<DocumentLayout*>(box.document()->documentLayout());
    QVERIFY(layout);
    QVERIFY(!layout->isFinished());
    const qreal estimated = layout->documentSize().height();
    layout->finishLayout();
    const qreal laidOut = layout->documentSize().height();
    QVERIFY2(estimated > laidOut / 2 && estimated < laidOut * 2,
             qPrintable(u"estimated %1 pixels, laid out %2"_qs.arg(estimated).arg(laidOut)));
}

// A paragraph of megabytes shows its first lines as Qt would, and a key typed into it costs
// as much in one four times as long: only what is shown is laid out, and the caret is not
// measured against the whole paragraph.
void tst_DocumentLayout::longParagraphShowsAndTypesAsAShortOne()
{
    const QString sentence = u"The quick brown fox jumps over the lazy dog, and runs far away again. "_qs;
    std::vector<std::unique_ptr<RichTextBox>> boxes;
    for (const int repeat : {6000, 24000}) { // 400 000 and 1 600 000 characters
        auto box = std::make_unique<RichTextBox>();
        box->setLineWrapMode(QTextEdit::FixedPixelWidth);
        box->setLineWrapColumnOrWidth(kWrap);
        box->setCursorWidth(0);
        box->resize(kViewport);
        box->setPlainText(sentence.repeated(repeat));
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        QApplication::processEvents();
        boxes.push_back(std::move(box));
    }
    QTextEdit plain;
    plain.setLineWrapMode(QTextEdit::FixedPixelWidth);
    plain.setLineWrapColumnOrWidth(kWrap);
    plain.resize(kViewport);
    plain.setDocument(boxes[0]->document()->clone(&plain));
    plain.setCursorWidth(0); // a property of the document's layout
    plain.document()->documentLayout()->setPaintDevice(plain.viewport());
    plain.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plain));
    QCOMPARE(boxes[0]->viewport()->grab().toImage(), plain.viewport()->grab().toImage());

    std::vector<double> times[2];
    for (int key = 0; key < 30; ++key) {
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            QElapsedTimer clock;
            clock.start();
            press(*boxes[i], Qt::Key_A + key % 26);
            QApplication::processEvents();
            times[i].push_back(double(clock.nsecsElapsed()));
        }
    }
    QVERIFY(boxes[1]->toPlainText().startsWith(u"ABCD"_qs.toLower()));
    std::sort(times[0].begin(), times[0].end());
    std::sort(times[1].begin(), times[1].end());
    const double ratio = times[1][15] / times[0][15];
    QVERIFY2(ratio < 2.5, qPrintable(u"a key takes %1 times as long in a paragraph four times as long"_qs.arg(ratio)));
}

// The layout keeps its heights in the document's blocks; the saved file knows nothing of them.
void tst_DocumentLayout::savedFileKnowsNothingOfTheLayout()
{
    RichTextBox box;
    fill(*box.document(), 200);
    const QByteArray unseen = rtf::write(*box.document());
    box.resize(kViewport);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    qobject_cast<DocumentLayout*>(box.document()->documentLayout())->finishLayout();
    QCOMPARE(rtf::write(*box.document()), unseen);
}

// Printing lays out a copy of its own: a box that has laid out nothing yet, and one that was
// scrolled through, typed in (and the typing taken back) and laid out to the end, print the
// same words at the same places on the same pages.
void tst_DocumentLayout::printsTheSamePagesWhateverIsLaidOut()
{
    if (QStandardPaths::findExecutable(u"pdftotext"_qs).isEmpty())
        QFAIL("pdftotext is not installed");
    QTemporaryDir folder;
    const auto print = [&folder](const RichTextBox& box, const QString& name) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(folder.filePath(name));
        box.PrintDocument(printer);
        return quillstow::testing::pdfPages(folder.filePath(name));
    };
    const auto same = [](const QList<quillstow::testing::PdfPage>& a, const QList<quillstow::testing::PdfPage>& b) {
        if (a.size() != b.size())
            return false;
        for (qsizetype page = 0; page < a.size(); ++page) {
            if (a[page].words.size() != b[page].words.size())
                return false;
            for (qsizetype w = 0; w < a[page].words.size(); ++w) {
                const quillstow::testing::PdfWord& x = a[page].words[w];
                const quillstow::testing::PdfWord& y = b[page].words[w];
                if (x.text != y.text || qAbs(x.x - y.x) > 0.01 || qAbs(x.y - y.y) > 0.01)
                    return false;
            }
        }
        return true;
    };
    RichTextBox untouched;
    fill(*untouched.document(), 400);
    const QList<quillstow::testing::PdfPage> expected = print(untouched, u"untouched.pdf"_qs);
    QVERIFY(expected.size() > 3);

    RichTextBox used;
    fill(*used.document(), 400);
    used.resize(kViewport);
    used.setLineWrapMode(QTextEdit::FixedPixelWidth);
    used.setLineWrapColumnOrWidth(kWrap);
    used.show();
    QVERIFY(QTest::qWaitForWindowExposed(&used));
    auto* layout = qobject_cast<DocumentLayout*>(used.document()->documentLayout());
    QVERIFY(layout);
    QTextCursor middle(used.document());
    middle.setPosition(used.document()->findBlockByNumber(200).position());
    for (const QTextCursor& at : {QTextCursor(used.document()), middle}) {
        used.setTextCursor(at);
        used.ensureCursorVisible();
        press(used, Qt::Key_X);
        press(used, Qt::Key_Return);
        press(used, Qt::Key_Backspace);
        press(used, Qt::Key_Backspace);
        QApplication::processEvents();
    }
    QCOMPARE(used.toPlainText(), untouched.toPlainText());
    QVERIFY(same(print(used, u"edited.pdf"_qs), expected));
    layout->finishLayout();
    QVERIFY(same(print(used, u"whole.pdf"_qs), expected));
}

QTEST_MAIN(tst_DocumentLayout)
#include "tst_documentlayout.moc"
