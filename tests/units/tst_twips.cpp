/*
 * Checks the conversions between twips, 1/1440 of an inch, and pixels at a given dpi. Qt Test
 * calls each _data slot first, then runs the slot of the same name once per row, where QFETCH
 * looks values up by column name and type. The round-trip slot needs no table and loops over its
 * own values.
 */
#include "units/Twips.h"

#include <QTest>

using namespace quillstow;

class tst_Twips final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void twipsToPixels_data();
    void twipsToPixels();
    void pixelsReadBackAsTheSamePixels();
    void wholeTwips_data();
    void wholeTwips();
};

void tst_Twips::twipsToPixels_data()
{
    QTest::addColumn<double>("twips");
    QTest::addColumn<double>("dpi");
    QTest::addColumn<int>("pixels");
    QTest::newRow("96 dpi is 15 twips a pixel") << 6500.0 << 96.0 << 433;
    QTest::newRow("rounds to the nearest pixel") << 1000.0 << 96.0 << 67;
    // 1012.5 / 15 is 67.5, which rounds to 68; dropping the half twip first would give 67.47 and
    // so 67.
    QTest::newRow("a fraction of a twip counts") << 1012.5 << 96.0 << 68;
    QTest::newRow("one inch at 144 dpi") << 1440.0 << 144.0 << 144;
    QTest::newRow("negative positions") << -1500.0 << 96.0 << -100;
    QTest::newRow("zero") << 0.0 << 120.0 << 0;
    QTest::newRow("the largest float: bounded") << 3.4e38 << 96.0 << (1 << 24);
    QTest::newRow("the most negative float: bounded") << -3.4e38 << 96.0 << -(1 << 24);
}

void tst_Twips::twipsToPixels()
{
    QFETCH(double, twips);
    QFETCH(double, dpi);
    QFETCH(int, pixels);
    QCOMPARE(units::wholePixels(twips, dpi), pixels);
}

void tst_Twips::pixelsReadBackAsTheSamePixels()
{
    // At 192 dpi a pixel is 7.5 twips, so the stored value has to keep fractions.
    for (const double dpi : {72.0, 96.0, 120.0, 144.0, 192.0}) {
        for (int pixels = -2000; pixels <= 4000; pixels += 7) {
            const double twips = units::pixelsToTwips(pixels, dpi);
            QCOMPARE(units::wholePixels(twips, dpi), pixels);
            // Stored placements are 32-bit floats.
            QCOMPARE(units::wholePixels(static_cast<float>(twips), dpi), pixels);
        }
    }
    // The other direction is not exact: 1000 twips show as 67 pixels, which read back as 1005.
    QCOMPARE(units::pixelsToTwips(67, 96.0), 1005.0);
}

// Document pixels (1/96 inch) as whole twips, by the same rule as pixels: what the Rich
// Text Format writer puts in the file.
void tst_Twips::wholeTwips_data()
{
    QTest::addColumn<double>("pixels");
    QTest::addColumn<double>("dpi");
    QTest::addColumn<int>("twips");
    QTest::newRow("15 twips a pixel") << 48.0 << 96.0 << 720;
    QTest::newRow("a pixel read from one twip") << units::twipsToPixels(1) << 96.0 << 1;
    // One pixel at 2880 dpi is exactly 0.5 twip.
    QTest::newRow("a half rounds up") << 1.0 << 2880.0 << 1;
    QTest::newRow("a negative half rounds away from zero") << -1.0 << 2880.0 << -1;
    QTest::newRow("just under a half") << 0.0332 << 96.0 << 0;
    QTest::newRow("beyond a 32-bit number: bounded") << 1e12 << 96.0 << 2147483647;
    // The lower bound mirrors the upper one, so it stops one above the smallest 32-bit int.
    QTest::newRow("below one: bounded") << -1e12 << 96.0 << -2147483647;
}

void tst_Twips::wholeTwips()
{
    QFETCH(double, pixels);
    QFETCH(double, dpi);
    QFETCH(int, twips);
    QCOMPARE(units::wholeTwips(pixels, dpi), twips);
}

QTEST_APPLESS_MAIN(tst_Twips)
#include "tst_twips.moc"
