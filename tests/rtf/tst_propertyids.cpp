// Every property the codec adds to Qt's formats has an id of its own, given in one header.

#include "rtf/PropertyIds.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <iterator>
#include <vector>

using namespace quillstow;

class tst_PropertyIds final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void distinct();
    void everyIdIsListed();
    void givenInOneHeaderOnly();
};

void tst_PropertyIds::distinct()
{
    std::vector<int> ids(std::begin(rtf::kPropertyIds), std::end(rtf::kPropertyIds));
    std::sort(ids.begin(), ids.end());
    const auto twice = std::adjacent_find(ids.begin(), ids.end());
    QVERIFY2(twice == ids.end(), qPrintable(QStringLiteral("id %1 is given twice").arg(twice == ids.end() ? 0 : *twice)));
    QVERIFY(ids.front() >= QTextFormat::UserProperty); // Qt's own ids lie below
}

void tst_PropertyIds::everyIdIsListed()
{
    // The enumerators of the header's enums against the list the check above goes through.
    QFile header(QStringLiteral(QUILLSTOW_SOURCE_DIR "/rtf/PropertyIds.h"));
    QVERIFY(header.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(header.readAll());
    const QString enums = text.left(text.indexOf(u"int kPropertyIds[]"));
    static const QRegularExpression enumerator(QStringLiteral("^\\s*(k\\w+)\\s*[,=]"),
                                               QRegularExpression::MultilineOption);
    QStringList declared;
    for (auto it = enumerator.globalMatch(enums); it.hasNext();)
        declared.append(it.next().captured(1));
    QCOMPARE(declared.size(), qsizetype(std::size(rtf::kPropertyIds)));
}

void tst_PropertyIds::givenInOneHeaderOnly()
{
    // An id made anywhere else could take one already given.
    QStringList elsewhere;
    QDirIterator it(QStringLiteral(QUILLSTOW_SOURCE_DIR), {u"*.h"_qs, u"*.cpp"_qs}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(u"/rtf/PropertyIds.h"))
            continue;
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        if (file.readAll().contains("UserProperty"))
            elsewhere.append(path);
    }
    QVERIFY2(elsewhere.isEmpty(), qPrintable(elsewhere.join(u", ")));
}

QTEST_GUILESS_MAIN(tst_PropertyIds)
#include "tst_propertyids.moc"
