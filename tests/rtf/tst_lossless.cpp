// Open and save lose nothing: each fixture of fixtures/lossless (one construct each, written
// by LibreOffice, by pandoc or by hand) opened and saved again reads in LibreOffice as the
// original does; pictures come back as they were.

#include "rtf/Codec.h"
#include "rtf/Preserved.h"
#include "support/PictureData.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QUrl>
#include <QXmlStreamReader>

#include <map>

using namespace quillstow;

namespace {

QString fixtureRoot()
{
    return QFINDTESTDATA("fixtures");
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

QByteArray openAndSave(const QByteArray& rtf)
{
    QTextDocument document;
    rtf::read(rtf, document);
    return rtf::write(document);
}

// What LibreOffice read from one file, in columns a person would compare.
struct Reading {
    QString body;      // the text, a line per paragraph, notes and comments included
    int paragraphs = 0; // of the text, empty ones included
    QString headers;   // header and footer text
    QString notes;     // footnotes and endnotes: class and text
    QString hidden;    // text in hidden spans
    QStringList pictures; // kind of frame and hash of the bytes
    QStringList marks;    // bookmarks, fields, frames, text boxes, tables, comments, sections
    QString page;         // page size and margins
    QString tabs;         // the default tab stop distance
    QStringList fonts;    // font faces: name, family, pitch
    QStringList borders;  // each table cell's borders, in order
};

QString simplifiedLines(const QString& text)
{
    QStringList lines;
    for (const QString& line : text.split(u'\n')) {
        if (!line.simplified().isEmpty())
            lines.append(line.simplified());
    }
    return lines.join(u'\n');
}

Reading readFlatOdf(const QByteArray& xml)
{
    Reading reading;
    QXmlStreamReader in(xml);
    QSet<QString> hiddenStyles;
    std::map<QString, QString> pageLayouts;
    std::map<QString, QString> cellBorders;
    QString masterLayout;
    QString currentStyle;
    bool inText = false;
    int headerDepth = 0;
    int noteDepth = 0;
    int hiddenDepth = 0;
    int clockDepth = 0; // inside a date or time field, which each reading fills in anew
    QStringList spanStack;
    QString noteText;
    QString noteClass;
    while (!in.atEnd()) {
        in.readNext();
        const QStringView name = in.qualifiedName();
        if (in.isStartElement()) {
            const auto attributes = in.attributes();
            if (name == u"style:style" || name == u"style:page-layout")
                currentStyle = attributes.value(u"style:name"_qs).toString();
            else if (name == u"style:table-cell-properties") {
                QStringList sides;
                for (const char* key : {"fo:border", "fo:border-left", "fo:border-right", "fo:border-top", "fo:border-bottom"})
                    sides.append(attributes.value(QString::fromLatin1(key)).toString());
                cellBorders[currentStyle] = sides.join(u'/');
            } else if (inText && name == u"table:table-cell")
                reading.borders.append(cellBorders[attributes.value(u"table:style-name"_qs).toString()]);
            else if (name == u"style:text-properties" && attributes.value(u"text:display"_qs) == u"none")
                hiddenStyles.insert(currentStyle);
            else if (name == u"style:page-layout-properties") {
                QStringList parts;
                for (const char* key : {"fo:page-width", "fo:page-height", "fo:margin-top", "fo:margin-bottom",
                                        "fo:margin-left", "fo:margin-right", "style:print-orientation"})
                    parts.append(attributes.value(QString::fromLatin1(key)).toString());
                pageLayouts[currentStyle] = parts.join(u' ');
            } else if (name == u"style:master-page" && masterLayout.isEmpty())
                masterLayout = attributes.value(u"style:page-layout-name"_qs).toString();
            else if (name == u"style:paragraph-properties" && attributes.hasAttribute(u"style:tab-stop-distance"_qs)
                     && reading.tabs.isEmpty())
                reading.tabs = attributes.value(u"style:tab-stop-distance"_qs).toString();
            else if (name == u"style:font-face")
                reading.fonts.append(attributes.value(u"style:name"_qs).toString() + u' '
                                     + attributes.value(u"style:font-family-generic"_qs).toString() + u' '
                                     + attributes.value(u"style:font-pitch"_qs).toString());
            else if (name.startsWith(u"style:header") || name.startsWith(u"style:footer"))
                ++headerDepth;
            else if (name == u"office:text")
                inText = true;
            else if (name == u"office:binary-data")
                reading.pictures.append(QString::fromLatin1(
                    QCryptographicHash::hash(QByteArray::fromBase64(in.readElementText().toLatin1()),
                                             QCryptographicHash::Sha1).toHex().left(12)));
            else if (inText && name == u"text:note") {
                ++noteDepth;
                noteClass = attributes.value(u"text:note-class"_qs).toString();
                noteText.clear();
            } else if (inText && name == u"text:span") {
                spanStack.append(attributes.value(u"text:style-name"_qs).toString());
                if (hiddenStyles.contains(spanStack.back()))
                    ++hiddenDepth;
            } else if (inText && name == u"text:bookmark-start")
                reading.marks.append(u"bookmark "_qs + attributes.value(u"text:name"_qs).toString());
            else if (inText && name == u"text:bookmark")
                reading.marks.append(u"bookmark "_qs + attributes.value(u"text:name"_qs).toString());
            else if (inText && (name == u"text:page-number" || name == u"text:page-count" || name == u"text:date"
                                || name == u"text:author-name" || name == u"text:time"
                                || name == u"text:section" || name == u"draw:text-box"
                                || name == u"office:annotation" || name == u"table:table"
                                || name == u"draw:frame")) {
                // A frame at its size: a picture keeps its goal size and scale.
                reading.marks.append(name == u"draw:frame"
                                         ? u"draw:frame "_qs + attributes.value(u"svg:width"_qs).toString() + u'x'
                                             + attributes.value(u"svg:height"_qs).toString()
                                         : name.toString());
                if (name == u"text:date" || name == u"text:time")
                    ++clockDepth;
            }
        } else if (in.isEndElement()) {
            if (name.startsWith(u"style:header") || name.startsWith(u"style:footer")) {
                --headerDepth;
                reading.headers += u'\n';
            } else if (name == u"office:text")
                inText = false;
            else if (inText && (name == u"text:date" || name == u"text:time"))
                --clockDepth;
            else if (inText && name == u"text:note") {
                --noteDepth;
                reading.notes += noteClass + u": "_qs + noteText.simplified() + u'\n';
            } else if (inText && name == u"text:span" && !spanStack.isEmpty()) {
                if (hiddenStyles.contains(spanStack.takeLast()))
                    --hiddenDepth;
            } else if (inText && (name == u"text:p" || name == u"text:h")) {
                reading.body += u'\n';
                if (noteDepth == 0)
                    ++reading.paragraphs;
                if (noteDepth > 0)
                    noteText += u' ';
            }
        } else if (in.isCharacters()) {
            if (headerDepth > 0)
                reading.headers += in.text();
            else if (inText) {
                if (noteDepth > 0)
                    noteText += in.text();
                else if (name.isEmpty() && clockDepth == 0)
                    reading.body += in.text();
                if (hiddenDepth > 0)
                    reading.hidden += in.text();
            }
        }
    }
    reading.body = simplifiedLines(reading.body);
    reading.headers = simplifiedLines(reading.headers);
    reading.page = pageLayouts[masterLayout];
    reading.fonts.sort();
    reading.fonts.removeDuplicates();
    return reading;
}

QString soffice()
{
    return QStandardPaths::findExecutable(u"soffice"_qs);
}

// The file's font table group, braces included; empty when it has none.
QByteArray fontTableOf(const QByteArray& rtf)
{
    const qsizetype start = rtf.indexOf("{\\fonttbl");
    if (start < 0)
        return {};
    int depth = 0;
    for (qsizetype i = start; i < rtf.size(); ++i) {
        if (rtf[i] == '\\')
            ++i;
        else if (rtf[i] == '{')
            ++depth;
        else if (rtf[i] == '}' && --depth == 0)
            return rtf.mid(start, i + 1 - start);
    }
    return {};
}

QStringList fixturesIn(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, {u"*.rtf"_qs}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    files.sort();
    return files;
}

} // namespace

class tst_Lossless final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void libreOfficeReadsTheSameAfterASave_data();
    void libreOfficeReadsTheSameAfterASave();
    void placeholderNeverWritten_data();
    void placeholderNeverWritten();
    void fontTableWrittenAsItCame_data();
    void fontTableWrittenAsItCame();
    void tabStopsFollowTheFile();
    void emptyParagraphsKeepTheirMarks();
    void keptGroupsFollowTheirText();

private:
    QTemporaryDir m_scratch;
    std::map<QString, Reading> m_before;
    std::map<QString, Reading> m_after;
};

void tst_Lossless::initTestCase()
{
    QVERIFY(m_scratch.isValid());
    const QStringList fixtures = fixturesIn(fixtureRoot() + u"/lossless"_qs);
    QVERIFY(fixtures.size() >= 20);
    const QString program = soffice();
    if (program.isEmpty())
        return; // the LibreOffice test says so
    // One LibreOffice run reads every original, one every saved copy; a profile of its
    // own keeps it apart from others running at the same time.
    QDir scratch(m_scratch.path());
    scratch.mkpath(u"original"_qs);
    scratch.mkpath(u"saved"_qs);
    QStringList originals;
    QStringList saved;
    for (const QString& path : fixtures) {
        const QString name = QFileInfo(path).fileName();
        originals.append(scratch.filePath(u"original/"_qs + name));
        saved.append(scratch.filePath(u"saved/"_qs + name));
        QVERIFY(QFile::copy(path, originals.back()));
        QVERIFY(writeFile(saved.back(), openAndSave(readFile(path))));
    }
    const QString profile = u"-env:UserInstallation="_qs + QUrl::fromLocalFile(scratch.filePath(u"profile"_qs)).toString();
    for (const auto& [files, out] : {std::pair{originals, u"original-odf"_qs}, std::pair{saved, u"saved-odf"_qs}}) {
        QProcess process;
        process.start(program, QStringList{profile, u"--headless"_qs, u"--convert-to"_qs, u"fodt"_qs, u"--outdir"_qs,
                                           scratch.filePath(out)} + files);
        QVERIFY(process.waitForFinished(180000));
    }
    for (const QString& path : fixtures) {
        const QString base = QFileInfo(path).completeBaseName();
        m_before[base] = readFlatOdf(readFile(scratch.filePath(u"original-odf/"_qs + base + u".fodt"_qs)));
        m_after[base] = readFlatOdf(readFile(scratch.filePath(u"saved-odf/"_qs + base + u".fodt"_qs)));
        const Reading& r = m_after[base];
        qInfo("%-18s %d paragraphs, text %3lld chars, headers %lld, notes %lld, hidden %lld, pictures %lld, marks %lld, page %s, tab %s",
              qPrintable(base), r.paragraphs, qlonglong(r.body.size()), qlonglong(r.headers.size()), qlonglong(r.notes.size()),
              qlonglong(r.hidden.size()), qlonglong(r.pictures.size()), qlonglong(r.marks.size()),
              qPrintable(r.page), qPrintable(r.tabs));
    }
}

void tst_Lossless::libreOfficeReadsTheSameAfterASave_data()
{
    QTest::addColumn<QString>("name");
    for (const QString& path : fixturesIn(fixtureRoot() + u"/lossless"_qs)) {
        const QString name = QFileInfo(path).completeBaseName();
        QTest::newRow(qPrintable(name)) << name;
    }
}

void tst_Lossless::libreOfficeReadsTheSameAfterASave()
{
    QFETCH(QString, name);
    if (soffice().isEmpty()) {
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("soffice is not installed; it is needed in CI");
        QSKIP("soffice is not installed");
    }
    const Reading& before = m_before[name];
    const Reading& after = m_after[name];
    QVERIFY2(!before.body.isEmpty(), "LibreOffice read nothing from the original");
    QCOMPARE(after.body, before.body);
    QCOMPARE(after.paragraphs, before.paragraphs);
    QCOMPARE(after.headers, before.headers);
    QCOMPARE(after.notes, before.notes);
    QCOMPARE(after.hidden, before.hidden);
    QCOMPARE(after.pictures, before.pictures);
    QCOMPARE(after.marks, before.marks);
    QCOMPARE(after.page, before.page);
    QCOMPARE(after.tabs, before.tabs);
    QCOMPARE(after.borders, before.borders);
    // Fonts keep their families and pitch (LibreOffice may list one more for scripts the
    // text does not use).
    for (const QString& font : before.fonts)
        QVERIFY2(after.fonts.contains(font), qPrintable(font));
}

void tst_Lossless::placeholderNeverWritten_data()
{
    QTest::addColumn<QString>("name");
    for (const char* name : {"hand-wmf", "hand-emf", "hand-dib", "hand-shppict", "hand-object"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void tst_Lossless::placeholderNeverWritten()
{
    // Pictures Qt cannot draw are shown as a grey stand-in. Even when what the document
    // keeps of the file is lost (here: taken away on purpose), the stand-in is not written.
    QFETCH(QString, name);
    const QByteArray original = readFile(fixtureRoot() + u"/lossless/"_qs + name + u".rtf"_qs);
    QTextDocument document;
    rtf::read(original, document);
    QTextCursor cursor(&document);
    cursor.select(QTextCursor::Document);
    int stripped = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            QTextCharFormat format = it.fragment().charFormat();
            if (!format.hasProperty(rtf::preserved::kVerbatim))
                continue;
            format.clearProperty(rtf::preserved::kVerbatim);
            format.clearProperty(rtf::preserved::kShownOnly);
            QTextCursor part(&document);
            part.setPosition(it.fragment().position());
            part.setPosition(it.fragment().position() + it.fragment().length(), QTextCursor::KeepAnchor);
            part.setCharFormat(format);
            ++stripped;
        }
    }
    QVERIFY(stripped > 0);
    // What is written is a picture of the file, perhaps drawn anew as PNG, never another.
    const QSet<QByteArray> kept = pictureData(original);
    QList<QImage> images;
    for (const QByteArray& data : kept)
        images.append(QImage::fromData(QByteArray::fromHex(data)).convertToFormat(QImage::Format_ARGB32));
    for (const QByteArray& data : pictureData(rtf::write(document))) {
        const QImage image = QImage::fromData(QByteArray::fromHex(data)).convertToFormat(QImage::Format_ARGB32);
        QVERIFY2(kept.contains(data) || (!image.isNull() && images.contains(image)), "the stand-in picture was written");
    }
    // Untouched, the picture is written as it came.
    QTextDocument fresh;
    rtf::read(original, fresh);
    QVERIFY(!pictureData(rtf::write(fresh)).isEmpty());
    QVERIFY(pictureData(rtf::write(fresh)).intersects(kept));
}

void tst_Lossless::fontTableWrittenAsItCame_data()
{
    QTest::addColumn<QByteArray>("rtf");
    for (const QString& path : fixturesIn(fixtureRoot() + u"/lossless"_qs))
        QTest::newRow(qPrintable(QFileInfo(path).completeBaseName())) << readFile(path);
    // What LibreOffice neither writes nor reads back into its documents.
    QTest::newRow("bidi, panose, alternative")
        << QByteArray("{\\rtf1\\ansi\\deff1{\\fonttbl{\\f1\\fbidi\\fcharset178\\fprq2{\\*\\panose 02020603050405020304}"
                      "Times New Roman{\\*\\falt Times};}{\\f2\\fdecor\\fprq2 Curlz MT;}}\\f2 decorated\\par}");
}

void tst_Lossless::fontTableWrittenAsItCame()
{
    // Other readers pick a fallback for a face they lack by its family, pitch and PANOSE
    // (LibreOffice reads none of them into its own documents): the file's table, written
    // again as it came, keeps them for every font it lists.
    QFETCH(QByteArray, rtf);
    const QByteArray table = fontTableOf(rtf);
    QVERIFY(!table.isEmpty());
    const QByteArray saved = fontTableOf(openAndSave(rtf));
    QVERIFY2(saved.startsWith(table.chopped(1)), saved.constData());
}

void tst_Lossless::tabStopsFollowTheFile()
{
    // Where a tab takes the text after it, on screen: every \deftab from the left margin,
    // a half inch when the file gives none.
    const auto tabbedTo = [](const QByteArray& words) {
        QTextDocument document;
        rtf::read("{\\rtf1\\ansi" + words + " a\\tab b\\par}", document);
        const QTextBlock block = document.firstBlock();
        document.documentLayout(); // lays the block out
        const QTextLine line = block.layout()->lineAt(0);
        return line.isValid() ? line.cursorToX(int(rtf::shownText(block).indexOf(u'b'))) : -1.0;
    };
    const qreal half = tabbedTo("\\deftab720");
    QVERIFY(half > 0);
    QCOMPARE(tabbedTo(""), half);
    QCOMPARE(tabbedTo("\\deftab1440"), 2 * half);
    QCOMPARE(tabbedTo("\\deftab360"), half / 2);
}

void tst_Lossless::emptyParagraphsKeepTheirMarks()
{
    // An empty paragraph shows its own mark's size, not the one before it, through any
    // number of saves; an empty last paragraph stays.
    QByteArray rtf("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Serif;}}\\fs20 one\\par\\fs40\\par\\fs20 two\\par\\fs30\\par}");
    for (int save = 0; save < 3; ++save) {
        QTextDocument document;
        rtf::read(rtf, document);
        QCOMPARE(document.blockCount(), 4);
        QCOMPARE(document.findBlockByNumber(1).charFormat().fontPointSize(), 20.0);
        QCOMPARE(document.findBlockByNumber(3).charFormat().fontPointSize(), 15.0);
        rtf = rtf::write(document);
    }
}

void tst_Lossless::keptGroupsFollowTheirText()
{
    const QByteArray original = readFile(fixtureRoot() + u"/lossless/footnote.rtf"_qs);
    QVERIFY(original.contains("\\footnote"));
    QTextDocument document;
    rtf::read(original, document);
    const QTextCursor found = document.find(u"Text with a note"_qs);
    QVERIFY(!found.isNull());

    // Copied with the text around it, the note goes along (the clipboard's RTF).
    QTextCursor around(&document);
    around.setPosition(found.selectionStart());
    around.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    const QByteArray copied = rtf::writeSelection(around);
    QVERIFY(copied.contains("The footnote text."));
    QTextDocument target;
    QTextCursor paste(&target);
    rtf::insert(copied, paste);
    QVERIFY(rtf::write(target).contains("The footnote text."));
    QVERIFY(rtf::shownText(target).contains(u"Text with a note1 and more."_qs));

    // Deleting the text around it deletes it.
    around.removeSelectedText();
    const QByteArray saved = rtf::write(document);
    QVERIFY(!saved.contains("\\footnote"));
    QVERIFY(!saved.contains("The footnote text."));
}

QTEST_MAIN(tst_Lossless)
#include "tst_lossless.moc"
