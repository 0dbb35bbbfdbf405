/*
 * Checks that the pictures of the main toolbar and of the browser pane's toolbar stay visible when
 * the palette changes to a light or a dark one. Each row names a palette and a bar; the test
 * builds that bar in a window of its own, shows it, switches the application's palette and then
 * measures the buttons one by one. The palette belongs to the whole application, so it is put back
 * after each row.
 */
#include "app/MainToolbar.h"
#include "browser/BrowserToolBar.h"
#include "documents/DocumentCommands.h"
#include "support/PictureContrast.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QPalette>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace quillstow;

namespace {

// A dark scheme like those desktop theme tools offer: light text on dark grey.
QPalette darkPalette()
{
    QPalette palette;
    const QColor window(0x35, 0x35, 0x35);
    const QColor base(0x2a, 0x2a, 0x2a);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, window);
        palette.setColor(group, QPalette::Button, window);
        palette.setColor(group, QPalette::Base, base);
        palette.setColor(group, QPalette::WindowText, Qt::white);
        palette.setColor(group, QPalette::ButtonText, Qt::white);
        palette.setColor(group, QPalette::Text, Qt::white);
    }
    // The disabled group is set apart from the loop because its button text is grey, not white.
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
    palette.setColor(QPalette::Disabled, QPalette::Window, window);
    palette.setColor(QPalette::Disabled, QPalette::Button, window);
    return palette;
}

QPalette lightPalette()
{
    QPalette palette;
    const QColor window(0xef, 0xef, 0xef);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, window);
        palette.setColor(group, QPalette::Button, window);
        palette.setColor(group, QPalette::Base, Qt::white);
        palette.setColor(group, QPalette::WindowText, Qt::black);
        palette.setColor(group, QPalette::ButtonText, Qt::black);
        palette.setColor(group, QPalette::Text, Qt::black);
    }
    return palette;
}

} // namespace

class tst_ToolbarPictures final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs after each row, also after a failed one, so a dark palette can't leak into the next
    // row.
    void cleanup() { QApplication::setPalette(m_original); }
    void picturesStandOut_data();
    void picturesStandOut();

private:
    // Read while the test object is constructed, before a row has changed the palette.
    QPalette m_original = QApplication::palette();
};

void tst_ToolbarPictures::picturesStandOut_data()
{
    QTest::addColumn<QPalette>("palette");
    QTest::addColumn<bool>("paneToolbar");
    QTest::newRow("main toolbar, light") << lightPalette() << false;
    QTest::newRow("main toolbar, dark") << darkPalette() << false;
    QTest::newRow("pane toolbar, light") << lightPalette() << true;
    QTest::newRow("pane toolbar, dark") << darkPalette() << true;
}

// Under a light and a dark palette, every picture of both toolbars stands out from its
// button. The palette changes after the bars are built, as when the desktop's theme does.
void tst_ToolbarPictures::picturesStandOut()
{
    QFETCH(QPalette, palette);
    QFETCH(bool, paneToolbar);
    QMainWindow window;
    auto* area = new QMdiArea;
    window.setCentralWidget(area);
    QToolBar* bar = nullptr;
    if (paneToolbar) {
        // The bar needs a callback for its buttons, but none is clicked here, so it does nothing.
        bar = quillstow::browser::makeBrowserToolBar(&window, [](const QString&) {});
        window.addToolBar(bar);
    } else {
        bar = window.addToolBar(u"tbToolBar"_s);
        auto* commands = new quillstow::documents::DocumentCommands(area, &window, {}, &window);
        new quillstow::app::MainToolbar(bar, *commands, &window);
    }
    window.show();
    QApplication::setPalette(palette);
    // Delivers the pending palette change and paint events before the buttons are measured.
    QApplication::processEvents();

    int buttons = 0;
    QStringList faint;
    for (QAction* action : bar->actions()) {
        // A separator has no QToolButton, so the check below would fail on it.
        if (action->isSeparator())
            continue;
        auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
        QVERIFY(button);
        ++buttons;
        const testing::Seen seen = testing::seenOn(*button);
        // Shows that the button really took the new palette: window grey 0x35 is 53, on the dark
        // side of 128, and 0xef is 239, on the light side. Without this the pictures could be
        // measured against the old background.
        QCOMPARE(QColor(seen.background).lightness() < 128, palette.color(QPalette::Window).lightness() < 128);
        if (seen.visiblePixels < testing::kMinVisiblePixels)
            faint.append(u"%1 (%2 pixels)"_s.arg(action->text()).arg(seen.visiblePixels));
    }
    // Keeps the loop from passing on an empty or shortened bar. Separators are not counted.
    QCOMPARE(buttons, paneToolbar ? 6 : 13);
    // Faint pictures are gathered first, so one failure names them together with their pixel
    // counts.
    QVERIFY2(faint.isEmpty(), qPrintable(u"hard to see: "_s + faint.join(u", "_s)));
}

QTEST_MAIN(tst_ToolbarPictures)
#include "tst_toolbarpictures.moc"
