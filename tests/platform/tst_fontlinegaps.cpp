#include "platform/FontLineGaps.h"

#include <QFile>
#include <QProcess>
#include <QRawFont>
#include <QTest>
#include <QtEndian>

using namespace Qt::StringLiterals;
using quillstow::platform::withWordProcessorLineGap;

namespace {

// The bytes of the file fontconfig gives for a family.
QByteArray faceFile(const QString& family)
{
    QProcess match;
    match.start(u"fc-match"_s, {u"-f"_s, u"%{file}"_s, family});
    match.waitForFinished(10000);
    QFile file(QString::fromLocal8Bit(match.readAllStandardOutput()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Where a table starts, from the face's own directory.
qsizetype tableOffset(const QByteArray& face, const char* tag)
{
    const int count = qFromBigEndian<quint16>(face.constData() + 4);
    for (int index = 0; index < count; ++index) {
        const char* record = face.constData() + 12 + 16 * index;
        if (QByteArrayView(record, 4) == QByteArrayView(tag, 4))
            return qFromBigEndian<quint32>(record + 8);
    }
    return -1;
}

} // namespace

class tst_FontLineGaps final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void gapOfWordProcessors_data();
    void gapOfWordProcessors();
    void damagedFacesLeftAlone_data();
    void damagedFacesLeftAlone();
    void postScriptStandInsAsTallAsTheirHeader_data();
    void postScriptStandInsAsTallAsTheirHeader();
};

void tst_FontLineGaps::gapOfWordProcessors_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("gap"); // -1: the face is left as it is
    // Its horizontal header's ascent is below its Windows one, and the header's line
    // height no taller: no gap at all.
    QTest::newRow("Carlito") << u"Carlito"_s << 0;
    // The header's line height is taller than the Windows one by its own line gap.
    QTest::newRow("Liberation Serif") << u"Liberation Serif"_s << -1;
    // Asks for its typographic metrics, which both read alike.
    QTest::newRow("Caladea") << u"Caladea"_s << -1;
}

void tst_FontLineGaps::gapOfWordProcessors()
{
    QFETCH(QString, family);
    QFETCH(int, gap);
    const QByteArray face = faceFile(family);
    QVERIFY2(!face.isEmpty(), qPrintable(family + u" is not installed"_s));
    const std::optional<QByteArray> patched = withWordProcessorLineGap(face);
    if (gap < 0) {
        QVERIFY(!patched);
        return;
    }
    QVERIFY(patched);
    const qsizetype hhea = tableOffset(face, "hhea");
    QVERIFY(hhea > 0);
    QCOMPARE(qFromBigEndian<qint16>(patched->constData() + hhea + 8), qint16(gap));
    // Nothing else changes: the line gap is two bytes.
    QCOMPARE(patched->size(), face.size());
    QCOMPARE(patched->left(hhea + 8), face.left(hhea + 8));
    QCOMPARE(patched->mid(hhea + 10), face.mid(hhea + 10));
}

void tst_FontLineGaps::damagedFacesLeftAlone_data()
{
    QTest::addColumn<QByteArray>("face");
    const QByteArray carlito = faceFile(u"Carlito"_s);
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not a font") << QByteArray("{\\rtf1 not a font at all}");
    QTest::newRow("cut inside its table directory") << carlito.left(40);
    QTest::newRow("cut inside its OS/2 table") << carlito.left(tableOffset(carlito, "OS/2") + 40);
    QByteArray pastTheEnd = carlito;
    const qsizetype hhea = tableOffset(carlito, "hhea");
    for (int index = 0; index < qFromBigEndian<quint16>(carlito.constData() + 4); ++index) {
        char* record = pastTheEnd.data() + 12 + 16 * index;
        if (QByteArrayView(record, 4) == "hhea")
            qToBigEndian<quint32>(quint32(carlito.size() - 4), record + 8);
    }
    QVERIFY(hhea > 0);
    QTest::newRow("header past the end") << pastTheEnd;
}

void tst_FontLineGaps::damagedFacesLeftAlone()
{
    QFETCH(QByteArray, face);
    QVERIFY(!withWordProcessorLineGap(face));
}

void tst_FontLineGaps::postScriptStandInsAsTallAsTheirHeader_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("changed");
    // Its Windows ascent is the face's bounding box, taller than its header's 1.2 em.
    QTest::newRow("Helvetica's stand-in") << u"Helvetica"_s << true;
    QTest::newRow("Courier's stand-in") << u"Courier"_s << true;
    // Its Windows ascent and descent are its header's already.
    QTest::newRow("Liberation Sans") << u"Liberation Sans"_s << false;
}

// The copy, as Qt reads it: a line as tall as the face's header says, under its new name.
void tst_FontLineGaps::postScriptStandInsAsTallAsTheirHeader()
{
    QFETCH(QString, family);
    QFETCH(bool, changed);
    const QByteArray face = faceFile(family);
    QVERIFY2(!face.isEmpty(), qPrintable(family + u" is not installed"_s));
    const std::optional<QByteArray> patched = quillstow::platform::withHeaderLineHeight(face);
    QCOMPARE(bool(patched), changed);
    if (!patched)
        return;
    const qsizetype hhea = tableOffset(face, "hhea");
    const int header = qFromBigEndian<qint16>(face.constData() + hhea + 4) - qFromBigEndian<qint16>(face.constData() + hhea + 6)
        + qFromBigEndian<qint16>(face.constData() + hhea + 8);
    const std::optional<QByteArray> named = quillstow::platform::withFamilyName(*patched, u"Stand In"_s, u"Regular"_s);
    QVERIFY(named);
    const QRawFont font(*named, 1000);
    QVERIFY(font.isValid());
    QCOMPARE(font.familyName(), u"Stand In"_s);
    const qreal unitsPerEm = font.unitsPerEm();
    QCOMPARE(qRound((font.ascent() + font.descent() + font.leading()) * unitsPerEm / 1000), header);
    QVERIFY(QRawFont(face, 1000).ascent() + QRawFont(face, 1000).descent() > font.ascent() + font.descent());
}

QTEST_MAIN(tst_FontLineGaps)
#include "tst_fontlinegaps.moc"
