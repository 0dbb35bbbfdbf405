// quillstow-rtf driven from a shell, as people and scripts use it.

#include "ToolShell.h"
#include "support/FileSystemFixtures.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

#include <memory>

namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The words a browser shows of a page: the body without its tags (a block's setting words
// apart, a span's not), entities read.
QStringList shownWords(const QByteArray& html)
{
    QString body = QString::fromUtf8(html);
    body = body.mid(body.indexOf(u"<body"_qs));
    static const QRegularExpression block(u"</?(p|td|tr|table|li|ul|ol|br|hr|div|body)\\b[^>]*>"_qs);
    static const QRegularExpression tag(u"<[^>]*>"_qs);
    body.replace(block, u" "_qs).replace(tag, QString());
    body.replace(u"&lt;"_qs, u"<"_qs).replace(u"&gt;"_qs, u">"_qs).replace(u"&quot;"_qs, u"\""_qs);
    body.replace(u"&nbsp;"_qs, u"\u00A0"_qs).replace(u"&amp;"_qs, u"&"_qs);
    return body.split(QRegularExpression(u"\\s+"_qs), Qt::SkipEmptyParts);
}

} // namespace

class tst_QuillstowRtf final : public QObject {
    Q_OBJECT
public:
    static void initMain() { s_privateMounts = quillstow::testing::usePrivateMounts(); }

private Q_SLOTS:
    // Each test in a folder of its own.
    void init()
    {
        m_shell = std::make_unique<ToolShell>();
        QVERIFY(m_shell->isValid());
    }
    void standardStreams_data();
    void standardStreams();
    void plainTextInput();
    void filesReadAsTheWindowsReadThem();
    void severalFiles();
    void toFolder_data();
    void toFolder();
    void toFolderWritesOverNoInput();
    void namesAsGiven();
    void outputsReplacedWhole();
    void outputsKeepLinksAndHardLinks();
    void fullDiskNeverCostsTheOldOutput_data();
    void fullDiskNeverCostsTheOldOutput();
    void dump();
    void htmlShowsWhatTextShows_data();
    void htmlShowsWhatTextShows();
    void htmlHoldsItsPictures();
    void convert();
    void help_data();
    void help();
    void version();
    void errors_data();
    void errors();
    void manualPage();

private:
    std::unique_ptr<ToolShell> m_shell;
    static inline bool s_privateMounts = false;
};

void tst_QuillstowRtf::standardStreams_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("sameAs");

    QTest::newRow("text of standard input")
        << u"\"$TOOL\" text - < \"$HERE/list-from-five.rtf\""_qs << u"\"$TOOL\" text \"$HERE/list-from-five.rtf\""_qs;
    QTest::newRow("text at the end of a pipe")
        << u"cat \"$HERE/two-footnotes.rtf\" | \"$TOOL\" text -"_qs << u"\"$TOOL\" text \"$HERE/two-footnotes.rtf\""_qs;
    QTest::newRow("html and dump of standard input")
        << u"\"$TOOL\" html - < \"$HERE/list-from-five.rtf\"; \"$TOOL\" dump - < \"$RTF/writer/sample.rtf\""_qs
        << u"\"$TOOL\" html \"$HERE/list-from-five.rtf\"; \"$TOOL\" dump \"$RTF/writer/sample.rtf\""_qs;
    QTest::newRow("convert to standard output, read again from a pipe")
        << u"\"$TOOL\" convert \"$RTF/writer/sample.rtf\" - | \"$TOOL\" dump -"_qs
        << u"\"$TOOL\" dump \"$RTF/writer/sample.rtf\""_qs;
    QTest::newRow("convert from standard input to standard output")
        << u"\"$TOOL\" convert - - < \"$RTF/lossless/footnote.rtf\""_qs
        << u"\"$TOOL\" convert \"$RTF/lossless/footnote.rtf\" out.rtf && cat out.rtf"_qs;
}

void tst_QuillstowRtf::standardStreams()
{
    QFETCH(QString, script);
    QFETCH(QString, sameAs);
    const ToolShell::Result result = m_shell->run(script);
    const ToolShell::Result expected = m_shell->run(sameAs);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(expected.exitCode, 0);
    QVERIFY(!result.out.isEmpty());
    QCOMPARE(result.out, expected.out);
    QCOMPARE(result.err, QByteArray());
}

void tst_QuillstowRtf::plainTextInput()
{
    const ToolShell::Result result = m_shell->run(u"printf 'plain words\\nand more\\n' | \"$TOOL\" text -"_qs);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, QByteArray("plain words\nand more\n"));
    QCOMPARE(result.err, QByteArray("quillstow-rtf: note: standard input is not RTF; read as plain text\n"));
}

// Text in its own encoding (UTF-16 here), as a document window opens it; a picture is
// refused, saying what it is, and the files after it are still done.
void tst_QuillstowRtf::filesReadAsTheWindowsReadThem()
{
    const ToolShell::Result result = m_shell->run(
        u"printf '\\377\\376H\\000i\\000 \\000\\254\\040\\n\\000' > utf16.txt && "
        "printf '\\211PNG\\r\\n\\032\\n\\0\\0\\0\\rIHDR\\0\\0\\0\\1\\0\\0\\0\\1\\10\\6\\0\\0\\0' > x.png && "
        "\"$TOOL\" text utf16.txt x.png - < utf16.txt"_qs);
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.out, QByteArray("==> utf16.txt <==\nHi \u20AC\n\n==> standard input <==\nHi \u20AC\n"));
    QCOMPARE(result.err, QByteArray("quillstow-rtf: note: utf16.txt is not RTF; read as plain text\n"
                                    "quillstow-rtf: cannot read x.png: x.png is a PNG image, not a document.\n"
                                    "quillstow-rtf: note: standard input is not RTF; read as plain text\n"));
}

void tst_QuillstowRtf::severalFiles()
{
    const ToolShell::Result result =
        m_shell->run(u"\"$TOOL\" text \"$RTF/writer/sample.rtf\" missing.rtf - < \"$HERE/two-footnotes.rtf\""_qs);
    QCOMPARE(result.exitCode, 1);
    const QByteArray sample = m_shell->run(u"\"$TOOL\" text \"$RTF/writer/sample.rtf\""_qs).out;
    const QByteArray notes = m_shell->run(u"\"$TOOL\" text \"$HERE/two-footnotes.rtf\""_qs).out;
    QVERIFY(!sample.isEmpty() && !notes.isEmpty());
    const QByteArray samplePath = QUILLSTOW_TEST_SOURCE "/../rtf/fixtures/writer/sample.rtf";
    QCOMPARE(result.out, "==> " + samplePath + " <==\n" + sample + "\n==> standard input <==\n" + notes);
    QCOMPARE(result.err, QByteArray("quillstow-rtf: cannot read missing.rtf: No such file or directory\n"));
}

void tst_QuillstowRtf::toFolder_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("extension");
    QTest::newRow("text") << u"text"_qs << u".txt"_qs;
    QTest::newRow("html") << u"html"_qs << u".html"_qs;
    QTest::newRow("dump") << u"dump"_qs << u".json"_qs;
    QTest::newRow("convert") << u"convert"_qs << u".rtf"_qs;
}

void tst_QuillstowRtf::toFolder()
{
    QFETCH(QString, command);
    QFETCH(QString, extension);
    const QString folder = u"out-"_qs + command;
    const ToolShell::Result result = m_shell->run(u"mkdir -p in && cp \"$HERE/list-from-five.rtf\" in/first.rtf && "
                                                 "printf 'plain\\n' > in/second.part.txt && \"$TOOL\" "_qs
                                                 + command + u" --to-dir " + folder
                                                 + u"/made in/first.rtf missing.rtf in/second.part.txt"_qs);
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.err, QByteArray("quillstow-rtf: cannot read missing.rtf: No such file or directory\n"
                                    "quillstow-rtf: note: in/second.part.txt is not RTF; read as plain text\n"));
    QCOMPARE(result.out, QByteArray());
    // Each file holds what the command writes to standard output for its input alone.
    const QString out = command == u"convert" ? u" -"_qs : QString();
    for (const QString& name : {u"first"_qs, u"second.part"_qs}) {
        const QString input = name == u"first" ? u"in/first.rtf"_qs : u"in/second.part.txt"_qs;
        const QByteArray alone = m_shell->run(u"\"$TOOL\" "_qs + command + u' ' + input + out).out;
        QVERIFY(!alone.isEmpty());
        QCOMPARE(readFile(m_shell->path(folder + u"/made/" + name + extension)), alone);
    }
}

void tst_QuillstowRtf::toFolderWritesOverNoInput()
{
    const ToolShell::Result result =
        m_shell->run(u"mkdir -p a b && cp \"$HERE/two-footnotes.rtf\" a/same.rtf && cp \"$RTF/writer/sample.rtf\" "
                    "b/same.rtf && cp b/same.rtf kept.rtf && \"$TOOL\" convert --to-dir . kept.rtf a/same.rtf b/same.rtf"_qs);
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.err, QByteArray("quillstow-rtf: cannot write ./kept.rtf: it is one of the files given to read\n"
                                    "quillstow-rtf: cannot write ./same.rtf: another file given was written there already\n"));
    QCOMPARE(readFile(m_shell->path(u"kept.rtf"_qs)), readFile(m_shell->path(u"b/same.rtf"_qs)));
    // The first of the two inputs of one name got it.
    QCOMPARE(m_shell->run(u"\"$TOOL\" text same.rtf"_qs).out, m_shell->run(u"\"$TOOL\" text a/same.rtf"_qs).out);
}

void tst_QuillstowRtf::namesAsGiven()
{
    // A name that is not UTF-8 (Latin-1 "café"), and one that Qt would take for its option.
    const ToolShell::Result result = m_shell->run(
        u"latin=\"$(printf 'caf\\351.rtf')\"; trap 'rm -rf \"$latin\" out' EXIT; "
        "cp \"$HERE/two-footnotes.rtf\" \"$latin\" && cp \"$RTF/writer/sample.rtf\" ./-platform && "
        "\"$TOOL\" text -- \"$latin\" -platform && \"$TOOL\" convert --to-dir out \"$latin\" && "
        "test -s \"out/$latin\" && echo made"_qs);
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.exitCode, 0);
    const QByteArray notes = m_shell->run(u"\"$TOOL\" text \"$HERE/two-footnotes.rtf\""_qs).out;
    const QByteArray sample = m_shell->run(u"\"$TOOL\" text \"$RTF/writer/sample.rtf\""_qs).out;
    QCOMPARE(result.out, "==> caf\xe9.rtf <==\n" + notes + "\n==> -platform <==\n" + sample + "made\n");
}

void tst_QuillstowRtf::outputsReplacedWhole()
{
    // A file written over keeps its permissions, a link to it stays a link, and nothing is
    // left beside them; a named pipe gets the bytes as a reader of it waits.
    const ToolShell::Result result = m_shell->run(
        u"printf old > target.rtf && chmod 640 target.rtf && ln -s target.rtf link.rtf && "
        "\"$TOOL\" convert \"$RTF/writer/sample.rtf\" link.rtf && stat -c '%A %n' target.rtf link.rtf && ls -A && "
        "mkfifo pipe && { \"$TOOL\" convert \"$RTF/writer/sample.rtf\" pipe & cat pipe > from-pipe; wait $!; } && "
        "cmp from-pipe target.rtf && echo same"_qs);
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, QByteArray("-rw-r----- target.rtf\nlrwxrwxrwx link.rtf\nlink.rtf\ntarget.rtf\nsame\n"));
    QCOMPARE(readFile(m_shell->path(u"target.rtf"_qs)),
             m_shell->run(u"\"$TOOL\" convert \"$RTF/writer/sample.rtf\" -"_qs).out);
}

// A file with a second name stays one file, and a link that leads nowhere yet makes the
// file it names, as a shell's redirection does.
void tst_QuillstowRtf::outputsKeepLinksAndHardLinks()
{
    const ToolShell::Result result = m_shell->run(
        u"printf old > kept.rtf && ln kept.rtf second.rtf && mkdir made && ln -s made/new.rtf dangling.rtf && "
        "\"$TOOL\" convert \"$RTF/writer/sample.rtf\" second.rtf && "
        "\"$TOOL\" convert \"$RTF/writer/sample.rtf\" dangling.rtf && "
        "stat -c '%h %F %n' kept.rtf dangling.rtf made/new.rtf && cmp kept.rtf made/new.rtf && echo same"_qs);
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, QByteArray("2 regular file kept.rtf\n1 symbolic link dangling.rtf\n"
                                    "1 regular file made/new.rtf\nsame\n"));
    QCOMPARE(readFile(m_shell->path(u"kept.rtf"_qs)),
             m_shell->run(u"\"$TOOL\" convert \"$RTF/writer/sample.rtf\" -"_qs).out);
}

void tst_QuillstowRtf::fullDiskNeverCostsTheOldOutput_data()
{
    QTest::addColumn<bool>("folderTakesNewFiles");
    QTest::newRow("replaced by a copy") << true;
    QTest::newRow("rewritten in place") << false;
}

// Converting onto a file on a disk with no room for the new content, as a user without
// root's reserve: the file keeps its old bytes, and the message says so.
void tst_QuillstowRtf::fullDiskNeverCostsTheOldOutput()
{
    QFETCH(bool, folderTakesNewFiles);
    if (!s_privateMounts)
        QSKIP("a small disk of the test's own needs root");
    using namespace quillstow::testing;
    const SmallDisk disk(256 * 1024);
    QVERIFY(disk.isMounted());
    const QString folder = disk.filePath(u"letters"_qs);
    const QString runtime = disk.filePath(u"runtime"_qs);
    QVERIFY(QDir().mkdir(folder) && QDir().mkdir(runtime));
    const QString path = folder + u"/letter.rtf"_qs;
    const QByteArray old = "{\\rtf1 " + QByteArray(20000, 'o') + '}';
    QVERIFY(writeBytes(path, old));
    for (const QString& owned : {path, runtime, folderTakesNewFiles ? folder : path})
        QVERIFY(::chown(QFile::encodeName(owned).constData(), uidOf("nobody"), gidOf("nobody")) == 0);
    QVERIFY(::chmod(QFile::encodeName(runtime).constData(), 0700) == 0);
    if (!folderTakesNewFiles)
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
    QVERIFY(disk.fillLeaving(8192));

    const ToolShell::Result result = m_shell->run(
        u"{ printf '{\\\\rtf1 '; head -c 300000 /dev/zero | tr '\\0' n; printf '}'; } > big.rtf && "
        "setpriv --reuid=nobody --regid=nogroup --clear-groups env XDG_RUNTIME_DIR='%1' "
        "\"$TOOL\" convert - '%2' < big.rtf"_qs.arg(runtime, path));
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.err, "quillstow-rtf: cannot write " + QFile::encodeName(path)
                             + ": No space left on device; the file is as it was\n");
    QCOMPARE(readBytes(path), old);
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{u"letter.rtf"_qs});
}

void tst_QuillstowRtf::dump()
{
    const ToolShell::Result result = m_shell->run(u"\"$TOOL\" dump \"$RTF/writer/sample.rtf\""_qs);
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
    QCOMPARE(m_shell->run(u"\"$TOOL\" dump \"$RTF/writer/sample.rtf\""_qs).out, result.out);
}

void tst_QuillstowRtf::htmlShowsWhatTextShows_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("shown"); // words the page shows, in this order
    QTest::newRow("list from five") << u"$HERE/list-from-five.rtf"_qs
                                    << QStringList{u"5."_qs, u"five"_qs, u"a)"_qs, u"\u2022"_qs};
    QTest::newRow("two footnotes") << u"$HERE/two-footnotes.rtf"_qs
                                   << QStringList{u"claim1"_qs, u"stands"_qs, u"1"_qs, u"Where"_qs};
    QTest::newRow("hidden text") << u"$RTF/lossless/hidden.rtf"_qs << QStringList{u"Shown"_qs, u"again."_qs};
    QTest::newRow("merged table") << u"$RTF/reader/libreoffice-merged-table.rtf"_qs << QStringList();
    QTest::newRow("formatting") << u"$RTF/writer/sample.rtf"_qs << QStringList{u"Café"_qs, u"bold"_qs};
}

void tst_QuillstowRtf::htmlShowsWhatTextShows()
{
    QFETCH(QString, file);
    QFETCH(QStringList, shown);
    const ToolShell::Result html = m_shell->run(u"\"$TOOL\" html \""_qs + file + u'"');
    const ToolShell::Result text = m_shell->run(u"\"$TOOL\" text \""_qs + file + u'"');
    QCOMPARE(html.exitCode, 0);
    QCOMPARE(text.exitCode, 0);
    const QStringList words = shownWords(html.out);
    QCOMPARE(words, QString::fromUtf8(text.out).split(QRegularExpression(u"\\s+"_qs), Qt::SkipEmptyParts));
    qsizetype at = 0;
    for (const QString& word : shown) {
        at = words.indexOf(word, at);
        QVERIFY2(at >= 0, qPrintable(word));
    }
}

void tst_QuillstowRtf::htmlHoldsItsPictures()
{
    const ToolShell::Result result = m_shell->run(u"\"$TOOL\" html \"$RTF/lossless/picture-png.rtf\""_qs);
    QCOMPARE(result.exitCode, 0);
    static const QRegularExpression picture(u"<img src=\"data:image/png;base64,([^\"]+)\""_qs);
    const QRegularExpressionMatch match = picture.match(QString::fromLatin1(result.out));
    QVERIFY2(match.hasMatch(), result.out.left(2000).constData());
    QImage image;
    QVERIFY(image.loadFromData(QByteArray::fromBase64(match.captured(1).toLatin1()), "PNG"));
    QVERIFY(image.width() > 1 && image.height() > 1);
}

void tst_QuillstowRtf::convert()
{
    const ToolShell::Result result = m_shell->run(u"\"$TOOL\" convert \"$RTF/writer/sample.rtf\" out.rtf"_qs);
    QCOMPARE(result.exitCode, 0);
    QVERIFY(readFile(m_shell->path(u"out.rtf"_qs)).startsWith("{\\rtf1\\ansi\\ansicpg1252"));
    // What it wrote reads back as the same document.
    QCOMPARE(m_shell->run(u"\"$TOOL\" dump out.rtf"_qs).out, m_shell->run(u"\"$TOOL\" dump \"$RTF/writer/sample.rtf\""_qs).out);
}

void tst_QuillstowRtf::help_data()
{
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QStringList>("shows");
    const QStringList all{u"text FILE..."_qs, u"html FILE..."_qs, u"dump FILE..."_qs, u"convert IN OUT"_qs,
                          u"--to-dir DIR"_qs, u"--version"_qs};
    QTest::newRow("--help") << u"--help"_qs << all;
    QTest::newRow("-h") << u"-h"_qs << all;
    QTest::newRow("help") << u"help"_qs << all;
    QTest::newRow("text --help") << u"text --help"_qs << QStringList{u"Usage: quillstow-rtf text [--to-dir DIR] FILE..."_qs};
    QTest::newRow("help after files") << u"html a.rtf -h"_qs << QStringList{u"Usage: quillstow-rtf html"_qs};
    QTest::newRow("help convert") << u"help convert"_qs
                                  << QStringList{u"quillstow-rtf convert IN OUT"_qs, u"convert --to-dir DIR FILE..."_qs};
    QTest::newRow("dump --help") << u"dump --help"_qs << QStringList{u"Usage: quillstow-rtf dump"_qs};
}

void tst_QuillstowRtf::help()
{
    QFETCH(QString, arguments);
    QFETCH(QStringList, shows);
    const ToolShell::Result result = m_shell->run(u"\"$TOOL\" "_qs + arguments);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.err, QByteArray());
    const QString text = QString::fromUtf8(result.out);
    for (const QString& line : shows + QStringList{u"A FILE of - is standard input"_qs, u"Exit status:"_qs})
        QVERIFY2(text.contains(line), qPrintable(line + u"\n---\n" + text));
}

void tst_QuillstowRtf::version()
{
    const ToolShell::Result result = m_shell->run(u"\"$TOOL\" --version"_qs);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, "quillstow-rtf (Quillstow) " + QByteArray::number(QUILLSTOW_VERSION_MAJOR) + '.'
                             + QByteArray::number(QUILLSTOW_VERSION_MINOR) + '.'
                             + QByteArray::number(QUILLSTOW_VERSION_PATCH) + '\n');
}

void tst_QuillstowRtf::errors_data()
{
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("message"); // the whole of standard error
    const QByteArray sample = "\"$RTF/writer/sample.rtf\" ";
    const auto usage = [](const char* message, const char* help) -> QByteArray {
        return "quillstow-rtf: " + QByteArray(message) + "\nTry 'quillstow-rtf " + help + "--help' for more information.\n";
    };
    QTest::newRow("no command") << QString() << 2 << usage("no command given", "");
    QTest::newRow("unknown command") << u"print x.rtf"_qs << 2 << usage("unknown command 'print'", "");
    QTest::newRow("unknown option") << u"text --to x.rtf"_qs << 2 << usage("unknown option '--to'", "text ");
    QTest::newRow("no file") << u"text"_qs << 2
                             << usage("'text' needs at least one file name (- for standard input)", "text ");
    QTest::newRow("convert without OUT") << u"convert "_qs + QString::fromUtf8(sample) << 2
                                         << usage("'convert' takes IN and OUT, or --to-dir DIR and the files to convert",
                                                  "convert ");
    QTest::newRow("standard input twice") << u"text - -"_qs << 2
                                          << usage("standard input (-) can be read only once", "text ");
    QTest::newRow("standard input into a folder")
        << u"dump --to-dir out -"_qs << 2
        << usage("standard input (-) has no name to write it under in the folder of --to-dir", "dump ");
    QTest::newRow("--to-dir without a folder") << u"text a.rtf --to-dir"_qs << 2 << usage("--to-dir needs a folder", "text ");
    QTest::newRow("--to-dir twice") << u"text --to-dir=a --to-dir=b a.rtf"_qs << 2
                                    << usage("--to-dir is given twice", "text ");

    QTest::newRow("missing input") << u"dump /nonexistent/missing.rtf"_qs << 1
                                   << QByteArray("quillstow-rtf: cannot read /nonexistent/missing.rtf: No such file or directory\n");
    QTest::newRow("folder as input") << u"text ."_qs << 1 << QByteArray("quillstow-rtf: cannot read .: it is a folder\n");
    QTest::newRow("output in a missing folder")
        << u"convert "_qs + QString::fromUtf8(sample) + u"/nonexistent/out.rtf"_qs << 1
        << QByteArray("quillstow-rtf: cannot write /nonexistent/out.rtf: No such file or directory\n");
    QTest::newRow("output is a folder") << u"convert "_qs + QString::fromUtf8(sample) + u"."_qs << 1
                                        << QByteArray("quillstow-rtf: cannot write .: it is a folder\n");
    QTest::newRow("standard output full") << u"text "_qs + QString::fromUtf8(sample) + u"> /dev/full"_qs << 1
                                          << QByteArray("quillstow-rtf: cannot write to standard output: No space left on device\n");
    QTest::newRow("folder blocked by a file")
        << u"text --to-dir "_qs + QString::fromUtf8(sample).trimmed() + u"/out "_qs + QString::fromUtf8(sample) << 1
        << QByteArray("quillstow-rtf: cannot make the folder " QUILLSTOW_TEST_SOURCE
                      "/../rtf/fixtures/writer/sample.rtf/out: Not a directory\n");
}

void tst_QuillstowRtf::errors()
{
    QFETCH(QString, arguments);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, message);
    const ToolShell::Result result = m_shell->run(u"\"$TOOL\" "_qs + arguments);
    QCOMPARE(result.exitCode, exitCode);
    QCOMPARE(result.err, message);
    QCOMPARE(result.out, QByteArray());
}

void tst_QuillstowRtf::manualPage()
{
    const QString page = QStringLiteral(QUILLSTOW_RTF_MANUAL);
    const ToolShell::Result lint = m_shell->run(u"groff -man -ww -z \""_qs + page + u'"');
    QCOMPARE(lint.exitCode, 0);
    QCOMPARE(lint.err, QByteArray());
    const ToolShell::Result page80 = m_shell->run(u"groff -man -Tascii -P-cbou -rLL=80n -rHY=0 \""_qs + page + u'"');
    QCOMPARE(page80.exitCode, 0);
    const QString shown = QString::fromUtf8(page80.out).simplified();
    QVERIFY(shown.startsWith(u"QUILLSTOW-RTF(1)"_qs));
    const QString version = QString::number(QUILLSTOW_VERSION_MAJOR) + u'.' + QString::number(QUILLSTOW_VERSION_MINOR)
        + u'.' + QString::number(QUILLSTOW_VERSION_PATCH);
    QVERIFY2(shown.contains(u"Quillstow "_qs + version), qPrintable(shown.right(100)));
    // Every command and option the program's help names is in the page, and its exit
    // statuses in the same words.
    const QString help = QString::fromUtf8(m_shell->run(u"\"$TOOL\" --help"_qs).out);
    static const QRegularExpression named(u"^  (--?[a-z-]*|[a-z]+(?= ))"_qs, QRegularExpression::MultilineOption);
    int found = 0;
    for (auto it = named.globalMatch(help); it.hasNext(); ++found) {
        const QString name = it.next().captured(1);
        QVERIFY2(shown.contains(name), qPrintable(name));
    }
    QCOMPARE(found, 10);
    static const QRegularExpression status(u"^  ([0-9])  (.*)$"_qs, QRegularExpression::MultilineOption);
    found = 0;
    for (auto it = status.globalMatch(help); it.hasNext(); ++found) {
        const QRegularExpressionMatch match = it.next();
        const QString line = match.captured(1) + u' ' + match.captured(2);
        QVERIFY2(shown.contains(line), qPrintable(line));
    }
    QCOMPARE(found, 3);
}

QTEST_MAIN(tst_QuillstowRtf)
#include "tst_quillstowrtf.moc"
