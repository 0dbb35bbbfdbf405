// Saved as it was opened: LibreOffice reads each file of the corpus (written by
// LibreOffice, by pandoc and in the manner of other word processors) and our save of it
// (File > Open, then File > Save, as quillstow-rtf convert does it), and the two readings
// agree on paragraphs, styles, lists, sections, character runs, fields and the page, except
// for the differences known-differences.txt lists. Editing one word changes only that word,
// the whole text copied into a new window and saved there reads as the file does, and a
// heading, a list or a table copied into another file's window reads there as in its own.

#include "Comparison.h"
#include "Copies.h"
#include "FieldInstructions.h"
#include "KnownDifferences.h"
#include "OdfReading.h"

#include "rtf/Codec.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include <map>

using namespace fidelity;
using namespace quillstow;

namespace {

const QString kReplacement = u"retyped"_qs;

QString corpusFolder()
{
    return QFINDTESTDATA("corpus");
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QStringList corpus()
{
    return QDir(corpusFolder()).entryList({u"*.rtf"_qs}, QDir::Files, QDir::Name);
}

// One word in the middle of the document, typed over as a user would: the word selected
// and new text typed in the format the editor offers there.
struct Edit {
    QString word;
    bool made = false;
};

Edit typeOverOneWord(QTextDocument& document)
{
    static const QRegularExpression words(u"\\b[A-Za-z]{4,}\\b"_qs);
    const int count = document.blockCount();
    for (int step = 0; step <= count; ++step) {
        const int number = count / 2 + (step % 2 ? (step + 1) / 2 : -(step / 2));
        const QTextBlock block = document.findBlockByNumber(number);
        if (!block.isValid())
            continue;
        QList<QRegularExpressionMatch> found;
        for (auto it = words.globalMatch(block.text()); it.hasNext();)
            found.append(it.next());
        if (found.isEmpty())
            continue;
        const QRegularExpressionMatch& match = found[found.size() / 2];
        QTextCursor cursor(block);
        cursor.setPosition(block.position() + int(match.capturedStart()));
        cursor.setPosition(block.position() + int(match.capturedEnd()), QTextCursor::KeepAnchor);
        // Next to what only stands for kept bytes, typing would make text of its own.
        QTextCharFormat format = cursor.charFormat();
        QTextCursor first(block);
        first.setPosition(block.position() + int(match.capturedStart()) + 1);
        if (format != first.charFormat() || rtf::stripKept(format))
            continue;
        cursor.insertText(kReplacement, format);
        return {match.captured(), true};
    }
    return {};
}

// The file's text copied whole (Select All, Copy) and pasted into a new, empty document
// window, as the clipboard carries it; that document's save.
QByteArray pastedIntoANewDocument(const QByteArray& file)
{
    QTextDocument source;
    rtf::read(file, source);
    QTextCursor all(&source);
    all.select(QTextCursor::Document);
    const QByteArray copied = rtf::writeSelection(all);
    QTextDocument window;
    QTextCursor cursor(&window);
    rtf::insert(copied, cursor);
    return rtf::write(window);
}

// Files made by hand from the corpus to show that the comparison sees a loss: the bytes
// `from` of the original replaced by `to` wherever they stand, and the differences that
// must be found.
struct Fault {
    const char* name;
    const char* file;
    QByteArray from;
    QByteArray to;
};

const QList<Fault>& faults()
{
    static const QList<Fault> all = {
        {"underline kind", "lo-characters.rtf", "\\uldb\\ulc0", "\\ul\\ulc0"},
        {"paragraph style", "lo-styles.rtf", "\\pard\\plain \\s24", "\\pard\\plain \\s19"},
        {"list start", "hand-styles.rtf", "\\listoverridestartat\\levelstartat4", "\\listoverridestartat\\levelstartat6"},
        {"section break", "hand-sections.rtf", "\\sbknone\\linex0\\headery720\\footery720\\colsx720",
         "\\sbkpage\\linex0\\headery720\\footery720\\colsx720"},
        {"extra paragraph", "lo-styles.rtf", "Background}", "Background}\\par "},
        {"tool tip", "hand-characters.rtf", "\\\\o \"Open the guide\" ", ""},
        {"bold in a nested table", "hand-tables.rtf", "{\\b Inner bold}", "{Inner bold}"},
        {"top margin", "hand-characters.rtf", "\\margt1418", "\\margt1440"},
        {"merged cell", "hand-tables.rtf", "\\clvmrg", ""},
    };
    return all;
}

QString faultFile(const Fault& fault)
{
    return QFileInfo(QString::fromLatin1(fault.file)).completeBaseName() + u"~fault-"_qs
        + QString::fromLatin1(fault.name).replace(u' ', u'-') + u".rtf"_qs;
}

// Line by line: a failure's own message is cut short.
void showLineByLine(const QStringList& messages)
{
    for (const QString& message : messages) {
        for (const QString& line : message.split(u'\n'))
            qInfo("%s", qPrintable(line));
    }
}

} // namespace

class tst_Fidelity final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void libreOfficeReadsOurSaveAsTheOriginal_data();
    void libreOfficeReadsOurSaveAsTheOriginal();
    void anEditChangesOnlyThatWord_data();
    void anEditChangesOnlyThatWord();
    void aPasteReadsAsTheOriginal_data();
    void aPasteReadsAsTheOriginal();
    void aCopyReadsInAnotherWindowAsInItsOwn_data();
    void aCopyReadsInAnotherWindowAsInItsOwn();
    void theComparisonSeesALoss_data();
    void theComparisonSeesALoss();
    void knownDifferencesNameTheCorpus();

private:
    const Reading& reading(const QString& file) const;

    QTemporaryDir m_scratch;
    std::map<QString, Reading> m_readings; // by the name of the file read
    std::map<QString, Edit> m_edits;
    std::map<QString, bool> m_toolSavesAsTheCodec;
    QList<KnownDifference> m_known; // of LibreOffice's readings
    QStringList m_listedFiles;
    QStringList m_listErrors;
    QList<KnownDifference> m_found; // for the list, when asked to write it
    bool m_converted = false; // LibreOffice read every file
};

void tst_Fidelity::initTestCase()
{
    QVERIFY(m_scratch.isValid());
    QDir scratch(m_scratch.path());
    m_known = parseKnownDifferences(readFile(QFINDTESTDATA("known-differences.txt")), m_listErrors);
    // A second save that differs from the first is the second-save check's (tst_secondsave).
    const QList<KnownDifference> listed = m_known;
    m_known.clear();
    for (const KnownDifference& entry : listed) {
        if (entry.feature != u"second save")
            m_known.append(entry);
        m_listedFiles.append(entry.file);
    }
    const QStringList names = corpus();
    QVERIFY(names.size() >= 12);
    QStringList files;
    for (const QString& name : names) {
        const QString base = QFileInfo(name).completeBaseName();
        const QByteArray original = readFile(corpusFolder() + u'/' + name);
        QVERIFY(!original.isEmpty());
        files.append(scratch.filePath(name));
        QVERIFY(writeFile(files.back(), original));
        // Our save: what File > Open and File > Save make of it.
        files.append(scratch.filePath(base + u"~saved.rtf"_qs));
        QProcess tool;
        tool.start(QStringLiteral(QUILLSTOW_RTF_TOOL), {u"convert"_qs, scratch.filePath(name), files.back()});
        QVERIFY(tool.waitForFinished(60000));
        QCOMPARE(tool.exitCode(), 0);
        QTextDocument document;
        rtf::read(original, document);
        m_toolSavesAsTheCodec[name] = rtf::write(document) == readFile(files.back());
        const Edit edit = typeOverOneWord(document);
        m_edits[name] = edit;
        files.append(scratch.filePath(base + u"~edited.rtf"_qs));
        QVERIFY(writeFile(files.back(), rtf::write(document)));
        // Select All, Copy, and Paste into a new document window, which is then saved.
        files.append(scratch.filePath(base + u"~pasted.rtf"_qs));
        QVERIFY(writeFile(files.back(), pastedIntoANewDocument(original)));
    }
    for (const Copy& copy : copies()) {
        const QByteArray pasted = copiedBetweenWindows(readFile(corpusFolder() + u'/' + QString::fromLatin1(copy.from)),
                                                       readFile(corpusFolder() + u'/' + QString::fromLatin1(copy.into)), copy);
        QVERIFY2(!pasted.isEmpty(), copy.name);
        files.append(scratch.filePath(copyFile(copy)));
        QVERIFY(writeFile(files.back(), pasted));
    }
    for (const Fault& fault : faults()) {
        QByteArray bytes = readFile(corpusFolder() + u'/' + QString::fromLatin1(fault.file));
        QVERIFY2(bytes.contains(fault.from), fault.name);
        files.append(scratch.filePath(faultFile(fault)));
        QVERIFY(writeFile(files.back(), bytes.replace(fault.from, fault.to)));
    }

    const QString soffice = QStandardPaths::findExecutable(u"soffice"_qs);
    if (soffice.isEmpty())
        return; // each test says so
    // One LibreOffice run reads every file as flat ODF, one as text; a profile of its own
    // keeps it apart from others running at the same time.
    const QString profile = u"-env:UserInstallation="_qs + QUrl::fromLocalFile(scratch.filePath(u"profile"_qs)).toString();
    for (const auto& [filter, folder] : {std::pair{u"fodt"_qs, u"odf"_qs}, std::pair{u"txt:Text (encoded):UTF8"_qs, u"txt"_qs}}) {
        QProcess office;
        office.start(soffice, QStringList{profile, u"--headless"_qs, u"--convert-to"_qs, filter, u"--outdir"_qs,
                                          scratch.filePath(folder)} + files);
        QVERIFY(office.waitForFinished(180000));
    }
    for (const QString& file : files) {
        const QString base = QFileInfo(file).completeBaseName();
        const QByteArray odf = readFile(scratch.filePath(u"odf/"_qs + base + u".fodt"_qs));
        QVERIFY2(!odf.isEmpty(), qPrintable(u"LibreOffice wrote no flat ODF for "_qs + file));
        m_readings[QFileInfo(file).fileName()] = readLibreOffice(odf, readFile(scratch.filePath(u"txt/"_qs + base + u".txt"_qs)));
    }
    m_converted = true;
}

const Reading& tst_Fidelity::reading(const QString& file) const
{
    static const Reading none;
    const auto found = m_readings.find(file);
    return found == m_readings.end() ? none : found->second;
}

#define REQUIRE_LIBREOFFICE()                                                                      \
    do {                                                                                           \
        if (!m_converted) {                                                                        \
            if (qEnvironmentVariableIsSet("CI"))                                                   \
                QFAIL("soffice is not installed; it is needed in CI");                             \
            QSKIP("soffice is not installed");                                                     \
        }                                                                                          \
    } while (false)

void tst_Fidelity::libreOfficeReadsOurSaveAsTheOriginal_data()
{
    QTest::addColumn<QString>("name");
    for (const QString& name : corpus())
        QTest::newRow(qPrintable(name)) << name;
}

void tst_Fidelity::libreOfficeReadsOurSaveAsTheOriginal()
{
    QFETCH(QString, name);
    REQUIRE_LIBREOFFICE();
    const Reading& original = reading(name);
    QVERIFY2(!original.paragraphs.isEmpty(), "LibreOffice read nothing from the original");
    QVERIFY(!original.document.contains(u"error"_qs));
    const QString saved = QFileInfo(name).completeBaseName() + u"~saved.rtf"_qs;
    const QList<Difference> found = compare(original, reading(saved))
        + compareFieldInstructions(readFile(corpusFolder() + u'/' + name), readFile(m_scratch.filePath(saved)));
    m_found += group(name, found);
    const QString list = qEnvironmentVariable("QUILLSTOW_FIDELITY_LIST");
    if (!list.isEmpty() && name == corpus().back())
        QVERIFY(writeFile(list, formatKnownDifferences(m_found)));
    const QStringList messages = checkAgainstList(name, found, m_known);
    showLineByLine(messages);
    QVERIFY2(messages.isEmpty(), qPrintable(u"%1 disagreements with known-differences.txt, listed above"_qs.arg(messages.size())));
}

void tst_Fidelity::anEditChangesOnlyThatWord_data()
{
    libreOfficeReadsOurSaveAsTheOriginal_data();
}

void tst_Fidelity::anEditChangesOnlyThatWord()
{
    QFETCH(QString, name);
    const Edit& edit = m_edits[name];
    QVERIFY2(edit.made, "no word to type over");
    // What the edited save is compared with is our save itself.
    QVERIFY(m_toolSavesAsTheCodec[name]);
    REQUIRE_LIBREOFFICE();
    const QString base = QFileInfo(name).completeBaseName();
    const Reading& saved = reading(base + u"~saved.rtf"_qs);
    const Reading& edited = reading(base + u"~edited.rtf"_qs);
    const QList<Difference> found = compare(saved, edited)
        + compareFieldInstructions(readFile(m_scratch.filePath(base + u"~saved.rtf"_qs)),
                                   readFile(m_scratch.filePath(base + u"~edited.rtf"_qs)));
    QStringList places;
    for (const Difference& d : found)
        places.append(d.where + u": "_qs + d.feature + u": \""_qs + d.original + u"\" then \""_qs + d.saved + u'"');
    QVERIFY2(found.size() == 1 && found.front().feature == u"text", qPrintable(places.join(u'\n')));
    // The paragraph is the same but for the word, which keeps the format it had.
    const QString& before = found.front().original;
    const QString& after = found.front().saved;
    qsizetype at = -1;
    for (qsizetype i = before.indexOf(edit.word); i >= 0 && at < 0; i = before.indexOf(edit.word, i + 1)) {
        if (QString(before).replace(i, edit.word.size(), kReplacement) == after)
            at = i;
    }
    QVERIFY2(at >= 0, qPrintable(u"\""_qs + before + u"\" became \""_qs + after + u'"'));
    for (qsizetype p = 0; p < saved.paragraphs.size(); ++p) {
        if (saved.paragraphs[p].text != before)
            continue;
        const Paragraph* changed = nullptr;
        for (const Paragraph& paragraph : edited.paragraphs)
            changed = paragraph.text == after ? &paragraph : changed;
        QVERIFY(changed);
        QCOMPARE(edited.formats[changed->characterFormats[at]], saved.formats[saved.paragraphs[p].characterFormats[at]]);
    }
}

void tst_Fidelity::aPasteReadsAsTheOriginal_data()
{
    libreOfficeReadsOurSaveAsTheOriginal_data();
}

void tst_Fidelity::aPasteReadsAsTheOriginal()
{
    // The whole text copied into a new window and saved there reads as the file itself, but
    // for what the file's own save loses too.
    QFETCH(QString, name);
    REQUIRE_LIBREOFFICE();
    const QString pasted = QFileInfo(name).completeBaseName() + u"~pasted.rtf"_qs;
    const QList<Difference> found = compare(reading(name), reading(pasted))
        + compareFieldInstructions(readFile(corpusFolder() + u'/' + name), readFile(m_scratch.filePath(pasted)));
    const QStringList messages = checkAgainstList(name, found, m_known);
    showLineByLine(messages);
    QVERIFY2(messages.isEmpty(), qPrintable(u"%1 disagreements with known-differences.txt, listed above"_qs.arg(messages.size())));
}

void tst_Fidelity::aCopyReadsInAnotherWindowAsInItsOwn_data()
{
    QTest::addColumn<int>("index");
    // What a paste still loses there, in known-differences.txt's form; it may only shrink.
    QTest::addColumn<QString>("open");
    // A heading in the file's outline list, whose level shows no number, comes without it:
    // the document pasted into keeps its own list table.
    const QMap<QString, QString> open = {
        {u"styled heading"_qs, u"list level | 1 | (none) | 1"_qs},
        {u"styled heading into a styled file"_qs, u"list level | 2 | (none) | 1"_qs},
    };
    for (int i = 0; i < copies().size(); ++i)
        QTest::newRow(copies()[i].name) << i << open.value(QString::fromLatin1(copies()[i].name));
}

void tst_Fidelity::aCopyReadsInAnotherWindowAsInItsOwn()
{
    QFETCH(int, index);
    QFETCH(QString, open);
    REQUIRE_LIBREOFFICE();
    const Copy& copy = copies()[index];
    const QString first = QString::fromLatin1(copy.first);
    const QString last = QString::fromLatin1(copy.last);
    const Reading original = paragraphsOf(reading(QString::fromLatin1(copy.from)), first, last);
    const Reading pasted = paragraphsOf(reading(copyFile(copy)), first, last);
    QVERIFY(original.paragraphs.size() >= 2);
    const QList<Difference> found = compare(original, pasted);
    QStringList lines;
    for (const KnownDifference& entry : group({}, found))
        lines.append(QString::fromUtf8(formatKnownDifferences({entry})).mid(3).trimmed());
    for (const Difference& d : lines.join(u'\n') == open ? QList<Difference>() : found)
        qInfo("%s: %s: \"%s\" then \"%s\"", qPrintable(d.where), qPrintable(d.feature), qPrintable(d.original),
              qPrintable(d.saved));
    QCOMPARE(lines.join(u'\n'), open);
}

void tst_Fidelity::theComparisonSeesALoss_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected");
    const QStringList expected = {
        u"underline | solid double | solid | 1"_qs,
        u"style | Side Note | Text body | 1"_qs,
        u"list number | iv. | vi. | 1\nlist number | v. | vii. | 1"_qs,
        u"break | (none) | new page: 12240x15840 tw, margins top 1440 bottom 1440 left 1800 right 1800, portrait | 1\n"
        "section | section | (none) | 1"_qs,
        u"paragraph count | 11 | 12 | 1\nextra paragraph | (none) | (empty) | 1"_qs,
        u"field instruction | HYPERLINK \"https://example.org/guide\" \\\\o \"Open the guide\" \\\\t \"_blank\" | "
        "HYPERLINK \"https://example.org/guide\" \\\\t \"_blank\" | 1"_qs,
        u"bold | bold | (none) | 1"_qs,
        u"page | 11906x16838 tw, margins top 1418 bottom 1134 left 1134 right 1134, portrait | "
        "11906x16838 tw, margins top 1440 bottom 1134 left 1134 right 1134, portrait | 1"_qs,
        u"paragraph count | 14 | 15 | 1\n"
        "table cell | table 1 row 2 cell 1, 34% of the width, 2 rows down | table 1 row 2 cell 1, 34% of the width | 1\n"
        "extra paragraph | (none) | (empty) | 1\n"
        "table cell | table 1 row 3 cell 1, 33% of the width | table 1 row 3 cell 2, 33% of the width | 2\n"
        "table cell | table 1 row 3 cell 1, 33% of the width / table 2 row 1 cell 1, 76% of the width | "
        "table 1 row 3 cell 2, 33% of the width / table 2 row 1 cell 1, 76% of the width | 1\n"
        "table cell | table 1 row 3 cell 1, 33% of the width / table 2 row 1 cell 2, 24% of the width | "
        "table 1 row 3 cell 2, 33% of the width / table 2 row 1 cell 2, 24% of the width | 1\n"
        "table cell | table 1 row 3 cell 1, 33% of the width / table 2 row 2 cell 1, 76% of the width | "
        "table 1 row 3 cell 2, 33% of the width / table 2 row 2 cell 1, 76% of the width | 1\n"
        "table cell | table 1 row 3 cell 1, 33% of the width / table 2 row 2 cell 2, 24% of the width | "
        "table 1 row 3 cell 2, 33% of the width / table 2 row 2 cell 2, 24% of the width | 1\n"
        "table cell | table 1 row 3 cell 2, 33% of the width | table 1 row 3 cell 3, 33% of the width | 1"_qs,
    };
    for (int i = 0; i < faults().size(); ++i)
        QTest::newRow(faults()[i].name) << i << expected.value(i);
}

void tst_Fidelity::theComparisonSeesALoss()
{
    QFETCH(int, index);
    QFETCH(QString, expected);
    REQUIRE_LIBREOFFICE();
    const Fault& fault = faults()[index];
    const QString file = QString::fromLatin1(fault.file);
    const QList<Difference> found = compare(reading(file), reading(faultFile(fault)))
        + compareFieldInstructions(readFile(corpusFolder() + u'/' + file), readFile(m_scratch.filePath(faultFile(fault))));
    QStringList lines;
    for (const KnownDifference& entry : group({}, found))
        lines.append(QString::fromUtf8(formatKnownDifferences({entry})).mid(3).trimmed());
    QCOMPARE(lines.join(u'\n'), expected);
}

void tst_Fidelity::knownDifferencesNameTheCorpus()
{
    QVERIFY2(m_listErrors.isEmpty(), qPrintable(m_listErrors.join(u'\n')));
    const QStringList names = corpus();
    for (const QString& file : m_listedFiles)
        QVERIFY2(names.contains(file), qPrintable(file + u" is not a file of the corpus"_qs));
}

QTEST_MAIN(tst_Fidelity)
#include "tst_fidelity.moc"
