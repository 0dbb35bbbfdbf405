// The main toolbar on a desktop with a GTK theme and Debian's Adwaita icons, as a user of
// such a desktop sees it (the ctest entries pick the dark and the light variant).
#include "app/MainToolbar.h"
#include "documents/DocumentCommands.h"
#include "platform/PaletteIcon.h"
#include "support/PictureContrast.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMainWindow>
#include <QMdiArea>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace quillstow;

class tst_ThemedToolbar final : public QObject {
    Q_OBJECT
public:
    // The desktop's theme, not whatever this user's own GTK settings pick.
    static void initMain()
    {
        static QTemporaryDir config;
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    }

private Q_SLOTS:
    void initTestCase();
    void formatButtonsShowTheirLetterNotTheThemes_data();
    void formatButtonsShowTheirLetterNotTheThemes();

private:
    QMainWindow m_window;
    QToolBar* m_bar = nullptr;
};

void tst_ThemedToolbar::initTestCase()
{
    // Without the GTK platform theme or the icons, this would test some other desktop.
    QCOMPARE(QIcon::themeName(), u"Adwaita"_s);
    QVERIFY2(QIcon::hasThemeIcon(u"format-text-bold"_s), "the theme has no picture of its own for Bold");
    auto* area = new QMdiArea;
    m_window.setCentralWidget(area);
    m_bar = m_window.addToolBar(u"tbToolBar"_s);
    m_bar->setIconSize(QSize(16, 16));
    auto* commands = new documents::DocumentCommands(area, &m_window, {}, &m_window);
    new app::MainToolbar(m_bar, *commands, &m_window);
    m_window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_window));
}

void tst_ThemedToolbar::formatButtonsShowTheirLetterNotTheThemes_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("drawing");
    QTest::newRow("Bold: a bold B") << u"Bold"_s << u":/toolbar/bold.svg"_s;
    QTest::newRow("Italic: a slanted I") << u"Italic"_s << u":/toolbar/italic.svg"_s;
    QTest::newRow("Underline: an underlined U") << u"Underline"_s << u":/toolbar/underline.svg"_s;
}

// A theme's picture for these is some glyph of its own (this one shows a grey "a" for all
// three, faint on its dark variant); the toolbar shows the letters B, I and U, drawn in the
// theme's text colour so that they stand out from the button by the contrast guideline
// for graphics.
void tst_ThemedToolbar::formatButtonsShowTheirLetterNotTheThemes()
{
    QFETCH(QString, key);
    QFETCH(QString, drawing);
    QAction* button = m_window.findChild<QAction*>(key);
    QVERIFY(button);
    auto* widget = qobject_cast<QToolButton*>(m_bar->widgetForAction(button));
    QVERIFY(widget);
    const testing::Seen seen = testing::seenOn(*widget);
    QVERIFY2(seen.visiblePixels >= testing::kMinVisiblePixels,
             qPrintable(u"%1 pixels stand out"_s.arg(seen.visiblePixels)));
    const QSize size = m_bar->iconSize();
    const qreal ratio = m_window.devicePixelRatio();
    const QImage shown = button->icon().pixmap(size, ratio).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage letter =
        platform::paletteIcon(drawing).pixmap(size, ratio).toImage().convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!letter.isNull());
    QCOMPARE(shown, letter);
}

QTEST_MAIN(tst_ThemedToolbar)
#include "tst_themedtoolbar.moc"
