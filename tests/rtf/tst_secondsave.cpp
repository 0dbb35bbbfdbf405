// A second save gives the same bytes as the first, for every Rich Text Format file of the
// source tree (the tests' fixtures, the other programs' files and the fidelity corpus), and
// writes no picture the file did not hold.

#include "fidelity/KnownDifferences.h"
#include "rtf/Codec.h"
#include "rtf/WriterDump.h"
#include "support/PictureData.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTextDocument>

#include <algorithm>

using namespace quillstow;

namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every .rtf file under `folder`, with build folders (those holding a CMakeCache.txt) and
// hidden ones left out.
void collectTree(const QDir& folder, QStringList& files)
{
    if (folder.exists(u"CMakeCache.txt"_qs))
        return;
    for (const QFileInfo& entry : folder.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        if (entry.isDir() && !entry.isSymLink())
            collectTree(QDir(entry.filePath()), files);
        else if (entry.isFile() && entry.suffix().compare(u"rtf"_qs, Qt::CaseInsensitive) == 0)
            files.append(entry.filePath());
    }
}

// Where two saves first part: the bytes that differ in each, with a few around them; both
// empty when the saves agree.
std::pair<QString, QString> firstDifference(const QByteArray& first, const QByteArray& second)
{
    if (first == second)
        return {};
    qsizetype head = 0;
    while (head < first.size() && head < second.size() && first[head] == second[head])
        ++head;
    qsizetype tail = 0;
    while (tail < first.size() - head && tail < second.size() - head
           && first[first.size() - 1 - tail] == second[second.size() - 1 - tail])
        ++tail;
    constexpr qsizetype kAround = 8;
    const auto excerpt = [&](const QByteArray& bytes) {
        const qsizetype from = std::max<qsizetype>(0, head - kAround);
        const qsizetype to = std::min(bytes.size(), bytes.size() - tail + kAround);
        return QString::fromLatin1(bytes.mid(from, to - from));
    };
    return {excerpt(first), excerpt(second)};
}

} // namespace

class tst_SecondSave final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void secondSaveGivesTheSameBytes_data();
    void secondSaveGivesTheSameBytes();
};

void tst_SecondSave::secondSaveGivesTheSameBytes_data()
{
    // A file of the fidelity corpus may be listed in its known differences as one whose
    // second save differs, with the bytes where the two saves part.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("firstSave");
    QTest::addColumn<QString>("secondSave");
    QStringList errors;
    const QList<fidelity::KnownDifference> known = fidelity::parseKnownDifferences(
        readFile(QFINDTESTDATA("fidelity/known-differences.txt")), errors);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
    const QString tree = QFileInfo(QFINDTESTDATA("fixtures") + u"/../../.."_qs).canonicalFilePath();
    QStringList files;
    collectTree(QDir(tree), files);
    QVERIFY(files.size() > 50);
    for (const QString& path : files) {
        QString first;
        QString second;
        for (const fidelity::KnownDifference& entry : known) {
            if (entry.feature == u"second save" && path.endsWith(u"/fidelity/corpus/"_qs + entry.file)) {
                first = entry.original;
                second = entry.saved;
            }
        }
        QTest::newRow(qPrintable(QDir(tree).relativeFilePath(path))) << path << first << second;
    }
}

void tst_SecondSave::secondSaveGivesTheSameBytes()
{
    QFETCH(QString, path);
    QFETCH(QString, firstSave);
    QFETCH(QString, secondSave);
    QTextDocument first;
    rtf::read(readFile(path), first);
    const QByteArray saved = rtf::write(first);
    QTextDocument second;
    rtf::read(saved, second);
    const QByteArray again = rtf::write(second);
    // A listed file differs just as listed, until it no longer does and leaves the list.
    const auto [firstPart, secondPart] = firstDifference(saved, again);
    QVERIFY2(firstSave.isEmpty() || !firstPart.isEmpty(),
             "listed in fidelity/known-differences.txt as changing on a second save, which it no longer does: "
             "take it off the list");
    QCOMPARE(firstPart, firstSave);
    QCOMPARE(secondPart, secondSave);
    if (!firstSave.isEmpty())
        return;
    QCOMPARE(again, saved);
    QCOMPARE(rtf::dump(second), rtf::dump(first));
    // Every picture written comes from the file, unchanged.
    const QSet<QByteArray> original = pictureData(readFile(path));
    for (const QByteArray& data : pictureData(saved))
        QVERIFY2(original.contains(data), "a picture was written that the file did not hold");
}

QTEST_MAIN(tst_SecondSave)
#include "tst_secondsave.moc"
