/*
 * Checks how float settings become text, how text becomes a float again, and how both meet in the
 * settings store. The two conversions are pinned separately by data rows, then chained in one
 * loop. The store tests go through SettingsStore on one side and the raw store on the other, so
 * the stored form is checked as well as the value read back. They share one store, which is
 * sandboxed once and cleared between tests.
 */
#include "app/SettingsSandbox.h"
#include "platform/SettingsStore.h"

#include <QCoreApplication>
#include <QTest>

#include <limits>

using namespace quillstow;

// Qt Test pairs a slot with its _data slot by name and runs it once for every row, so the two must
// be renamed together.
class tst_SettingsStore final : public QObject {
    Q_OBJECT
public:
    static void initMain() { testing::sandboxSettingsStore(); }

private Q_SLOTS:
    // Runs before every data row too, so a value stored by one row cannot answer the next.
    void init() { testing::clearSettingsStore(); }
    void floatToText_data();
    void floatToText();
    void textToFloat_data();
    void textToFloat();
    void floatsSurviveTheRoundTrip();
    void readsBackWhatItWrote();
    void missingOrNonNumericGivesTheFallback_data();
    void missingOrNonNumericGivesTheFallback();
};

void tst_SettingsStore::floatToText_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole number without a point") << 1000.0f << QStringLiteral("1000");
    QTest::newRow("fraction") << 1234.5f << QStringLiteral("1234.5");
    QTest::newRow("negative") << -300.0f << QStringLiteral("-300");
    // Widened to double, 0.1f is about 0.10000000149, so its shortest double text would be longer
    // than "0.1".
    QTest::newRow("shortest for a float, not a double") << 0.1f << QStringLiteral("0.1");
    QTest::newRow("zero") << 0.0f << QStringLiteral("0");
    QTest::newRow("pixel at 120 dpi") << 1332.0f << QStringLiteral("1332");
}

void tst_SettingsStore::floatToText()
{
    QFETCH(float, value);
    QFETCH(QString, text);
    QCOMPARE(platform::floatToText(value), text);
}

void tst_SettingsStore::textToFloat_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<float>("value");
    QTest::newRow("whole") << QStringLiteral("1000") << true << 1000.0f;
    QTest::newRow("fraction") << QStringLiteral("1234.5") << true << 1234.5f;
    QTest::newRow("blanks around") << QStringLiteral(" 6500 ") << true << 6500.0f;
    QTest::newRow("leading plus") << QStringLiteral("+12") << true << 12.0f;
    QTest::newRow("negative") << QStringLiteral("-4000") << true << -4000.0f;
    QTest::newRow("exponent") << QStringLiteral("1e3") << true << 1000.0f;
    QTest::newRow("empty") << QString() << false << 0.0f;
    QTest::newRow("words") << QStringLiteral("wide") << false << 0.0f;
    QTest::newRow("trailing junk") << QStringLiteral("12px") << false << 0.0f;
    QTest::newRow("decimal comma") << QStringLiteral("1,5") << false << 0.0f;
    // QString::toFloat accepts "inf" and "nan" as numbers, so calling it alone would not satisfy
    // this row or the next.
    QTest::newRow("infinity") << QStringLiteral("inf") << false << 0.0f;
    QTest::newRow("not a number") << QStringLiteral("nan") << false << 0.0f;
    QTest::newRow("beyond a float") << QStringLiteral("1e60") << false << 0.0f;
}

void tst_SettingsStore::textToFloat()
{
    QFETCH(QString, text);
    QFETCH(bool, isNumber);
    QFETCH(float, value);
    const std::optional<float> read = platform::textToFloat(text);
    QCOMPARE(read.has_value(), isNumber);
    // An empty optional must not be dereferenced; the value column is only filler in rows that are
    // not numbers.
    if (isNumber)
        QCOMPARE(*read, value);
}

void tst_SettingsStore::floatsSurviveTheRoundTrip()
{
    // The literal 16777217 is 2^24 + 1, which a float cannot hold, so the loop really starts from
    // 16777216.
    for (const float value : {1005.0f, 1234.56789f, -0.001f, 16777217.0f, 3.4e38f,
                              std::numeric_limits<float>::denorm_min()}) {
        const std::optional<float> read = platform::textToFloat(platform::floatToText(value));
        QVERIFY2(read.has_value(), qPrintable(platform::floatToText(value)));
        QCOMPARE(*read, value);
    }
}

void tst_SettingsStore::readsBackWhatItWrote()
{
    platform::SettingsStore::writeFloat(QStringLiteral("Settings"), QStringLiteral("MainLeft"), 1234.5f);
    // The fallback of 1000 differs from the written 1234.5, so getting the fallback would fail
    // here.
    QCOMPARE(platform::SettingsStore::readFloat(QStringLiteral("Settings"), QStringLiteral("MainLeft"), 1000),
             1234.5f);
    // Stored as the decimal text under the application, section and key.
    QCOMPARE(testing::openQuillstowStore().value(QStringLiteral("Settings/MainLeft")).toString(),
             QStringLiteral("1234.5"));
}

void tst_SettingsStore::missingOrNonNumericGivesTheFallback_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<float>("expected");
    QTest::newRow("missing") << QString() << 6500.0f;
    QTest::newRow("not a number") << QStringLiteral("big") << 6500.0f;
    QTest::newRow("a number") << QStringLiteral("7000.25") << 7000.25f;
}

void tst_SettingsStore::missingOrNonNumericGivesTheFallback()
{
    QFETCH(QString, stored);
    QFETCH(float, expected);
    // A null string marks the row that stores nothing; an empty but non-null one would be stored.
    if (!stored.isNull())
        testing::openQuillstowStore().setValue(QStringLiteral("Settings/MainWidth"), stored);
    QCOMPARE(platform::SettingsStore::readFloat(QStringLiteral("Settings"), QStringLiteral("MainWidth"), 6500),
             expected);
}

QTEST_GUILESS_MAIN(tst_SettingsStore)
#include "tst_settingsstore.moc"
