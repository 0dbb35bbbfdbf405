#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Result {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Result runTool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(QUILLSTOW_RTF_TOOL), arguments);
    Result result;
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

QString fixture(const char* name)
{
    return QFINDTESTDATA("../rtf/fixtures/writer") + u'/' + QLatin1StringView(name);
}

} // namespace

class tst_QuillstowRtf final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void text();
    void dump();
    void html();
    void convert();
    void help();
    void errors_data();
    void errors();
};

void tst_QuillstowRtf::text()
{
    const Result result = runTool({QStringLiteral("text"), fixture("sample.rtf")});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(QString::fromUtf8(result.out), u"Café bold red serif\nIndented\nLast\n"_qs);
}

void tst_QuillstowRtf::dump()
{
    const Result result = runTool({QStringLiteral("dump"), fixture("sample.rtf")});
    QCOMPARE(result.exitCode, 0);
    QJsonParseError error;
    const QJsonObject root = QJsonDocument::fromJson(result.out, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(root[u"title"].toString(), u"Sample"_qs);
    const QJsonArray blocks = root[u"blocks"].toArray();
    QCOMPARE(blocks.size(), 3);
    QCOMPARE(blocks[0][u"alignment"].toString(), u"center"_qs);
    QCOMPARE(blocks[1][u"leftIndent"].toInt(), 720);

    const QJsonArray runs = blocks[0][u"runs"].toArray();
    QCOMPARE(runs.size(), 6); // the formatted words and the text between them
    QCOMPARE(runs[1][u"text"].toString(), u"bold"_qs);
    QVERIFY(runs[1][u"bold"].toBool());
    QVERIFY(!runs[0][u"bold"].toBool());
    QCOMPARE(runs[3][u"color"].toString(), u"#ff0000"_qs);
    QVERIFY(runs[3][u"italic"].toBool());
    QCOMPARE(runs[5][u"font"].toString(), u"DejaVu Serif"_qs);
    QCOMPARE(runs[5][u"size"].toDouble(), 16.0);

    // Canonical: the same input always gives the same bytes.
    QCOMPARE(runTool({QStringLiteral("dump"), fixture("sample.rtf")}).out, result.out);
}

void tst_QuillstowRtf::html()
{
    const Result result = runTool({QStringLiteral("html"), fixture("sample.rtf")});
    QCOMPARE(result.exitCode, 0);
    QVERIFY(result.out.contains("<!DOCTYPE HTML"));
    QVERIFY(result.out.contains("font-weight:700;\">bold</span>"));
}

void tst_QuillstowRtf::convert()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString out = dir.filePath(QStringLiteral("out.rtf"));
    const Result result = runTool({QStringLiteral("convert"), fixture("sample.rtf"), out});
    QCOMPARE(result.exitCode, 0);
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().startsWith("{\\rtf1\\ansi\\ansicpg1252"));
    // What it wrote reads back as the same document.
    QCOMPARE(runTool({QStringLiteral("dump"), out}).out,
             runTool({QStringLiteral("dump"), fixture("sample.rtf")}).out);
}

void tst_QuillstowRtf::help()
{
    const Result result = runTool({QStringLiteral("--help")});
    QCOMPARE(result.exitCode, 0);
    for (const char* command : {"text FILE", "html FILE", "dump FILE", "convert IN OUT"})
        QVERIFY2(result.out.contains(command), command);
}

void tst_QuillstowRtf::errors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("message");
    const QString missing = QStringLiteral("/nonexistent/missing.rtf");
    QTest::newRow("no command") << QStringList() << 2 << QByteArray("no command given");
    QTest::newRow("unknown command") << QStringList{u"print"_qs, fixture("sample.rtf")} << 2
                                     << QByteArray("unknown command 'print'");
    QTest::newRow("missing file name") << QStringList{u"text"_qs} << 2 << QByteArray("takes 1 file name");
    QTest::newRow("unreadable input") << QStringList{u"dump"_qs, missing} << 1
                                      << QByteArray("cannot read /nonexistent/missing.rtf");
    QTest::newRow("unwritable output") << QStringList{u"convert"_qs, fixture("sample.rtf"), missing} << 1
                                       << QByteArray("cannot write /nonexistent/missing.rtf");
}

void tst_QuillstowRtf::errors()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, message);
    const Result result = runTool(arguments);
    QCOMPARE(result.exitCode, exitCode);
    QVERIFY2(result.err.contains(message), result.err.constData());
    QVERIFY(result.out.isEmpty());
}

QTEST_MAIN(tst_QuillstowRtf)
#include "tst_quillstowrtf.moc"
