// Where the main window's frame goes for a stored placement, on one screen and on two of
// different sizes, with the least size the window's layout takes.
#include "app/ScreenFit.h"

#include <QTest>

using quillstow::app::fitFrameToScreens;

namespace {

// Rows that start below this size expect it as their result, so expected corners are worked out
// from it, as in 1280 - 328.
const QSize kLeast(328, 162);
const QList<QRect> kOneScreen = {QRect(0, 0, 1280, 1024)};
// A panel along the top takes 30 pixels of the screen.
const QList<QRect> kUnderPanel = {QRect(0, 30, 1280, 994)};
// A large screen and a smaller one to its right, tops aligned: below the smaller one lies
// a strip that no screen shows.
const QList<QRect> kTwoScreens = {QRect(0, 0, 1280, 1024), QRect(1280, 0, 1024, 768)};

} // namespace

class tst_ScreenFit final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void frameIsReachable_data();
    void frameIsReachable();
};

// Each row gives the screens, the index of the primary one, the stored frame and the frame
// expected. A position changes just as far as the fit needs, so most expected values follow from
// one subtraction.
void tst_ScreenFit::frameIsReachable_data()
{
    QTest::addColumn<QList<QRect>>("screens");
    // An index into the screens column. The last row pairs 0 with an empty list, so the function
    // must not look the primary screen up before it knows there is one.
    QTest::addColumn<qsizetype>("primary");
    QTest::addColumn<QRect>("stored");
    QTest::addColumn<QRect>("placed");

    QTest::newRow("on the screen: as stored")
        << kOneScreen << qsizetype(0) << QRect(200, 200, 433, 433) << QRect(200, 200, 433, 433);
    QTest::newRow("below the least size: grows from its own corner")
        << kOneScreen << qsizetype(0) << QRect(200, 200, 100, 100) << QRect(QPoint(200, 200), kLeast);
    QTest::newRow("no width, a pixel high: grows from its own corner")
        << kOneScreen << qsizetype(0) << QRect(200, 200, 0, 1) << QRect(QPoint(200, 200), kLeast);
    QTest::newRow("a negative size: the least one")
        << kOneScreen << qsizetype(0) << QRect(QPoint(200, 200), QSize(-50, -70)) << QRect(QPoint(200, 200), kLeast);
    // The frame first grows to 328 by 162, then moves: x is 1280 - 328 = 952 and y is 1024 - 162 =
    // 862.
    QTest::newRow("the least size at the far corner: moved back onto the screen")
        << kOneScreen << qsizetype(0) << QRect(1270, 1020, 5, 5) << QRect(QPoint(1280 - 328, 1024 - 162), kLeast);
    QTest::newRow("larger than the screen: cut to it and moved onto it")
        << kOneScreen << qsizetype(0) << QRect(200, 200, 90000, 90000) << QRect(0, 0, 1280, 1024);
    QTest::newRow("only too wide: the height as stored, moved left")
        << kOneScreen << qsizetype(0) << QRect(200, 300, 4000, 400) << QRect(0, 300, 1280, 400);
    // The frame overshoots by 5 pixels on each side, 1290 being 1280 + 10, so it is cut and not
    // just moved.
    QTest::newRow("a maximized frame reported past the corner: on the screen")
        << kOneScreen << qsizetype(0) << QRect(-5, -5, 1290, 1034) << QRect(0, 0, 1280, 1024);
    // The right edge would be 1000 + 433 = 1433, past 1280, so x becomes 1280 - 433 = 847.
    QTest::newRow("partly past the right edge: moved left, size kept")
        << kOneScreen << qsizetype(0) << QRect(1000, 100, 433, 433) << QRect(847, 100, 433, 433);
    QTest::newRow("title bar under a panel: moved below it")
        << kUnderPanel << qsizetype(0) << QRect(100, 10, 400, 300) << QRect(100, 30, 400, 300);
    // The frame spans x from 1000 to 1600 and ends at y 500, above the smaller screen's 768, so
    // the two screens together show all of it.
    QTest::newRow("two screens: across both and wholly on them, as stored")
        << kTwoScreens << qsizetype(0) << QRect(1000, 100, 600, 400) << QRect(1000, 100, 600, 400);
    // The bottom would be at 1000, but the smaller screen ends at 768, which gives y = 768 - 400 =
    // 368.
    QTest::newRow("two screens: partly below the smaller one, moved up onto it")
        << kTwoScreens << qsizetype(0) << QRect(1400, 600, 400, 400) << QRect(1400, 368, 400, 400);
    // The smaller screen ends at 768 and shows nothing of a frame that starts at y 800. The large
    // one shows 80 pixels of its width, so x becomes 1280 - 400 = 880.
    QTest::newRow("two screens: mostly in the strip no screen shows, onto the screen beside it")
        << kTwoScreens << qsizetype(0) << QRect(1200, 800, 400, 200) << QRect(880, 800, 400, 200);
    // The large screen shows 1180 pixels of the width and the smaller one 1024, so the large one
    // is chosen.
    QTest::newRow("two screens: wider than both, cut to the one showing most")
        << kTwoScreens << qsizetype(0) << QRect(100, 100, 3000, 500) << QRect(0, 100, 1280, 500);
    QTest::newRow("taller than the smaller screen it is on: cut to that one")
        << kTwoScreens << qsizetype(0) << QRect(1500, 100, 500, 900) << QRect(1500, 0, 500, 768);
    QTest::newRow("on no screen: the primary one's corner")
        << kTwoScreens << qsizetype(0) << QRect(-100000, -100000, 600, 500) << QRect(0, 0, 600, 500);
    QTest::newRow("on no screen, the smaller one primary: its corner")
        << kTwoScreens << qsizetype(1) << QRect(50000, 50000, 600, 500) << QRect(1280, 0, 600, 500);
    QTest::newRow("on no screen and larger than the primary one: cut to it")
        << kTwoScreens << qsizetype(1) << QRect(50000, 50000, 2000, 2000) << QRect(1280, 0, 1024, 768);
    QTest::newRow("no screens known: as stored, at least the least size")
        << QList<QRect>() << qsizetype(0) << QRect(-300, 40, 10, 10) << QRect(QPoint(-300, 40), kLeast);
}

void tst_ScreenFit::frameIsReachable()
{
    QFETCH(QList<QRect>, screens);
    QFETCH(qsizetype, primary);
    QFETCH(QRect, stored);
    QFETCH(QRect, placed);
    QCOMPARE(fitFrameToScreens(stored, kLeast, screens, primary), placed);
}

// No application object is made. The function gets its screens as plain rectangles, so the test
// needs no display.
QTEST_APPLESS_MAIN(tst_ScreenFit)
#include "tst_screenfit.moc"
