// Interoperation with independent programs: what Quillstow writes, LibreOffice and
// pandoc read with the same text and formatting; what they write, Quillstow reads.

#include "rtf/Codec.h"
#include "rtf/ListNumbering.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QXmlStreamReader>

#include <optional>

using namespace quillstow;

namespace {

// One document per feature, and the property one word of it must have wherever it
// is read.
struct Case {
    const char* name;
    QString html;
    QString word;
    QString property;
    QString value;
};

const QList<Case>& cases()
{
    static const QList<Case> all = {
        {"bold", u"<p>a <b>strong</b> z</p>"_qs, u"strong"_qs, u"bold"_qs, {}},
        {"italic", u"<p>a <i>slanted</i> z</p>"_qs, u"slanted"_qs, u"italic"_qs, {}},
        {"underline", u"<p>a <u>lined</u> z</p>"_qs, u"lined"_qs, u"underline"_qs, {}},
        {"strike", u"<p>a <s>gone</s> z</p>"_qs, u"gone"_qs, u"strike"_qs, {}},
        {"superscript", u"<p>x<sup>high</sup> z</p>"_qs, u"high"_qs, u"super"_qs, {}},
        {"colour", u"<p>a <span style='color:#c00000'>red</span> z</p>"_qs, u"red"_qs, u"color"_qs,
         u"#c00000"_qs},
        {"font", u"<p>a <span style='font-family:DejaVu Serif'>serif</span> z</p>"_qs, u"serif"_qs,
         u"font"_qs, u"DejaVu Serif"_qs},
        {"size", u"<p>a <span style='font-size:16pt'>big</span> z</p>"_qs, u"big"_qs, u"size"_qs, u"16"_qs},
        {"centre", u"<p align=center>middle</p>"_qs, u"middle"_qs, u"align"_qs, u"center"_qs},
        {"right", u"<p align=right>edge</p>"_qs, u"edge"_qs, u"align"_qs, u"right"_qs},
        {"indent", u"<p style='margin-left:48px'>inset</p>"_qs, u"inset"_qs, u"indent"_qs, u"720"_qs},
        {"bullets", u"<ul><li>first</li><li>second</li></ul>"_qs, u"second"_qs, u"list"_qs, u"bullet"_qs},
        {"numbers", u"<ol><li>first</li><li>second</li></ol>"_qs, u"second"_qs, u"list"_qs, u"number"_qs},
        {"link", u"<p>see <a href='https://example.org/page'>there</a> now</p>"_qs, u"there"_qs, u"link"_qs,
         u"https://example.org/page"_qs},
        {"table", u"<table border=1><tr><td>A1</td><td>B1</td></tr><tr><td>A2</td><td>B2</td></tr></table>"_qs,
         u"B2"_qs, u"cell"_qs, u"1,1"_qs},
        {"unicode", u"<p>café Привет 日本語 € \U0001F600 “quoted” – dash</p>"_qs,
         u"Привет"_qs, u"text"_qs, {}},
    };
    return all;
}

// Only what a reader must keep: the words of the visible text, one line per paragraph.
QString normalized(const QString& text)
{
    QStringList lines;
    for (const QString& line : text.split(u'\n')) {
        const QString simple = line.simplified();
        if (!simple.isEmpty())
            lines.append(simple);
    }
    return lines.join(u'\n');
}

bool needPeer(const QString& program, QString& path)
{
    path = QStandardPaths::findExecutable(program);
    return !path.isEmpty();
}

#define REQUIRE_PEER(program, path)                                                                   \
    do {                                                                                              \
        if (!needPeer(QStringLiteral(program), path)) {                                               \
            if (qEnvironmentVariableIsSet("CI"))                                                      \
                QFAIL(program " is not installed; it is needed in CI");                               \
            QSKIP(program " is not installed");                                                       \
        }                                                                                             \
    } while (false)

QByteArray run(const QString& program, const QStringList& arguments, const QByteArray& input = {})
{
    QProcess process;
    process.start(program, arguments);
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000))
        qWarning("%s did not finish", qPrintable(program));
    return process.readAllStandardOutput();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// --- What LibreOffice's flat ODF says ---------------------------------------------------

using Properties = QHash<QString, QString>;

struct OdfRun {
    QString text;
    Properties properties;
};

// A paragraph with its resolved paragraph style, list kind and table cell as
// properties; its runs carry the character properties, the link among them.
struct OdfParagraph {
    QString text;
    Properties properties;
    QList<OdfRun> runs;
};

class FlatOdf final {
public:
    explicit FlatOdf(const QByteArray& xml);

    QString text() const
    {
        QStringList lines;
        for (const OdfParagraph& paragraph : m_paragraphs)
            lines.append(paragraph.text);
        return lines.join(u'\n');
    }
    std::optional<QString> property(const QString& word, const QString& name) const;

private:
    Properties resolved(const QString& style, int depth = 0) const;
    void readStyleProperties(const QXmlStreamAttributes& attributes, Properties& target);

    QHash<QString, Properties> m_styles;
    QHash<QString, QString> m_parents;
    QHash<QString, QString> m_listKinds;
    QList<OdfParagraph> m_paragraphs;
};

Properties FlatOdf::resolved(const QString& style, int depth) const
{
    Properties result;
    if (style.isEmpty() || depth > 16)
        return result;
    result = resolved(m_parents.value(style), depth + 1);
    const Properties own = m_styles.value(style);
    for (auto it = own.cbegin(); it != own.cend(); ++it)
        result.insert(it.key(), it.value());
    return result;
}

void FlatOdf::readStyleProperties(const QXmlStreamAttributes& attributes, Properties& target)
{
    auto isSet = [&](const char* name) {
        return attributes.hasAttribute(QLatin1StringView(name))
            && attributes.value(QLatin1StringView(name)) != u"none";
    };
    if (attributes.value(QLatin1StringView("fo:font-weight")) == u"bold")
        target.insert(u"bold"_qs, {});
    if (attributes.value(QLatin1StringView("fo:font-style")) == u"italic")
        target.insert(u"italic"_qs, {});
    if (isSet("style:text-underline-style"))
        target.insert(u"underline"_qs, {});
    if (isSet("style:text-line-through-style"))
        target.insert(u"strike"_qs, {});
    if (attributes.value(QLatin1StringView("style:text-position")).startsWith(u"super"))
        target.insert(u"super"_qs, {});
    if (attributes.hasAttribute(QLatin1StringView("fo:color")))
        target.insert(u"color"_qs, attributes.value(QLatin1StringView("fo:color")).toString());
    if (attributes.hasAttribute(QLatin1StringView("style:font-name")))
        target.insert(u"font"_qs, attributes.value(QLatin1StringView("style:font-name")).toString());
    if (attributes.hasAttribute(QLatin1StringView("fo:font-size")))
        target.insert(u"size"_qs, attributes.value(QLatin1StringView("fo:font-size")).toString().remove(u"pt"_qs));
    if (attributes.hasAttribute(QLatin1StringView("fo:text-align"))) {
        const QString align = attributes.value(QLatin1StringView("fo:text-align")).toString();
        target.insert(u"align"_qs, align == u"end" ? u"right"_qs : align);
    }
    if (attributes.hasAttribute(QLatin1StringView("fo:margin-left"))) {
        const double inches = attributes.value(QLatin1StringView("fo:margin-left")).toString().remove(u"in"_qs).toDouble();
        target.insert(u"indent"_qs, QString::number(qRound(inches * 144) * 10));
    }
}

FlatOdf::FlatOdf(const QByteArray& xml)
{
    QXmlStreamReader reader(xml);
    QString style;
    QStringList lists;
    QStringList spans;
    QString link;
    int row = -1;
    int column = -1;
    bool inParagraph = false;
    OdfParagraph paragraph;
    auto addText = [&](const QString& text) {
        if (!inParagraph || text.isEmpty())
            return;
        paragraph.text += text;
        Properties properties = resolved(paragraph.properties.value(u"style"_qs));
        for (const QString& span : spans) {
            const Properties own = resolved(span);
            for (auto it = own.cbegin(); it != own.cend(); ++it)
                properties.insert(it.key(), it.value());
        }
        if (!link.isEmpty())
            properties.insert(u"link"_qs, link);
        paragraph.runs.append({text, properties});
    };
    while (!reader.atEnd()) {
        reader.readNext();
        const QString name = reader.name().toString();
        const QXmlStreamAttributes attributes = reader.attributes();
        if (reader.isStartElement()) {
            if (name == u"style" || name == u"list-style") {
                style = attributes.value(QLatin1StringView("style:name")).toString();
                m_parents.insert(style, attributes.value(QLatin1StringView("style:parent-style-name")).toString());
            } else if (name == u"list-level-style-bullet" || name == u"list-level-style-number") {
                if (!m_listKinds.contains(style))
                    m_listKinds.insert(style, name.endsWith(u"bullet") ? u"bullet"_qs : u"number"_qs);
            } else if (name == u"text-properties" || name == u"paragraph-properties") {
                readStyleProperties(attributes, m_styles[style]);
            } else if (name == u"list") {
                QString listStyle = attributes.value(QLatin1StringView("text:style-name")).toString();
                lists.append(listStyle.isEmpty() && !lists.isEmpty() ? lists.back() : listStyle);
            } else if (name == u"table") {
                row = -1;
            } else if (name == u"table-row") {
                ++row;
                column = -1;
            } else if (name == u"table-cell") {
                ++column;
            } else if ((name == u"p" || name == u"h") && !inParagraph) {
                inParagraph = true;
                paragraph = {};
                const QString own = attributes.value(QLatin1StringView("text:style-name")).toString();
                paragraph.properties = resolved(own);
                paragraph.properties.insert(u"style"_qs, own);
                if (!lists.isEmpty())
                    paragraph.properties.insert(u"list"_qs, m_listKinds.value(lists.back()));
                if (column >= 0)
                    paragraph.properties.insert(u"cell"_qs, u"%1,%2"_qs.arg(row).arg(column));
            } else if (name == u"span") {
                spans.append(attributes.value(QLatin1StringView("text:style-name")).toString());
            } else if (name == u"a") {
                link = attributes.value(QLatin1StringView("xlink:href")).toString();
            } else if (name == u"s") {
                addText(QString(qMax(1, attributes.value(QLatin1StringView("text:c")).toInt()), u' '));
            } else if (name == u"tab") {
                addText(u"\t"_qs);
            }
        } else if (reader.isEndElement()) {
            if (name == u"list") {
                lists.removeLast();
            } else if (name == u"table") {
                column = -1;
            } else if ((name == u"p" || name == u"h") && inParagraph) {
                inParagraph = false;
                m_paragraphs.append(paragraph);
            } else if (name == u"span") {
                spans.removeLast();
            } else if (name == u"a") {
                link.clear();
            }
        } else if (reader.isCharacters()) {
            addText(reader.text().toString());
        }
    }
}

std::optional<QString> FlatOdf::property(const QString& word, const QString& name) const
{
    static const QStringList paragraphLevel = {u"list"_qs, u"cell"_qs, u"align"_qs, u"indent"_qs};
    for (const OdfParagraph& paragraph : m_paragraphs) {
        if (!paragraph.text.contains(word))
            continue;
        if (paragraphLevel.contains(name)) {
            if (paragraph.properties.contains(name))
                return paragraph.properties.value(name);
            return std::nullopt;
        }
        for (const OdfRun& run : paragraph.runs) {
            if (run.text.contains(word) && run.properties.contains(name))
                return run.properties.value(name);
        }
        return std::nullopt;
    }
    return std::nullopt;
}

// --- What a QTextDocument says ----------------------------------------------------------

QString alignmentName(Qt::Alignment alignment)
{
    alignment &= Qt::AlignHorizontal_Mask;
    if (alignment & Qt::AlignHCenter)
        return u"center"_qs;
    if (alignment & (Qt::AlignRight | Qt::AlignTrailing))
        return u"right"_qs;
    if (alignment & Qt::AlignJustify)
        return u"justify"_qs;
    return u"left"_qs;
}

std::optional<QString> documentProperty(const QTextDocument& document, const QString& word, const QString& name)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const qsizetype at = block.text().indexOf(word);
        if (at < 0)
            continue;
        QTextCursor cursor(block);
        cursor.setPosition(block.position() + int(at) + 1);
        const QTextCharFormat format = cursor.charFormat();
        if (name == u"list") {
            if (!block.textList())
                return std::nullopt;
            const auto style = rtf::listNumberStyle(block.textList()->format());
            const bool bullet = style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle
                || style == QTextListFormat::ListSquare;
            return bullet ? u"bullet"_qs : u"number"_qs;
        }
        if (name == u"cell") {
            const QTextTable* table = cursor.currentTable();
            if (!table)
                return std::nullopt;
            const QTextTableCell cell = table->cellAt(cursor);
            return u"%1,%2"_qs.arg(cell.row()).arg(cell.column());
        }
        if (name == u"align")
            return alignmentName(block.blockFormat().alignment());
        if (name == u"indent") {
            const QTextBlockFormat paragraph = block.blockFormat();
            const double pixels = paragraph.leftMargin() + paragraph.indent() * document.indentWidth();
            return QString::number(qRound(pixels * 1.5) * 10);
        }
        auto flag = [](bool set) { return set ? std::optional<QString>(QString()) : std::nullopt; };
        if (name == u"bold")
            return flag(format.fontWeight() >= QFont::DemiBold);
        if (name == u"italic")
            return flag(format.fontItalic());
        if (name == u"underline")
            return flag(format.underlineStyle() != QTextCharFormat::NoUnderline);
        if (name == u"strike")
            return flag(format.fontStrikeOut());
        if (name == u"super")
            return flag(format.verticalAlignment() == QTextCharFormat::AlignSuperScript);
        if (name == u"color")
            return format.foreground().style() == Qt::NoBrush ? std::nullopt
                                                                : std::optional(format.foreground().color().name());
        if (name == u"font") {
            const QStringList families = format.fontFamilies().toStringList();
            return families.isEmpty() ? std::nullopt : std::optional(families.front());
        }
        if (name == u"size")
            return QString::number(format.fontPointSize());
        if (name == u"link")
            return format.isAnchor() ? std::optional(format.anchorHref()) : std::nullopt;
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

class tst_Interop final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void libreOfficeReadsOurs_data() { caseRows(); }
    void libreOfficeReadsOurs();
    void weReadLibreOffice_data() { caseRows(); }
    void weReadLibreOffice();
    void pandocReadsOurs_data() { caseRows(); }
    void pandocReadsOurs();
    void weReadPandoc();

private:
    static void caseRows();
    void convertWithLibreOffice();

    QTemporaryDir m_scratch;
    QList<QString> m_expectedText;
    bool m_converted = false;
};

void tst_Interop::caseRows()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < cases().size(); ++i)
        QTest::newRow(cases()[i].name) << i;
}

void tst_Interop::initTestCase()
{
    QVERIFY(m_scratch.isValid());
    QDir(m_scratch.path()).mkpath(u"ours"_qs);
    for (int i = 0; i < cases().size(); ++i) {
        QTextDocument document;
        document.setDefaultFont(QFont(u"DejaVu Sans"_qs, 11));
        document.setHtml(cases()[i].html);
        m_expectedText.append(normalized(rtf::shownText(document)));
        writeFile(m_scratch.filePath(u"ours/case%1.rtf"_qs.arg(i)), rtf::write(document));
    }
}

void tst_Interop::convertWithLibreOffice()
{
    if (m_converted)
        return;
    m_converted = true;
    QString soffice;
    REQUIRE_PEER("soffice", soffice);
    // LibreOffice takes seconds to start: every file goes through one run per direction,
    // with a profile of its own so that runs never share or keep state.
    const QString profile = u"-env:UserInstallation="_qs + QUrl::fromLocalFile(m_scratch.filePath(u"profile"_qs)).toString();
    QStringList ours;
    QStringList flat;
    for (int i = 0; i < cases().size(); ++i) {
        ours.append(m_scratch.filePath(u"ours/case%1.rtf"_qs.arg(i)));
        flat.append(m_scratch.filePath(u"fodt/case%1.fodt"_qs.arg(i)));
    }
    run(soffice, QStringList{profile, u"--headless"_qs, u"--convert-to"_qs, u"fodt"_qs, u"--outdir"_qs,
                             m_scratch.filePath(u"fodt"_qs)} + ours);
    run(soffice, QStringList{profile, u"--headless"_qs, u"--convert-to"_qs, u"rtf:Rich Text Format"_qs,
                             u"--outdir"_qs, m_scratch.filePath(u"theirs"_qs)} + flat);
}

void tst_Interop::libreOfficeReadsOurs()
{
    QFETCH(int, index);
    convertWithLibreOffice();
    QString soffice;
    REQUIRE_PEER("soffice", soffice);
    const Case& feature = cases()[index];
    const QByteArray xml = readFile(m_scratch.filePath(u"fodt/case%1.fodt"_qs.arg(index)));
    QVERIFY2(!xml.isEmpty(), "LibreOffice wrote no flat ODF");
    const FlatOdf odf(xml);
    QCOMPARE(normalized(odf.text()), m_expectedText[index]);
    if (feature.property == u"text")
        return;
    const std::optional<QString> value = odf.property(feature.word, feature.property);
    QVERIFY2(value.has_value(), qPrintable(feature.property + u" missing on "_qs + feature.word));
    QCOMPARE(*value, feature.value);
}

void tst_Interop::weReadLibreOffice()
{
    QFETCH(int, index);
    convertWithLibreOffice();
    QString soffice;
    REQUIRE_PEER("soffice", soffice);
    const Case& feature = cases()[index];
    const QByteArray theirs = readFile(m_scratch.filePath(u"theirs/case%1.rtf"_qs.arg(index)));
    QVERIFY2(theirs.startsWith("{\\rtf1"), "LibreOffice wrote no RTF");
    QTextDocument document;
    rtf::read(theirs, document);
    QCOMPARE(normalized(rtf::shownText(document)), m_expectedText[index]);
    if (feature.property == u"text")
        return;
    const std::optional<QString> value = documentProperty(document, feature.word, feature.property);
    QVERIFY2(value.has_value(), qPrintable(feature.property + u" missing on "_qs + feature.word));
    QCOMPARE(*value, feature.value);
}

void tst_Interop::pandocReadsOurs()
{
    QFETCH(int, index);
    QString pandoc;
    REQUIRE_PEER("pandoc", pandoc);
    const Case& feature = cases()[index];
    const QString html = QString::fromUtf8(
        run(pandoc, {u"-f"_qs, u"rtf"_qs, u"-t"_qs, u"html"_qs, m_scratch.filePath(u"ours/case%1.rtf"_qs.arg(index))}));
    QTextDocument shown;
    shown.setHtml(html);
    QString expected = m_expectedText[index];
    // pandoc up to 2.x never pairs \u surrogates, its own output's included: it shows
    // two replacement characters. The LibreOffice rows check the pair.
    static const QRegularExpression astral(u"[\\x{10000}-\\x{10ffff}]"_qs);
    if (rtf::shownText(shown).contains(QChar::ReplacementCharacter))
        expected.replace(astral, u"\ufffd\ufffd"_qs);
    QCOMPARE(normalized(rtf::shownText(shown)), expected);
    // Its reader keeps structure and emphasis only: fonts, sizes, colours and
    // alignment are not its business.
    static const QHash<QString, QString> markup = {
        {u"bold"_qs, u"<strong>%1</strong>"_qs}, {u"italic"_qs, u"<em>%1</em>"_qs},
        {u"underline"_qs, u"<u>%1</u>"_qs}, {u"strike"_qs, u"<del>%1</del>"_qs},
        {u"super"_qs, u"<sup>%1</sup>"_qs}, {u"cell"_qs, u"<td><p>%1</p></td>"_qs},
    };
    if (markup.contains(feature.property))
        QVERIFY2(html.contains(markup[feature.property].arg(feature.word)), qPrintable(html));
    else if (feature.property == u"link")
        QVERIFY2(html.contains(u"<a href=\"%1\""_qs.arg(feature.value)), qPrintable(html));
    else if (feature.property == u"list")
        QVERIFY2(html.contains(feature.value == u"bullet" ? u"<ul>"_qs : u"<ol"_qs), qPrintable(html));
}

void tst_Interop::weReadPandoc()
{
    QString pandoc;
    REQUIRE_PEER("pandoc", pandoc);
    const QByteArray markdown = "# Heading\n\nPlain **bold** *italic* [link](https://example.org/) "
                                "caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80\n\n- one\n- two\n\nend\n";
    const QByteArray theirs = run(pandoc, {u"-s"_qs, u"-f"_qs, u"markdown"_qs, u"-t"_qs, u"rtf"_qs}, markdown);
    QVERIFY2(theirs.startsWith("{\\rtf1"), theirs.constData());
    QTextDocument document;
    rtf::read(theirs, document);
    // pandoc writes list markers as literal text.
    QCOMPARE(normalized(rtf::shownText(document)),
             u"Heading\nPlain bold italic link café 日本 \U0001F600\n• one\n• two\nend"_qs);
    QVERIFY(documentProperty(document, u"bold"_qs, u"bold"_qs).has_value());
    QVERIFY(!documentProperty(document, u"Plain"_qs, u"bold"_qs).has_value());
    QVERIFY(documentProperty(document, u"italic"_qs, u"italic"_qs).has_value());
    QCOMPARE(documentProperty(document, u"link"_qs, u"link"_qs).value_or(QString()), u"https://example.org/"_qs);
}

QTEST_MAIN(tst_Interop)
#include "tst_interop.moc"
