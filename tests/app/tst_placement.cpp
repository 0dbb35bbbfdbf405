// Restoring and storing the main window's placement, which is the outer frame. The
// offscreen platform draws a frame two pixels wide, so frame and window differ here; it
// also pushes a window whose inside would start left of or above the screen back by that
// frame, so negative positions (a real second screen) cannot be shown here.
#include "app/frmMain.h"
#include "platform/core/SettingsStore.h"
#include "platform/core/ScreenTwips.h"
#include "support/MainWindowFixture.h"
#include "support/SettingsSandbox.h"

#include <QAction>
#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>

using namespace quillstow;
using namespace Qt::StringLiterals;

namespace {

// Lists of placement texts are matched to these keys by position: left, top, width, height.
// Changing the order here means changing asStored() and the test rows too.
const QStringList kKeys = {QStringLiteral("MainLeft"), QStringLiteral("MainTop"),
                           QStringLiteral("MainWidth"), QStringLiteral("MainHeight")};

// Writes one text per key. A null text, or a list that is too short, leaves that key unset, while
// an empty but non-null text would be written.
void store(const QStringList& texts)
{
    QSettings settings = testing::openQuillstowStore();
    for (qsizetype index = 0; index < kKeys.size(); ++index) {
        if (!texts.value(index).isNull())
            settings.setValue(QStringLiteral("Settings/") + kKeys[index], texts[index]);
    }
}

// A missing key comes back as an empty text, so it cannot be told from a stored empty one.
QStringList stored()
{
    QSettings settings = testing::openQuillstowStore();
    QStringList texts;
    for (const QString& key : kKeys)
        texts.append(settings.value(QStringLiteral("Settings/") + key).toString());
    return texts;
}

// The texts a window's frame is stored as.
QStringList asStored(const QWidget& window)
{
    const platform::ScreenTwips twips(window.screen());
    // frameGeometry() includes the border and title bar, while geometry() would give only the
    // inside. At 96 dots per inch a frame at x 150 becomes 2250 twips.
    const QRect frame = window.frameGeometry();
    return {platform::floatToText(static_cast<float>(twips.toTwipsX(frame.x()))),
            platform::floatToText(static_cast<float>(twips.toTwipsY(frame.y()))),
            platform::floatToText(static_cast<float>(twips.toTwipsX(frame.width()))),
            platform::floatToText(static_cast<float>(twips.toTwipsY(frame.height())))};
}

// The outer frame may not be known until the window is on screen, so the geometry is read only
// after this wait. A failing QVERIFY here returns from this helper only; the calling test is
// marked failed but runs on.
void showAndWait(QWidget& window)
{
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
}

} // namespace

class tst_Placement final : public QObject {
    Q_OBJECT
public:
    // QTEST_MAIN calls initMain() before it creates the application object, so the sandbox is in
    // place before any test or window opens the settings.
    static void initMain() { testing::sandboxSettingsStore(); }

private Q_SLOTS:
    // Runs before every data row as well, so a key that a row leaves out really is missing and not
    // left over from the row before.
    void init() { testing::clearSettingsStore(); }
    void startRestoresTheStoredPlacement_data();
    void startRestoresTheStoredPlacement();
    void framesPartlyOffTheScreenComeBackWhole_data();
    void framesPartlyOffTheScreenComeBackWhole();
    void closeStoresUnlessMinimized_data();
    void closeStoresUnlessMinimized();
    void exitAndCloseBoxStoreTheSame();
};

void tst_Placement::startRestoresTheStoredPlacement_data()
{
    QTest::addColumn<QStringList>("texts"); // a null text is a missing key
    QTest::addColumn<QRectF>("expected");   // twips; an empty rect: moved onto the screen
    const QString missing;
    QTest::newRow("first start: the defaults")
        << QStringList{missing, missing, missing, missing} << QRectF(1000, 1000, 6500, 6500);
    QTest::newRow("stored values")
        << QStringList{u"3000"_s, u"1500"_s, u"9000"_s, u"7500"_s} << QRectF(3000, 1500, 9000, 7500);
    // At 96 dots per inch 1012.5 twips is 67.5 pixels, against about 66.7 for the default of 1000.
    QTest::newRow("a fraction is kept")
        << QStringList{u"1012.5"_s, u"1000"_s, u"6500"_s, u"6500"_s} << QRectF(1012.5, 1000, 6500, 6500);
    // Each value falls back by itself: left and width take 1000 and 6500, while the stored top
    // 1500 and height 7500 are kept.
    QTest::newRow("text that is not a number: its default")
        << QStringList{u"left"_s, u"1500"_s, u"wide"_s, u"7500"_s} << QRectF(1000, 1500, 6500, 7500);
    QTest::newRow("wholly off every screen: moved onto the primary one")
        << QStringList{u"-100000"_s, u"-100000"_s, u"6000"_s, u"5000"_s} << QRectF();
}

void tst_Placement::startRestoresTheStoredPlacement()
{
    QFETCH(QStringList, texts);
    QFETCH(QRectF, expected);
    // The store has to be filled before the window is built, since the window takes its placement
    // from there.
    store(texts);
    app::frmMain window(testing::testServices());
    showAndWait(window);
    const platform::ScreenTwips twips(window.screen());
    const QRect frame = window.frameGeometry();
    // The off-screen row keeps its stored size of 6000 by 5000 twips; only the position is
    // replaced, by the top left corner of the primary screen's available area.
    if (expected.isEmpty()) {
        QCOMPARE(frame.size(), twips.toPixels(6000, 5000));
        QCOMPARE(frame.topLeft(), QGuiApplication::primaryScreen()->availableGeometry().topLeft());
    } else {
        // The expected twips go through the same conversion as the window's, so the row does not
        // depend on the screen's resolution.
        QCOMPARE(frame, twips.toPixels(expected.x(), expected.y(), expected.width(), expected.height()));
    }
    QVERIFY(!window.isMaximized());
}

void tst_Placement::framesPartlyOffTheScreenComeBackWhole_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("cutWidth");
    QTest::addColumn<bool>("cutHeight");
    // At 96 dots per inch this is 433 pixels starting at 600, so the right edge lies at 1033. On a
    // larger screen nothing would have to move, and the checks hold there too.
    QTest::newRow("past the right and lower edges: moved back, size kept")
        << QStringList{u"9000"_s, u"9000"_s, u"6500"_s, u"6500"_s} << false << false;
    // About 66.7 million pixels at 96 dots per inch: far wider than a screen, but still within an
    // int.
    QTest::newRow("a thousand million twips each")
        << QStringList{u"1500"_s, u"1200"_s, u"1000000000"_s, u"1000000000"_s} << true << true;
    // Close to the top of the float range and far beyond an int, so the size has to be limited
    // before it can be used as pixels.
    QTest::newRow("the largest float")
        << QStringList{u"1500"_s, u"1200"_s, u"3.4e38"_s, u"3.4e38"_s} << true << true;
    // About 26,667 pixels wide but only 267 high at 96 dots per inch, which shows that the two
    // directions are cut separately.
    QTest::newRow("only too wide: the height as stored")
        << QStringList{u"1500"_s, u"1200"_s, u"400000"_s, u"4000"_s} << true << false;
}

// A frame that would hang off the screen is cut to the screen's size and moved the least
// way that shows all of it.
void tst_Placement::framesPartlyOffTheScreenComeBackWhole()
{
    QFETCH(QStringList, texts);
    QFETCH(bool, cutWidth);
    QFETCH(bool, cutHeight);
    store(texts);
    app::frmMain window(testing::testServices());
    showAndWait(window);
    const platform::ScreenTwips twips(window.screen());
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    // The stored rectangle before any fitting. Where a side is cut, its length here is not
    // compared; only the position is still used.
    const QRect asStored = twips.toPixels(texts[0].toDouble(), texts[1].toDouble(), texts[2].toDouble(),
                                          texts[3].toDouble());
    const QRect frame = window.frameGeometry();
    QVERIFY2(room.contains(frame), qPrintable(u"%1,%2 %3x%4"_s.arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())));
    QCOMPARE(frame.width(), cutWidth ? room.width() : asStored.width());
    QCOMPARE(frame.height(), cutHeight ? room.height() : asStored.height());
    // The stored x, or the furthest right at which the whole frame fits if that is smaller. In a
    // room 800 pixels wide starting at 0, a 433 pixel frame stored at 600 lands at 800 - 433 =
    // 367. A frame cut to the full width lands at the room's own left edge.
    QCOMPARE(frame.x(), std::min(asStored.x(), room.x() + room.width() - frame.width()));
    QCOMPARE(frame.y(), std::min(asStored.y(), room.y() + room.height() - frame.height()));
}

void tst_Placement::closeStoresUnlessMinimized_data()
{
    QTest::addColumn<Qt::WindowState>("state");
    QTest::newRow("normal, after a move") << Qt::WindowNoState;
    QTest::newRow("maximized: its maximized frame") << Qt::WindowMaximized;
    QTest::newRow("minimized: nothing written") << Qt::WindowMinimized;
}

void tst_Placement::closeStoresUnlessMinimized()
{
    QFETCH(Qt::WindowState, state);
    const QStringList before = {u"2000"_s, u"1800"_s, u"7000"_s, u"6000"_s};
    store(before);
    // Stays as it is for the minimized row, where closing must leave the old texts alone.
    QStringList expected = before;
    {
        // The inner block destroys this window before the store is read and the next window is
        // opened.
        app::frmMain window(testing::testServices());
        showAndWait(window);
        const QRect normal = window.frameGeometry();
        switch (state) {
        case Qt::WindowNoState:
            // move() places the outer frame, but resize() sets the inside. With a two pixel frame
            // on each side the stored width is that of 524 pixels, not 520.
            window.move(150, 90);
            window.resize(520, 410);
            // The window system may apply the move later, so this polls until it has.
            QTRY_COMPARE(window.frameGeometry().topLeft(), QPoint(150, 90));
            break;
        case Qt::WindowMaximized:
            window.showMaximized();
            // Waits for the maximized frame to arrive; otherwise the normal one could be taken as
            // the expected value.
            QTRY_VERIFY(window.frameGeometry() != normal);
            break;
        default:
            window.showMinimized();
            QTRY_VERIFY(window.isMinimized());
            break;
        }
        // Taken while the window is still open, because close() is what writes the store.
        if (state != Qt::WindowMinimized)
            expected = asStored(window);
        QVERIFY(window.close());
    }
    QCOMPARE(stored(), expected);
    // At 96 dots per inch a pixel is 15 twips.
    if (state == Qt::WindowNoState && QGuiApplication::primaryScreen()->logicalDotsPerInchX() == 96)
        QCOMPARE(expected.mid(0, 2), (QStringList{u"2250"_s, u"1350"_s}));

    // The next start opens in the normal state where the store says.
    app::frmMain next(testing::testServices());
    showAndWait(next);
    QVERIFY(!next.isMaximized());
    // Reads the texts back as the next start would, so this checks the round trip from pixels to
    // text and back. For the maximized row the maximized frame becomes the size of a normal
    // window.
    QList<float> twips;
    for (const QString& text : expected)
        twips.append(platform::textToFloat(text).value());
    QCOMPARE(next.frameGeometry(),
             platform::ScreenTwips(next.screen()).toPixels(twips[0], twips[1], twips[2], twips[3]));
}

void tst_Placement::exitAndCloseBoxStoreTheSame()
{
    QStringList byExit;
    QStringList byCloseBox;
    for (const bool useExit : {true, false}) {
        // Both rounds start from the same placement, so a difference can come only from the way of
        // closing.
        store({u"1500"_s, u"1200"_s, u"8000"_s, u"6000"_s});
        app::frmMain window(testing::testServices());
        showAndWait(window);
        window.move(30, 45);
        if (useExit)
            window.findChild<QAction*>(u"mnuFileExit"_s)->trigger();
        else
            window.windowHandle()->close();
        QTRY_VERIFY(!window.isVisible());
        (useExit ? byExit : byCloseBox) = stored();
        // Done only after the texts were read, so that nothing from the first round is left for
        // the second.
        testing::clearSettingsStore();
    }
    QCOMPARE(byExit, byCloseBox);
    // Equal lists alone would also result if neither way stored anything, leaving 1500 in both.
    // The moved left edge, 30 pixels or 450 twips at 96 dots per inch, shows that the store was
    // written.
    QCOMPARE(byExit.first(), platform::floatToText(float(platform::ScreenTwips(QGuiApplication::primaryScreen()).toTwipsX(30))));
}

QTEST_MAIN(tst_Placement)
#include "tst_placement.moc"
