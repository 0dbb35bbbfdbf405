// A second save gives the same bytes as the first, for every Rich Text Format file of the
// source tree (the tests' fixtures and the other programs' files), and writes no picture the
// file did not hold.

#include "rtf/Codec.h"
#include "rtf/WriterDump.h"
#include "support/PictureData.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTextDocument>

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

} // namespace

class tst_SecondSave final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void secondSaveGivesTheSameBytes_data();
    void secondSaveGivesTheSameBytes();
};

void tst_SecondSave::secondSaveGivesTheSameBytes_data()
{
    QTest::addColumn<QString>("path");
    const QString tree = QFileInfo(QFINDTESTDATA("fixtures") + u"/../../.."_qs).canonicalFilePath();
    QStringList files;
    collectTree(QDir(tree), files);
    QVERIFY(files.size() > 50);
    for (const QString& path : files)
        QTest::newRow(qPrintable(QDir(tree).relativeFilePath(path))) << path;
}

void tst_SecondSave::secondSaveGivesTheSameBytes()
{
    QFETCH(QString, path);
    QTextDocument first;
    rtf::read(readFile(path), first);
    const QByteArray saved = rtf::write(first);
    QTextDocument second;
    rtf::read(saved, second);
    QCOMPARE(rtf::write(second), saved);
    QCOMPARE(rtf::dump(second), rtf::dump(first));
    // Every picture written comes from the file, unchanged.
    const QSet<QByteArray> original = pictureData(readFile(path));
    for (const QByteArray& data : pictureData(saved))
        QVERIFY2(original.contains(data), "a picture was written that the file did not hold");
}

QTEST_MAIN(tst_SecondSave)
#include "tst_secondsave.moc"
