#include "platform/core/ScreenTwips.h"
#include "stamp/DateStamp.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolBar>

using namespace quillstow;

class tst_DateStamp final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void formatsOneReading_data();
    void formatsOneReading();
    void fieldsStandOnTheToolBar();
    void standsRightOfButtonsThatReachPastItsPlace();
    void fillReadsTheClockOnce();
    void typedTextStaysUntilAClickRenewsIt();
    void hiddenWithTheToolBarKeepingItsText();
    void selectableWithTheMouse();
    void screenReadersSeeOnlyTheStamp();
};

void tst_DateStamp::formatsOneReading_data()
{
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<QStringList>("texts"); // year, month, day, hour, minute, stamp
    QTest::newRow("month, day and hour padded")
        << QDateTime(QDate(2021, 3, 7), QTime(9, 5))
        << QStringList{QStringLiteral("2021"), QStringLiteral("03"), QStringLiteral("07"), QStringLiteral("09"), QStringLiteral("05"), QStringLiteral("20210307-0905")};
    QTest::newRow("midnight gives two zeros each")
        << QDateTime(QDate(2021, 1, 1), QTime(0, 0))
        << QStringList{QStringLiteral("2021"), QStringLiteral("01"), QStringLiteral("01"), QStringLiteral("00"), QStringLiteral("00"), QStringLiteral("20210101-0000")};
    QTest::newRow("nothing padded")
        << QDateTime(QDate(2020, 12, 31), QTime(23, 59, 59, 999))
        << QStringList{QStringLiteral("2020"), QStringLiteral("12"), QStringLiteral("31"), QStringLiteral("23"), QStringLiteral("59"), QStringLiteral("20201231-2359")};
    QTest::newRow("exactly ten is not padded")
        << QDateTime(QDate(2021, 10, 10), QTime(10, 10))
        << QStringList{QStringLiteral("2021"), QStringLiteral("10"), QStringLiteral("10"), QStringLiteral("10"), QStringLiteral("10"), QStringLiteral("20211010-1010")};
}

void tst_DateStamp::formatsOneReading()
{
    QFETCH(QDateTime, moment);
    QFETCH(QStringList, texts);
    const stamp::DateStampTexts made = stamp::formatDateStamp(moment);
    QCOMPARE((QStringList{made.year, made.month, made.day, made.hour, made.minute, made.stamp}),
             texts);
    QCOMPARE(made.stamp.size(), 13);
}

void tst_DateStamp::fieldsStandOnTheToolBar()
{
    QToolBar bar;
    stamp::DateStamp stamp(&bar, [] { return QDateTime(QDate(2021, 3, 7), QTime(9, 5)); });
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    const platform::ScreenTwips twips(bar.screen());
    for (int number = 1; number <= 5; ++number) {
        auto* field = bar.findChild<QLineEdit*>(QStringLiteral("Text") + QString::number(number));
        QVERIFY(field);
        QVERIFY(!field->isVisible());
    }
    auto* text6 = bar.findChild<QLineEdit*>(QStringLiteral("Text6"));
    QVERIFY(text6);
    QVERIFY(text6->isVisible());
    QVERIFY(!text6->isReadOnly());
    QVERIFY(text6->text().isEmpty());
    QCOMPARE(text6->size(), twips.toPixels(4215, 405));
    QCOMPARE(stamp.field(2)->size(), twips.toPixels(495, 375));
    // Placed relative to the toolbar, the hidden fields relative to the stamp.
    QCOMPARE(text6->mapTo(&bar, QPoint()), QPoint(twips.toPixelsX(5160), 0));
    QCOMPARE(stamp.field(5)->x() - text6->x(), twips.toPixelsX(7560 - 5160));
}

void tst_DateStamp::standsRightOfButtonsThatReachPastItsPlace()
{
    QToolBar bar;
    bar.resize(1200, 30);
    stamp::DateStamp stamp(&bar);
    const platform::ScreenTwips twips(bar.screen());
    for (int index = 0; index < 12; ++index) {
        auto* wide = new QWidget;
        wide->setFixedSize(40, 20);
        bar.addWidget(wide);
    }
    QAction* last = bar.addAction(QStringLiteral("Last"));
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    const int buttonsEnd = bar.widgetForAction(last)->geometry().right() + 1;
    QVERIFY(buttonsEnd > twips.toPixelsX(5160));
    QTRY_COMPARE(stamp.field(6)->mapTo(&bar, QPoint()).x(), buttonsEnd);
}

void tst_DateStamp::fillReadsTheClockOnce()
{
    QToolBar bar;
    int readings = 0;
    // A clock that moves on at every reading: one fill must not mix two of them.
    stamp::DateStamp stamp(&bar, [&readings] {
        ++readings;
        return QDateTime(QDate(2020, 12, 31), QTime(23, 59)).addSecs(60 * (readings - 1));
    });
    stamp.fill();
    QCOMPARE(readings, 1);
    QCOMPARE(stamp.field(6)->text(), QStringLiteral("20201231-2359"));
    QCOMPARE(stamp.field(1)->text(), QStringLiteral("2020"));
    stamp.fill();
    QCOMPARE(stamp.field(6)->text(), QStringLiteral("20210101-0000"));
    QCOMPARE(stamp.field(4)->text(), QStringLiteral("00"));
}

// Typed text stays until a click renews the stamp: nothing else reads the clock again.
void tst_DateStamp::typedTextStaysUntilAClickRenewsIt()
{
    QToolBar bar;
    QDateTime now(QDate(2021, 3, 7), QTime(9, 5));
    int readings = 0;
    stamp::DateStamp stamp(&bar, [&now, &readings] {
        ++readings;
        return now;
    });
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    stamp.fill();
    QLineEdit* text6 = stamp.field(6);
    QTest::keyClicks(text6, QStringLiteral("typed"));
    QCOMPARE(text6->text(), QStringLiteral("20210307-0905typed"));

    now = now.addSecs(3 * 3600);
    bar.hide();
    bar.show();
    QCoreApplication::processEvents();
    QCOMPARE(readings, 1);
    QCOMPARE(text6->text(), QStringLiteral("20210307-0905typed"));

    QTest::mouseClick(text6, Qt::LeftButton);
    QCOMPARE(readings, 2);
    QCOMPARE(text6->text(), QStringLiteral("20210307-1205"));
    QCOMPARE(stamp.field(4)->text(), QStringLiteral("12"));

    // Only the left button clicks.
    now = now.addSecs(60);
    QTest::mouseClick(text6, Qt::RightButton);
    QCOMPARE(text6->text(), QStringLiteral("20210307-1205"));
}

void tst_DateStamp::hiddenWithTheToolBarKeepingItsText()
{
    QToolBar bar;
    stamp::DateStamp stamp(&bar, [] { return QDateTime(QDate(2021, 3, 7), QTime(9, 5)); });
    bar.show();
    stamp.fill();
    bar.hide();
    QVERIFY(!stamp.field(6)->isVisible());
    bar.show();
    QVERIFY(stamp.field(6)->isVisible());
    QCOMPARE(stamp.field(6)->text(), QStringLiteral("20210307-0905"));
}

// A click renews the stamp; a double click selects all of it and a drag part of it, and
// neither renews it, so the selection stays to be copied.
void tst_DateStamp::selectableWithTheMouse()
{
    QToolBar bar;
    QDateTime now(QDate(2021, 3, 7), QTime(9, 5));
    stamp::DateStamp stamp(&bar, [&now] { return now; });
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    stamp.fill();
    QLineEdit* text6 = stamp.field(6);
    const QPoint middle = text6->rect().center();

    // The first click of a double click is a click; the second selects.
    now = now.addSecs(60);
    QTest::mousePress(text6, Qt::LeftButton, {}, middle);
    QTest::mouseRelease(text6, Qt::LeftButton, {}, middle);
    QCOMPARE(text6->text(), QStringLiteral("20210307-0906"));
    now = now.addSecs(60);
    QTest::mousePress(text6, Qt::LeftButton, {}, middle);
    QTest::mouseDClick(text6, Qt::LeftButton, {}, middle);
    QTest::mouseRelease(text6, Qt::LeftButton, {}, middle);
    QCOMPARE(text6->text(), QStringLiteral("20210307-0906"));
    QCOMPARE(text6->selectedText(), QStringLiteral("20210307-0906"));

    // A click renews it, whatever is selected.
    QTest::mouseClick(text6, Qt::LeftButton, {}, middle);
    QCOMPARE(text6->text(), QStringLiteral("20210307-0907"));
    QVERIFY(!text6->hasSelectedText());

    // A drag from the left edge to the stamp's sixth digit selects its beginning.
    now = now.addSecs(60);
    const QPoint sixth(text6->fontMetrics().horizontalAdvance(QStringLiteral("202103")), middle.y());
    QTest::mousePress(text6, Qt::LeftButton, {}, QPoint(1, middle.y()));
    QTest::mouseMove(text6, sixth);
    QTest::mouseRelease(text6, Qt::LeftButton, {}, sixth);
    QCOMPARE(text6->text(), QStringLiteral("20210307-0907"));
    const QString part = text6->selectedText();
    QVERIFY2(!part.isEmpty() && part.size() < 13 && text6->text().startsWith(part), qPrintable(part));
}

void tst_DateStamp::screenReadersSeeOnlyTheStamp()
{
    QToolBar bar;
    stamp::DateStamp stamp(&bar, [] { return QDateTime(QDate(2021, 3, 7), QTime(9, 5)); });
    bar.show();
    stamp.fill();
    QAccessibleInterface* holder = QAccessible::queryAccessibleInterface(stamp.field(6)->parentWidget());
    QVERIFY(holder);
    QCOMPARE(holder->childCount(), 1);
    QAccessibleInterface* shown = holder->child(0);
    QVERIFY(shown);
    QCOMPARE(shown->object(), stamp.field(6));
    QCOMPARE(shown->text(QAccessible::Name), QStringLiteral("Date stamp"));
    QCOMPARE(holder->indexOfChild(shown), 0);
    QCOMPARE(shown->parent()->object(), holder->object());
}

QTEST_MAIN(tst_DateStamp)
#include "tst_datestamp.moc"
