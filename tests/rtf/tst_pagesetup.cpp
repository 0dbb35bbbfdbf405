#include "rtf/Codec.h"
#include "rtf/PageSetup.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

using namespace quillstow;
using namespace Qt::StringLiterals;
using rtf::PageSetup;

Q_DECLARE_METATYPE(PageSetup)

namespace {

QByteArray document(const QByteArray& pageWords)
{
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}" + pageWords + "\\pard Words\\par}";
}

QByteArray run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000))
        qWarning("%s did not finish", qPrintable(program));
    return process.readAllStandardOutput();
}

} // namespace

class tst_PageSetup final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readAndWriteBack_data();
    void readAndWriteBack();
    void pasteLeavesThePageAlone();
    void libreOfficePrintsOurPage();
};

void tst_PageSetup::readAndWriteBack_data()
{
    QTest::addColumn<QByteArray>("words");
    QTest::addColumn<PageSetup>("expected");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("none") << QByteArray() << PageSetup{} << QByteArray();
    QTest::newRow("letter, inch margins")
        << QByteArray("\\paperw12240\\paperh15840\\margl1440\\margr1440\\margt1440\\margb1440")
        << PageSetup{12240, 15840, 1440, 1440, 1440, 1440, false}
        << QByteArray("\\paperw12240\\paperh15840\\margl1440\\margr1440\\margt1440\\margb1440");
    QTest::newRow("A4 landscape")
        << QByteArray("\\paperw16838\\paperh11906\\margl1134\\margr1134\\margt1417\\margb1134\\landscape")
        << PageSetup{16838, 11906, 1134, 1134, 1417, 1134, true}
        << QByteArray("\\paperw16838\\paperh11906\\margl1134\\margr1134\\margt1417\\margb1134\\landscape");
    QTest::newRow("only a left margin") << QByteArray("\\margl720")
                                        << PageSetup{{}, {}, 720, {}, {}, {}, false} << QByteArray("\\margl720");
    QTest::newRow("past the largest page")
        << QByteArray("\\paperw99999\\paperh0\\margl-5\\margr40000\\margt200")
        << PageSetup{{}, {}, {}, {}, 200, {}, false} << QByteArray("\\margt200");
}

// What the file gives is in the document after reading, and in the file after writing.
void tst_PageSetup::readAndWriteBack()
{
    QFETCH(QByteArray, words);
    QFETCH(PageSetup, expected);
    QFETCH(QByteArray, written);
    QTextDocument doc;
    rtf::read(document(words), doc);
    QCOMPARE(doc.toPlainText(), u"Words"_s);
    QVERIFY(rtf::pageSetupOf(doc) == expected);

    const QByteArray saved = rtf::write(doc);
    for (const char* word : {"\\paperw", "\\paperh", "\\margl", "\\margr", "\\margt", "\\margb", "\\landscape"})
        QCOMPARE(saved.count(word), written.count(word));
    if (!written.isEmpty())
        QVERIFY2(saved.contains(written), saved.constData());
    QTextDocument again;
    rtf::read(saved, again);
    QVERIFY(rtf::pageSetupOf(again) == expected);
}

void tst_PageSetup::pasteLeavesThePageAlone()
{
    QTextDocument doc;
    rtf::read(document("\\margl1440"), doc);
    QTextCursor cursor(&doc);
    rtf::insert(document("\\paperw16838\\margl100\\landscape"), cursor);
    QVERIFY(rtf::pageSetupOf(doc) == (PageSetup{{}, {}, 1440, {}, {}, {}, false}));
    // And a document read afresh forgets the page of the one before.
    rtf::read(document({}), doc);
    QVERIFY(rtf::pageSetupOf(doc) == PageSetup{});
}

// Another word processor prints a file we wrote on the page it names.
void tst_PageSetup::libreOfficePrintsOurPage()
{
    const QString soffice = QStandardPaths::findExecutable(u"soffice"_s);
    const QString pdftotext = QStandardPaths::findExecutable(u"pdftotext"_s);
    if (soffice.isEmpty() || pdftotext.isEmpty()) {
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("soffice and pdftotext are needed in CI");
        QSKIP("soffice or pdftotext is not installed");
    }
    QTextDocument doc;
    rtf::read(document({}), doc);
    rtf::setPageSetup(doc, PageSetup{16838, 11906, 2880, 1134, 1440, 1134, true});
    QTemporaryDir folder;
    QFile file(folder.filePath(u"page.rtf"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(rtf::write(doc));
    file.close();
    const QString profile = u"-env:UserInstallation="_s + QUrl::fromLocalFile(folder.filePath(u"profile"_s)).toString();
    run(soffice, {profile, u"--headless"_s, u"--convert-to"_s, u"pdf"_s, u"--outdir"_s, folder.path(), file.fileName()});
    const QString bbox = QString::fromUtf8(
        run(pdftotext, {u"-bbox"_s, folder.filePath(u"page.pdf"_s), u"-"_s}));
    const QRegularExpressionMatch page =
        QRegularExpression(uR"re(<page width="([\d.]+)" height="([\d.]+)")re"_s).match(bbox);
    QVERIFY2(page.hasMatch(), qPrintable(bbox));
    QCOMPARE(qRound(page.captured(1).toDouble()), 842); // A4 across, in points
    QCOMPARE(qRound(page.captured(2).toDouble()), 595);
    const QRegularExpressionMatch word =
        QRegularExpression(uR"re(<word xMin="([\d.]+)" yMin="([\d.]+)"[^>]*>Words<)re"_s).match(bbox);
    QVERIFY2(word.hasMatch(), qPrintable(bbox));
    QCOMPARE(qRound(word.captured(1).toDouble()), 144); // two inches from the left edge
}

QTEST_MAIN(tst_PageSetup)
#include "tst_pagesetup.moc"
