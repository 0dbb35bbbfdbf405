/*
 * Runs the main window's tiling, cascading and icon-arranging actions on a known set of MDI
 * children and compares the geometry they leave behind. Before each test init() builds a fresh
 * window with three ordinary children, the middle one maximized, and a fourth that is minimized.
 * The tests trigger the menu actions by object name and read the result through m_normal and
 * m_minimized. Those pointers are borrowed from the window, so they hold only until cleanup()
 * destroys it.
 */
#include "app/frmMain.h"
#include "support/MainWindowFixture.h"
#include "support/SettingsSandbox.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

using namespace quillstow;
using namespace Qt::StringLiterals;

class tst_WindowArrangement final : public QObject {
    Q_OBJECT
public:
    // QTEST_MAIN calls this static hook before it constructs the application object, so the
    // sandbox is in place before any test opens settings.
    static void initMain() { testing::sandboxSettingsStore(); }

private Q_SLOTS:
    void init();
    void cleanup() { m_window.reset(); }
    void tilingFillsTheAreaInStrips_data();
    void tilingFillsTheAreaInStrips();
    void cascadeLeavesMinimizedWindowsAlone();
    void arrangeIconsLinesUpTheMinimized();

private:
    QMdiSubWindow* addChild(const QString& title, QRect geometry);

    std::unique_ptr<app::frmMain> m_window;
    // In creation order; init() maximizes index 1.
    QList<QMdiSubWindow*> m_normal;
    QMdiSubWindow* m_minimized = nullptr;
};

void tst_WindowArrangement::init()
{
    testing::clearSettingsStore();
    // The clear has to come first, or it would wipe these two values.
    testing::openQuillstowStore().setValue(u"Settings/MainWidth"_s, u"10500"_s);
    testing::openQuillstowStore().setValue(u"Settings/MainHeight"_s, u"8500"_s);
    m_window = std::make_unique<app::frmMain>(testing::testServices());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Removes any children the window opened by itself, so that the four added below are the whole
    // list. Closing may finish only in the event loop, hence the retry.
    m_window->mdiArea()->closeAllSubWindows();
    QTRY_VERIFY(m_window->mdiArea()->subWindowList().isEmpty());
    // A braced list evaluates its calls from left to right, so the creation order is one, two,
    // three and then icon.
    m_normal = {addChild(u"one"_s, {10, 10, 200, 120}), addChild(u"two"_s, {40, 30, 180, 110}),
                addChild(u"three"_s, {70, 60, 160, 100})};
    m_minimized = addChild(u"icon"_s, {20, 20, 150, 100});
    m_minimized->showMinimized();
    QTRY_VERIFY(m_minimized->isMinimized());
    // Gives tiling and cascading a maximized child that they have to restore.
    m_normal[1]->showMaximized();
    QTRY_VERIFY(m_normal[1]->isMaximized());
    QVERIFY(m_minimized->isMinimized());
}

QMdiSubWindow* tst_WindowArrangement::addChild(const QString& title, QRect geometry)
{
    // The area wraps the bare widget in a subwindow and owns both, so callers must not delete the
    // result.
    QMdiSubWindow* child = m_window->mdiArea()->addSubWindow(new QWidget);
    child->setWindowTitle(title);
    child->setGeometry(geometry);
    child->show();
    return child;
}

void tst_WindowArrangement::tilingFillsTheAreaInStrips_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("aboveEachOther");
    QTest::newRow("Tile Horizontal: one above another") << u"mnuWindowTileHorizontal"_s << true;
    QTest::newRow("Tile Vertical: side by side") << u"mnuWindowTileVertical"_s << false;
}

void tst_WindowArrangement::tilingFillsTheAreaInStrips()
{
    QFETCH(QString, item);
    QFETCH(bool, aboveEachOther);
    const QRect iconBefore = m_minimized->geometry();
    m_window->findChild<QAction*>(item)->trigger();
    const QRect room = m_window->mdiArea()->viewport()->rect();
    // The edge where the next strip must begin. QRect::bottom() is top + height - 1, so a strip at
    // 0 that is 40 high ends at 39 and the next one starts at 40, without gap or overlap.
    int next = 0;
    for (QMdiSubWindow* child : m_normal) {
        QVERIFY(!child->isMaximized());
        const QRect strip = child->geometry();
        if (aboveEachOther) {
            QCOMPARE(strip.left(), room.left());
            QCOMPARE(strip.width(), room.width());
            QCOMPARE(strip.top(), next);
            next = strip.bottom() + 1;
        } else {
            QCOMPARE(strip.top(), room.top());
            QCOMPARE(strip.height(), room.height());
            QCOMPARE(strip.left(), next);
            next = strip.right() + 1;
        }
    }
    // The last strip must end exactly at the far edge, so pixels left over from the division may
    // not stay uncovered.
    QCOMPARE(next, aboveEachOther ? room.height() : room.width());
    QVERIFY(m_minimized->isMinimized());
    QCOMPARE(m_minimized->geometry(), iconBefore);
}

void tst_WindowArrangement::cascadeLeavesMinimizedWindowsAlone()
{
    const QRect iconBefore = m_minimized->geometry();
    m_window->findChild<QAction*>(u"mnuWindowCascade"_s)->trigger();
    QList<QPoint> corners;
    for (QMdiSubWindow* child : m_normal) {
        QVERIFY(!child->isMaximized());
        corners.append(child->pos());
    }
    // Sorting by x + y makes the check independent of which child the cascade puts first: corners
    // at (0,0), (20,20) and (40,40) have the sums 0, 40 and 80.
    std::sort(corners.begin(), corners.end(),
              [](QPoint a, QPoint b) { return a.x() + a.y() < b.x() + b.y(); });
    for (qsizetype index = 1; index < corners.size(); ++index) {
        QVERIFY(corners[index].x() > corners[index - 1].x());
        QVERIFY(corners[index].y() > corners[index - 1].y());
    }
    QVERIFY(m_minimized->isMinimized());
    QCOMPARE(m_minimized->geometry(), iconBefore);
}

void tst_WindowArrangement::arrangeIconsLinesUpTheMinimized()
{
    // The area minimizes nothing while a child is maximized.
    m_normal[1]->showNormal();
    m_normal[0]->showMinimized();
    QTRY_VERIFY(m_normal[0]->isMinimized());
    // Puts the icons at different heights, so that the common row checked below comes from the
    // action.
    m_minimized->move(200, 15);
    m_normal[0]->move(90, 140);
    const QRect stillNormal = m_normal[2]->geometry();
    m_window->findChild<QAction*>(u"mnuWindowArrangeIcons"_s)->trigger();
    const QRect room = m_window->mdiArea()->viewport()->rect();
    // In creation order, from the left along the bottom edge, side by side.
    const QRect first = m_normal[0]->geometry();
    const QRect second = m_minimized->geometry();
    QCOMPARE(first.left(), room.left());
    QCOMPARE(first.bottom(), room.bottom());
    QCOMPARE(second.left(), first.right() + 1);
    QCOMPARE(second.bottom(), room.bottom());
    QCOMPARE(m_normal[2]->geometry(), stillNormal);
}

QTEST_MAIN(tst_WindowArrangement)
#include "tst_windowarrangement.moc"
