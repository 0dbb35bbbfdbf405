// Files LibreOffice wrote read with the structure LibreOffice itself gives them: the same
// table cells with their spans and shading, the same list levels and numbers, the same
// paragraph directions. LibreOffice's reading is taken from its flat ODF of each file.
#include "rtf/Codec.h"
#include "rtf/ListNumbering.h"
#include "rtf/ParagraphBorders.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <QXmlStreamReader>

using namespace quillstow;

namespace {

const char* const kFixtures[] = {"libreoffice-merged-table", "libreoffice-nested-list", "libreoffice-nested-table",
                                 "libreoffice-rtl"};

QString fixturePath(const QString& name)
{
    return QFINDTESTDATA("fixtures/reader") + u'/' + name + u".rtf"_qs;
}

// A cell's own paragraphs, without those of tables inside it.
QString cellText(const QTextTableCell& cell)
{
    QStringList paragraphs;
    for (auto it = cell.begin(); !it.atEnd(); ++it) {
        if (it.currentBlock().isValid())
            paragraphs << it.currentBlock().text();
    }
    return paragraphs.join(u'|');
}

// A table's cells, and the tables inside them after their cell, each named by the rows of
// the cells around it.
void describeTable(const QTextTable* table, const QString& prefix, QStringList& facts)
{
    for (int r = 0; r < table->rows(); ++r) {
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (cell.row() != r || cell.column() != c)
                continue;
            const QTextCharFormat format = cell.format();
            const QString shading = format.hasProperty(QTextFormat::BackgroundBrush)
                ? format.background().color().name() : u"none"_qs;
            facts << prefix + u"row %1 cell \"%2\" %3x%4 %5"_qs.arg(r).arg(cellText(cell)).arg(cell.columnSpan())
                         .arg(cell.rowSpan()).arg(shading);
            for (auto it = cell.begin(); !it.atEnd(); ++it) {
                if (const auto* inner = qobject_cast<const QTextTable*>(it.currentFrame()))
                    describeTable(inner, prefix + u"row %1 > "_qs.arg(r), facts);
            }
        }
    }
}

// A list longer than the pieces it is read in, starting at 5, with sub-levels whose level
// text shows the parent's number ("7.1.") and that start again under each parent.
QByteArray longNumberedList()
{
    QByteArray text = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}}"
        "{\\*\\listtable{\\list\\listtemplateid1"
        "{\\listlevel\\levelnfc0\\levelstartat5{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-360\\li720}"
        "{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'04\\'00.\\'01.;}{\\levelnumbers\\'01\\'03;}\\fi-360\\li1440}"
        "\\listid1}}{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}";
    for (int item = 1; item <= 700; ++item) {
        text += "\\pard\\ls1\\ilvl0 item " + QByteArray::number(item) + "\\par";
        if (item % 100 == 0) {
            for (int sub = 1; sub <= 2; ++sub)
                text += "\\pard\\ls1\\ilvl1 sub " + QByteArray::number(item) + '.' + QByteArray::number(sub) + "\\par";
        }
    }
    return text + "\\pard end\\par}";
}

const char* const kBorderSides[] = {"top", "left", "bottom", "right"};

// Paragraph borders, above and below, at the sides and in a box.
QByteArray paragraphBorders()
{
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}}{\\colortbl;\\red255\\green0\\blue0;}"
           "\\pard\\brdrb\\brdrs\\brdrw30\\brdrcf1 ruled\\par\\pard\\brdrt\\brdrdb\\brdrw15 over\\par"
           "\\pard\\brdrl\\brdrs\\brdrr\\brdrs sides\\par\\pard\\box\\brdrs\\brdrw20 boxed\\par\\pard plain\\par}";
}

// Our reading, in the words used for LibreOffice's below.
QStringList structureOf(const QTextDocument& document)
{
    QStringList facts;
    for (QTextFrame* frame : document.rootFrame()->childFrames()) {
        if (const auto* table = qobject_cast<const QTextTable*>(frame))
            describeTable(table, QString(), facts);
    }
    // LibreOffice's cells come as they end, inner ones first: cells are compared as a set.
    facts.sort();
    // The number a marker shows last is the item's own ("2" of "1.2.").
    static const QRegularExpression ownNumber(u"(\\d+)\\D*$"_qs);
    const rtf::ListNumbering numbering(document);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (const QTextList* list = block.textList()) {
            const QRegularExpressionMatch shown = ownNumber.match(numbering.markerText(block));
            facts << u"\"%1\" level %2 number %3"_qs.arg(block.text()).arg(list->format().indent())
                         .arg(shown.hasMatch() ? shown.captured(1).toInt() : list->itemNumber(block) + 1);
        }
        if (block.blockFormat().layoutDirection() == Qt::RightToLeft)
            facts << u"\"%1\" right to left"_qs.arg(block.text());
        const rtf::ParagraphBorders borders = rtf::paragraphBorders(block.blockFormat());
        QStringList sides;
        for (std::size_t side = 0; side < borders.size(); ++side) {
            if (borders[side].isPresent())
                sides << QString::fromLatin1(kBorderSides[side]);
        }
        if (!sides.isEmpty())
            facts << u"\"%1\" border %2"_qs.arg(block.text(), sides.join(u','));
    }
    return facts;
}

// LibreOffice's reading, from the flat ODF it wrote of the same file.
QStringList structureOf(const QByteArray& flatOdf)
{
    QHash<QString, QString> shading;           // cell style: background colour
    QHash<QString, bool> rightToLeft;          // paragraph style
    QHash<QString, QStringList> bordered;      // paragraph style: the sides with a border
    QHash<QString, QHash<int, int>> listStart; // list style: level to start value
    struct Cell {
        int row;
        QString text;
        int columns;
        int rows;
        QString shading;
        QString prefix; // the rows of the cells around it
    };
    QStringList cells;
    QList<int> rows;  // the row being read of each open table
    QList<Cell> open; // the cells being read, innermost last
    QStringList lists;
    QStringList directions;

    QXmlStreamReader xml(flatOdf);
    QString style;        // the style being read
    QString listStyle;    // the list style being read
    QString outerList;    // the list style of the list being walked
    QList<int> items;     // the item count of each open list
    QString paragraph;
    QString paragraphStyle;
    int paragraphDepth = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        const QStringView name = xml.name();
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.isStartElement()) {
            if (name == u"style") {
                style = a.value(QLatin1String("style:name")).toString();
            } else if (name == u"table-cell-properties" && a.hasAttribute(QLatin1String("fo:background-color"))) {
                shading.insert(style, a.value(QLatin1String("fo:background-color")).toString());
            } else if (name == u"paragraph-properties") {
                rightToLeft.insert(style, a.value(QLatin1String("style:writing-mode")) == u"rl-tb");
                QStringList sides;
                for (const char* side : kBorderSides) {
                    const QString own = u"fo:border-"_qs + QString::fromLatin1(side);
                    const QStringView value = a.hasAttribute(own) ? a.value(own) : a.value(QLatin1String("fo:border"));
                    if (!value.isEmpty() && value != u"none")
                        sides << QString::fromLatin1(side);
                }
                bordered.insert(style, sides);
            } else if (name == u"list-style") {
                listStyle = a.value(QLatin1String("style:name")).toString();
            } else if (name == u"list-level-style-number") {
                const int start = a.hasAttribute(QLatin1String("text:start-value")) ? a.value(QLatin1String("text:start-value")).toInt() : 1;
                listStart[listStyle].insert(a.value(QLatin1String("text:level")).toInt(), start);
            } else if (xml.qualifiedName() == u"table:table") {
                rows.append(-1);
            } else if (xml.qualifiedName() == u"table:table-row") {
                ++rows.last();
            } else if (xml.qualifiedName() == u"table:table-cell") {
                const QString cellStyle = a.value(QLatin1String("table:style-name")).toString();
                QString prefix;
                for (const Cell& around : open)
                    prefix += u"row %1 > "_qs.arg(around.row);
                open.append({rows.last(), QString(),
                        a.hasAttribute(QLatin1String("table:number-columns-spanned")) ? a.value(QLatin1String("table:number-columns-spanned")).toInt() : 1,
                        a.hasAttribute(QLatin1String("table:number-rows-spanned")) ? a.value(QLatin1String("table:number-rows-spanned")).toInt() : 1,
                        shading.value(cellStyle, u"none"_qs), prefix});
            } else if (xml.qualifiedName() == u"text:list") {
                if (items.isEmpty())
                    outerList = a.value(QLatin1String("text:style-name")).toString();
                items.append(0);
            } else if (xml.qualifiedName() == u"text:list-item") {
                if (!items.isEmpty())
                    ++items.last();
            } else if (xml.qualifiedName() == u"text:p" || xml.qualifiedName() == u"text:h") {
                if (paragraphDepth++ == 0) {
                    paragraph.clear();
                    paragraphStyle = a.value(QLatin1String("text:style-name")).toString();
                }
            } else if (xml.qualifiedName() == u"text:tab") {
                paragraph += u'\t';
            } else if (xml.qualifiedName() == u"text:s") {
                paragraph += u' ';
            }
        } else if (xml.isCharacters() && paragraphDepth > 0) {
            paragraph += xml.text();
        } else if (xml.isEndElement()) {
            if (xml.qualifiedName() == u"text:p" || xml.qualifiedName() == u"text:h") {
                if (--paragraphDepth == 0) {
                    if (!open.isEmpty()) {
                        Cell& cell = open.last();
                        cell.text += (cell.text.isEmpty() ? QString() : u"|"_qs) + paragraph;
                    }
                    if (!items.isEmpty()) {
                        const int level = int(items.size());
                        lists << u"\"%1\" level %2 number %3"_qs.arg(paragraph).arg(level)
                                     .arg(listStart.value(outerList).value(level, 1) + items.last() - 1);
                    }
                    if (rightToLeft.value(paragraphStyle))
                        directions << u"\"%1\" right to left"_qs.arg(paragraph);
                    if (!bordered.value(paragraphStyle).isEmpty())
                        directions << u"\"%1\" border %2"_qs.arg(paragraph, bordered.value(paragraphStyle).join(u','));
                }
            } else if (xml.qualifiedName() == u"table:table-cell") {
                const Cell c = open.takeLast();
                cells << c.prefix + u"row %1 cell \"%2\" %3x%4 %5"_qs.arg(c.row).arg(c.text).arg(c.columns).arg(c.rows).arg(c.shading);
            } else if (xml.qualifiedName() == u"table:table") {
                rows.removeLast();
            } else if (xml.qualifiedName() == u"text:list") {
                items.removeLast();
            }
        }
    }
    cells.sort();
    return cells + lists + directions;
}

} // namespace

class tst_InteropStructure final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void sameStructure_data();
    void sameStructure();

private:
    QTemporaryDir m_scratch;
    QHash<QString, QByteArray> m_inputs; // each file LibreOffice reads, by name
};

void tst_InteropStructure::initTestCase()
{
    QVERIFY(m_scratch.isValid());
    const QString soffice = QStandardPaths::findExecutable(u"soffice"_qs);
    if (soffice.isEmpty()) {
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("soffice is not installed; it is needed in CI");
        QSKIP("soffice is not installed");
    }
    for (const char* name : kFixtures) {
        QFile file(fixturePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::ReadOnly));
        m_inputs.insert(QString::fromLatin1(name), file.readAll());
    }
    m_inputs.insert(u"long-numbered-list"_qs, longNumberedList());
    m_inputs.insert(u"paragraph-borders"_qs, paragraphBorders());
    // Each file, and the copy we save of it: LibreOffice must read the copy as we read the file.
    for (const QString& name : m_inputs.keys()) {
        QTextDocument document;
        rtf::read(m_inputs.value(name), document);
        m_inputs.insert(name + u"-saved"_qs, rtf::write(document));
    }
    // A profile of its own: other LibreOffice runs at the same time never share it.
    QStringList arguments{u"-env:UserInstallation="_qs + QUrl::fromLocalFile(m_scratch.filePath(u"profile"_qs)).toString(),
                          u"--headless"_qs, u"--convert-to"_qs, u"fodt"_qs, u"--outdir"_qs, m_scratch.path()};
    for (auto it = m_inputs.cbegin(); it != m_inputs.cend(); ++it) {
        QFile file(m_scratch.filePath(it.key() + u".rtf"_qs));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(it.value());
        arguments << file.fileName();
    }
    QProcess process;
    process.start(soffice, arguments);
    QVERIFY2(process.waitForFinished(120000), "LibreOffice did not finish");
}

void tst_InteropStructure::sameStructure_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("saved");
    QStringList names{u"long-numbered-list"_qs, u"paragraph-borders"_qs};
    for (const char* name : kFixtures)
        names << QString::fromLatin1(name);
    for (const QString& name : names) {
        QTest::newRow(qPrintable(name)) << name << false;
        QTest::newRow(qPrintable(name + u" saved"_qs)) << name << true;
    }
}

void tst_InteropStructure::sameStructure()
{
    QFETCH(QString, name);
    QFETCH(bool, saved);
    const auto flatOdf = [this](const QString& file) {
        QFile flat(m_scratch.filePath(file + u".fodt"_qs));
        return flat.open(QIODevice::ReadOnly) ? flat.readAll() : QByteArray();
    };
    QTextDocument document;
    rtf::read(m_inputs.value(name), document);
    QStringList ours = structureOf(document);
    QStringList theirs;
    QFile written(QFINDTESTDATA("fixtures/reader") + u'/' + name + u".fodt"_qs);
    if (written.exists()) {
        // LibreOffice does not read its own nested tables back as it wrote them (it ends
        // such a row with a \cell too many, and its reader takes the inner cells' edges for
        // the outer table's): the document it wrote is kept as flat ODF. We read the file
        // with that structure, and LibreOffice reads our copy with it.
        QVERIFY(written.open(QIODevice::ReadOnly));
        theirs = structureOf(written.readAll());
        if (saved)
            ours = structureOf(flatOdf(name + u"-saved"_qs));
    } else {
        theirs = structureOf(flatOdf(name + (saved ? u"-saved"_qs : QString())));
    }
    QVERIFY2(!theirs.isEmpty(), "LibreOffice wrote no flat ODF");
    // Fact by fact, so that a long document shows where the two part.
    for (qsizetype i = 0; i < std::min(ours.size(), theirs.size()); ++i)
        QCOMPARE(ours.at(i), theirs.at(i));
    QCOMPARE(ours.size(), theirs.size());
}

QTEST_MAIN(tst_InteropStructure)
#include "tst_interop_structure.moc"
