/*
 * Turns LibreOffice's flat ODF of a document into a Reading in one streaming pass. Until
 * office:text opens, elements go to OdfStyles; inside it they go to BodyReader, so the styles must
 * come before the body that looks them up. BodyReader keeps stacks of open elements, lists,
 * sections, tables and paragraphs; a paragraph takes its context from them as it opens and joins
 * the reading when it closes. Afterwards the page is settled from the first paragraph, and the
 * text export is matched line by line to give list paragraphs their numbers.
 */
#include "OdfReading.h"

#include "OdfStyles.h"

#include <QStringList>
#include <QXmlStreamReader>

#include <utility>

namespace fidelity {

// Rounds to the nearest whole twip, so the same length written in different units compares equal:
// "1.27cm" is 1.27 * 1440 / 2.54 = 720, as is "0.5in". A number that does not parse counts as 0.
int twips(const QString& length)
{
    static const QList<std::pair<QString, double>> units = {
        {u"in"_qs, 1440.0}, {u"cm"_qs, 1440.0 / 2.54}, {u"mm"_qs, 144.0 / 2.54}, {u"pt"_qs, 20.0}, {u"pc"_qs, 240.0}};
    for (const auto& [unit, factor] : units) {
        if (length.endsWith(unit))
            return qRound(length.chopped(unit.size()).toDouble() * factor);
    }
    return 0;
}

namespace {

// Elements whose direct character data is paragraph text; characters() drops what stands under
// other elements, fields apart.
bool isTextLevel(QStringView name)
{
    return name == u"text:p" || name == u"text:h" || name == u"text:span" || name == u"text:a";
}

// Elements inside a paragraph that stand for a field (their content is its result).
bool isField(QStringView name)
{
    static const QStringList plain = {u"text:span"_qs, u"text:a"_qs, u"text:s"_qs, u"text:tab"_qs,
                                      u"text:line-break"_qs, u"text:soft-page-break"_qs};
    return name.startsWith(u"text:") && !plain.contains(name) && !name.startsWith(u"text:bookmark")
        && !name.startsWith(u"text:reference-mark") && !name.startsWith(u"text:note")
        && name != u"text:p" && name != u"text:h" && name != u"text:list" && name != u"text:list-item";
}

// One line for a field or link: the element's name without its "text:" prefix, then what tells it
// apart. A page number with text:select-page "current" gives "page-number
// text:select-page=current". A link names chosen attributes only, so its style names stay out of
// the description.
QString fieldDescription(QStringView name, const QXmlStreamAttributes& attributes)
{
    QStringList parts{name.mid(5).toString()};
    if (name == u"text:a") {
        parts.append(attributes.value(u"xlink:href"_qs).toString());
        for (const auto& [key, label] : {std::pair{u"office:title"_qs, u"tip"_qs},
                                         std::pair{u"office:target-frame-name"_qs, u"target"_qs},
                                         std::pair{u"office:name"_qs, u"name"_qs}}) {
            if (attributes.hasAttribute(key))
                parts.append(label + u'=' + attributes.value(key).toString());
        }
        return parts.join(u' ');
    }
    for (const QXmlStreamAttribute& attribute : attributes) {
        // Data style names are made up anew by every reading.
        if (attribute.qualifiedName() != u"style:data-style-name")
            parts.append(attribute.qualifiedName().toString() + u'=' + attribute.value().toString());
    }
    return parts.join(u' ');
}

struct OpenList {
    QString style;
    bool header = false; // a list header: no number
};

// Follows the elements inside office:text. start() and end() must be called in pairs, since the
// stacks and counters below are pushed by one and popped by the other.
class BodyReader {
public:
    BodyReader(const OdfStyles& styles, Reading& reading)
        : m_styles(styles)
        , m_reading(reading)
    {
    }

    void start(QStringView name, const QXmlStreamAttributes& attributes);
    void end(QStringView name);
    void characters(QStringView text);

private:
    struct Open {
        Paragraph paragraph;
        QString style;
        QStringList spans; // styles of the open spans and links, outermost first
        QStringList fields;
    };
    void startParagraph(QStringView name, const QXmlStreamAttributes& attributes);
    void finishParagraph();
    void append(const QString& text);
    QString tableContext() const;

    const OdfStyles& m_styles;
    Reading& m_reading;
    QList<Open> m_open; // a text box's paragraph opens inside its anchor's
    // Names of the open elements, innermost last; characters() reads the last one as the parent of
    // the text.
    QStringList m_elements;
    QList<OpenList> m_lists;
    QStringList m_sections;
    // One open table. A table inside a cell pushes another, so the last entry is the innermost.
    struct Cell {
        int table = 0;
        QList<int> columns; // the table's column widths, in twips
        int row = -1;
        int gridColumn = -1; // covered cells included
        int cell = 0;        // of the row's own cells
        QString extent;      // the open cell's width and height
        bool rowKept = false; // the row may not break across pages
        bool rowSeen = false; // a paragraph of the row has been read
    };
    QList<Cell> m_cells;
    int m_tables = 0;
    int m_textBoxes = 0;
    int m_noteDepth = 0;
    QHash<QString, int> m_formatIndex; // a format's features joined, to its index
};

void BodyReader::start(QStringView name, const QXmlStreamAttributes& attributes)
{
    // Pushed before the early return below, because end() pops for every element, those inside
    // notes included.
    m_elements.append(name.toString());
    // The note, its citation and its body all begin with this prefix, so the depth rises by one
    // for each and end() lowers it for each. Nothing is read until it is back at 0.
    if (name.startsWith(u"text:note"))
        ++m_noteDepth;
    if (m_noteDepth > 0 || name == u"office:annotation")
        return;
    if (name == u"text:list") {
        QString style = attributes.value(u"text:style-name"_qs).toString();
        if (style.isEmpty() && !m_lists.isEmpty())
            style = m_lists.back().style;
        m_lists.append({style, false});
    } else if (name == u"text:list-header" && !m_lists.isEmpty()) {
        m_lists.back().header = true;
    } else if (name == u"text:list-item" && !m_lists.isEmpty()) {
        m_lists.back().header = false;
    } else if (name == u"text:section") {
        m_sections.append(m_styles.sectionDescription(attributes.value(u"text:style-name"_qs).toString()));
    } else if (name == u"table:table") {
        // Tables are numbered from 1 in the order they open, nested ones included. The row starts
        // at -1 so that the first table:table-row makes it 0.
        m_cells.append({++m_tables, {}, -1, -1, 0, {}, false, false});
    } else if (name == u"table:table-column" && !m_cells.isEmpty()) {
        const int width = m_styles.columnWidth(attributes.value(u"table:style-name"_qs).toString());
        // A missing count converts to 0 and is raised to 1; the upper bound limits how many
        // entries one element can add.
        const int repeated = qBound(1, attributes.value(u"table:number-columns-repeated"_qs).toInt(), 1000);
        for (int i = 0; i < repeated; ++i)
            m_cells.back().columns.append(width);
    } else if (name == u"table:table-row" && !m_cells.isEmpty()) {
        Cell& cell = m_cells.back();
        ++cell.row;
        cell.gridColumn = -1;
        cell.cell = 0;
        cell.rowKept = m_styles.keepsRowTogether(attributes.value(u"table:style-name"_qs).toString());
        cell.rowSeen = false;
    } else if (name == u"table:covered-table-cell" && !m_cells.isEmpty()) {
        // A covered cell uses up a grid column but is not counted as a cell of the row.
        ++m_cells.back().gridColumn;
    } else if (name == u"table:table-cell" && !m_cells.isEmpty()) {
        // A cell as it looks: its place in the row, its width and how many rows it spans,
        // whatever grid of columns the reader built to hold it.
        Cell& cell = m_cells.back();
        const int across = qMax(1, attributes.value(u"table:number-columns-spanned"_qs).toInt());
        const int down = qMax(1, attributes.value(u"table:number-rows-spanned"_qs).toInt());
        qint64 width = 0;
        qint64 total = 0;
        // Adds up the columns after the last one used, as many as the cell spans. With columns of
        // 1000, 3000 and 4000, a first cell spanning two takes 4000 of 8000, or 50%. Its own
        // column and the covered cell then move gridColumn to 1, so the next cell takes the third
        // column, also 50%.
        for (int c = 0; c < cell.columns.size(); ++c) {
            total += cell.columns[c];
            if (c > cell.gridColumn && c <= cell.gridColumn + across)
                width += cell.columns[c];
        }
        ++cell.gridColumn; // the covered cells after it come as elements of their own
        ++cell.cell;
        cell.extent = u"%1% of the width"_qs.arg(total > 0 ? qRound(100.0 * double(width) / double(total)) : 0)
            + (down > 1 ? u", %1 rows down"_qs.arg(down) : QString());
    } else if (name == u"draw:text-box") {
        ++m_textBoxes;
    } else if (name == u"text:p" || name == u"text:h") {
        startParagraph(name, attributes);
    } else if (!m_open.isEmpty()) {
        Open& open = m_open.back();
        // A span without a style name is pushed too, as an empty string; otherwise the removal in
        // end() would take the style of an outer span.
        if (name == u"text:span" || name == u"text:a")
            open.spans.append(attributes.value(u"text:style-name"_qs).toString());
        // ODF writes runs of spaces, tabs and line breaks as elements, so they are put back as
        // characters here. A text:s without a count stands for one space.
        if (name == u"text:s")
            append(QString(qMax(1, attributes.value(u"text:c"_qs).toInt()), u' '));
        else if (name == u"text:tab")
            append(u"\t"_qs);
        else if (name == u"text:line-break")
            append(u"\n"_qs);
        // Links are named separately because isField() leaves them out: their content is ordinary
        // text, but their target still belongs among the fields.
        if (name == u"text:a" || isField(name))
            open.fields.append(fieldDescription(name, attributes));
    }
}

void BodyReader::end(QStringView name)
{
    if (!m_elements.isEmpty())
        m_elements.removeLast();
    if (name.startsWith(u"text:note")) {
        --m_noteDepth;
        return;
    }
    if (m_noteDepth > 0)
        return;
    if (name == u"text:list" && !m_lists.isEmpty())
        m_lists.removeLast();
    else if (name == u"text:section" && !m_sections.isEmpty())
        m_sections.removeLast();
    else if (name == u"table:table" && !m_cells.isEmpty())
        m_cells.removeLast();
    else if (name == u"draw:text-box")
        --m_textBoxes;
    else if ((name == u"text:p" || name == u"text:h") && !m_open.isEmpty())
        finishParagraph();
    else if ((name == u"text:span" || name == u"text:a") && !m_open.isEmpty() && !m_open.back().spans.isEmpty())
        m_open.back().spans.removeLast();
}

void BodyReader::characters(QStringView text)
{
    // Only text of the paragraph itself: the white space between a frame's elements is not.
    if (m_noteDepth > 0 || m_open.isEmpty() || m_elements.isEmpty())
        return;
    // A field's result is kept as text of the paragraph, so it takes part in the text comparison
    // and in the matching of lines in takeListNumbers().
    const QString& parent = m_elements.back();
    if (isTextLevel(parent) || isField(parent))
        append(text.toString());
}

// Collects what is known when the paragraph opens. Sections, lists and tables are read from the
// stacks now, since they may have changed by the time it closes.
void BodyReader::startParagraph(QStringView name, const QXmlStreamAttributes& attributes)
{
    Open open;
    open.style = attributes.value(u"text:style-name"_qs).toString();
    Features& features = open.paragraph.features;
    m_styles.describeParagraph(open.style, features);
    if (name == u"text:h")
        features[u"outline level"_qs] = attributes.value(u"text:outline-level"_qs).toString();
    // A paragraph in a list takes its level's indents unless its own style sets them.
    if (!m_lists.isEmpty() && !m_lists.back().header && m_textBoxes == 0) {
        // The level is the number of open lists, so a paragraph two lists deep asks for level 2,
        // counting from 1. indentWithList() has to come after describeParagraph(), because it
        // replaces the "indent" written there.
        const ListLevel level = m_styles.listLevel(m_lists.front().style, open.style, int(m_lists.size()));
        features[u"list level"_qs] = QString::number(m_lists.size());
        features[u"list marker font"_qs] = level.font;
        m_styles.indentWithList(open.style, level, features);
    }
    features[u"section"_qs] = m_sections.join(u" / "_qs);
    features[u"table cell"_qs] = tableContext();
    // A row's own properties, once, on its first paragraph.
    if (!m_cells.isEmpty() && !std::exchange(m_cells.back().rowSeen, true) && m_cells.back().rowKept)
        features[u"table row"_qs] = u"kept on one page"_qs;
    if (m_textBoxes > 0)
        features[u"text box"_qs] = u"in a text box"_qs;
    m_open.append(open);
}

// Fields are known only once the paragraph's content has been read. Appending on closing is what
// puts a text box's paragraphs before the one that anchors it.
void BodyReader::finishParagraph()
{
    Open open = m_open.takeLast();
    open.paragraph.features[u"fields"_qs] = open.fields.join(u"; "_qs);
    m_reading.paragraphs.append(open.paragraph);
}

// Adds text to the innermost open paragraph, which must exist, with the format that its style and
// open spans give at this moment. Equal formats share one entry in Reading::formats.
void BodyReader::append(const QString& text)
{
    Open& open = m_open.back();
    const Features format = m_styles.characterFormat(open.style, open.spans);
    // The map is sorted, so equal formats join to equal keys. The two separators are control
    // characters that XML 1.0 does not allow in a document, so names and values cannot run into
    // each other.
    QString key;
    for (auto it = format.cbegin(); it != format.cend(); ++it)
        key += it.key() + u'\x1f' + it.value() + u'\x1e';
    auto found = m_formatIndex.constFind(key);
    if (found == m_formatIndex.cend()) {
        // The index is the size before the append below, which is where the new format will stand.
        found = m_formatIndex.insert(key, int(m_reading.formats.size()));
        m_reading.formats.append(format);
    }
    open.paragraph.text += text;
    // One index per UTF-16 unit keeps this list as long as the text; a character outside the basic
    // plane takes two.
    for (qsizetype i = 0; i < text.size(); ++i)
        open.paragraph.characterFormats.append(*found);
}

// Outermost table first, such as "table 1 row 2 cell 1, 50% of the width / table 2 row 1 cell 1,
// 100% of the width"; empty outside tables.
QString BodyReader::tableContext() const
{
    QStringList levels;
    for (const Cell& cell : m_cells)
        levels.append(u"table %1 row %2 cell %3, %4"_qs.arg(cell.table).arg(cell.row + 1).arg(cell.cell).arg(cell.extent));
    return levels.join(u" / "_qs);
}

// The text export's line for each list paragraph, in order, gives its number or bullet:
// what stands before the paragraph's own text.
void takeListNumbers(const QByteArray& text, Reading& reading)
{
    QStringList lines = QString::fromUtf8(text).split(u'\n');
    // Both sides are simplified, so a tab after a number or doubled spaces do not prevent a match.
    for (QString& line : lines)
        line = line.remove(QChar(0xfeff)).simplified();
    qsizetype next = 0;
    for (Paragraph& paragraph : reading.paragraphs) {
        const QString own = paragraph.text.simplified();
        const bool listed = !paragraph.features.value(u"list level"_qs).isEmpty();
        // Looks at most eight lines ahead. A paragraph without a match leaves `next` where it was,
        // so one miss does not throw off those after it. An empty paragraph matches the very next
        // line, which for an empty list item holds just its number.
        for (qsizetype at = next; at < lines.size() && at < next + 8; ++at) {
            if (!lines[at].endsWith(own))
                continue;
            // The line "2. Second item" for the text "Second item" leaves "2.".
            if (listed)
                paragraph.features[u"list number"_qs] = lines[at].chopped(own.size()).trimmed();
            next = at + 1;
            break;
        }
    }
}

} // namespace

Reading readLibreOffice(const QByteArray& flatOdf, const QByteArray& text)
{
    Reading reading;
    OdfStyles styles;
    BodyReader body(styles, reading);
    QXmlStreamReader in(flatOdf);
    bool inBody = false;
    QString firstMaster;
    while (!in.atEnd()) {
        in.readNext();
        const QStringView name = in.qualifiedName();
        if (in.isStartElement()) {
            // The element itself is passed to neither reader, at its start or at its end, which
            // keeps the calls to BodyReader paired.
            if (name == u"office:text") {
                inBody = true;
                continue;
            }
            if (!inBody) {
                styles.read(name, in.attributes());
                continue;
            }
            body.start(name, in.attributes());
        } else if (in.isEndElement()) {
            if (name == u"office:text")
                inBody = false;
            else if (inBody)
                body.end(name);
            else
                styles.end(name);
        } else if (in.isCharacters() && inBody) {
            body.characters(in.text());
        }
    }
    // What was read before the error stays in the reading; the message stands beside it as a
    // document feature.
    if (in.hasError())
        reading.document[u"error"_qs] = in.errorString();
    // The first page is in the master page the first paragraph asks for, else the default one.
    QString master = reading.paragraphs.isEmpty() ? QString() : reading.paragraphs.front().features.value(u"master page"_qs);
    reading.document[u"page"_qs] = styles.pageDescription(master.isEmpty() ? u"Standard"_qs : master);
    // The name has served its purpose above; what the page looks like is already in the
    // paragraph's "break" feature.
    for (Paragraph& paragraph : reading.paragraphs)
        paragraph.features.remove(u"master page"_qs);
    takeListNumbers(text, reading);
    return reading;
}

} // namespace fidelity
