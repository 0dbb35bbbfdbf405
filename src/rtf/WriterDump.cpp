#include "rtf/WriterDump.h"
#include "rtf/FormatProperties.h"
#include "rtf/ListNumbering.h"
#include "rtf/Writer.h"

#include <QColor>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

namespace quillstow::rtf {

namespace {

QString alignmentName(Qt::Alignment alignment)
{
    alignment &= Qt::AlignHorizontal_Mask;
    if (alignment & Qt::AlignJustify)
        return QStringLiteral("justify");
    if (alignment & Qt::AlignHCenter)
        return QStringLiteral("center");
    if (alignment & (Qt::AlignRight | Qt::AlignTrailing))
        return QStringLiteral("right");
    return QStringLiteral("left");
}

QString listStyleName(QTextListFormat::Style style)
{
    switch (style) {
    case QTextListFormat::ListDisc: return QStringLiteral("disc");
    case QTextListFormat::ListCircle: return QStringLiteral("circle");
    case QTextListFormat::ListSquare: return QStringLiteral("square");
    case QTextListFormat::ListDecimal: return QStringLiteral("decimal");
    case QTextListFormat::ListLowerAlpha: return QStringLiteral("lower-alpha");
    case QTextListFormat::ListUpperAlpha: return QStringLiteral("upper-alpha");
    case QTextListFormat::ListLowerRoman: return QStringLiteral("lower-roman");
    case QTextListFormat::ListUpperRoman: return QStringLiteral("upper-roman");
    default: return QStringLiteral("none");
    }
}

QString underlineName(QTextCharFormat::UnderlineStyle style)
{
    switch (style) {
    case QTextCharFormat::SingleUnderline: return QStringLiteral("single");
    case QTextCharFormat::DashUnderline: return QStringLiteral("dash");
    case QTextCharFormat::DotLine: return QStringLiteral("dot");
    case QTextCharFormat::DashDotLine: return QStringLiteral("dash-dot");
    case QTextCharFormat::DashDotDotLine: return QStringLiteral("dash-dot-dot");
    case QTextCharFormat::WaveUnderline: return QStringLiteral("wave");
    default: return QStringLiteral("none");
    }
}

QString verticalName(QTextCharFormat::VerticalAlignment alignment)
{
    switch (alignment) {
    case QTextCharFormat::AlignSuperScript: return QStringLiteral("super");
    case QTextCharFormat::AlignSubScript: return QStringLiteral("sub");
    default: return QStringLiteral("baseline");
    }
}

QString capsName(QFont::Capitalization caps)
{
    switch (caps) {
    case QFont::AllUppercase: return QStringLiteral("all");
    case QFont::SmallCaps: return QStringLiteral("small");
    default: return QStringLiteral("none");
    }
}

QString colorName(const QBrush& brush)
{
    return brush.style() == Qt::NoBrush ? QString() : brush.color().name();
}

// What a cell shows besides its text: shading, alignment, padding and each side's border.
// A side without a border of its own shows the table's border, if it has one.
QJsonObject cellAttributes(const QTextTableCellFormat& format, const QTextTableFormat& table)
{
    QJsonObject cell;
    if (format.hasProperty(QTextFormat::BackgroundBrush))
        cell[u"background"] = colorName(format.background());
    if (format.verticalAlignment() == QTextCharFormat::AlignMiddle)
        cell[u"verticalAlignment"] = QStringLiteral("middle");
    else if (format.verticalAlignment() == QTextCharFormat::AlignBottom)
        cell[u"verticalAlignment"] = QStringLiteral("bottom");
    struct Side {
        const char16_t* name;
        QTextFormat::Property width, style, brush, padding;
    };
    static constexpr Side kSides[] = {
        {u"top", QTextFormat::TableCellTopBorder, QTextFormat::TableCellTopBorderStyle,
         QTextFormat::TableCellTopBorderBrush, QTextFormat::TableCellTopPadding},
        {u"left", QTextFormat::TableCellLeftBorder, QTextFormat::TableCellLeftBorderStyle,
         QTextFormat::TableCellLeftBorderBrush, QTextFormat::TableCellLeftPadding},
        {u"bottom", QTextFormat::TableCellBottomBorder, QTextFormat::TableCellBottomBorderStyle,
         QTextFormat::TableCellBottomBorderBrush, QTextFormat::TableCellBottomPadding},
        {u"right", QTextFormat::TableCellRightBorder, QTextFormat::TableCellRightBorderStyle,
         QTextFormat::TableCellRightBorderBrush, QTextFormat::TableCellRightPadding},
    };
    QJsonObject borders;
    QJsonObject padding;
    for (const Side& side : kSides) {
        const QString name = QString::fromUtf16(side.name);
        QJsonObject line;
        if (format.hasProperty(side.width)) {
            line[u"width"] = wholeTwips(format.doubleProperty(side.width));
            line[u"style"] = format.intProperty(side.style);
            line[u"color"] = colorName(format.brushProperty(side.brush));
        } else if (table.border() > 0) {
            line[u"width"] = wholeTwips(table.border());
            line[u"style"] = int(table.borderStyle());
            line[u"color"] = colorName(table.borderBrush());
        }
        if (line.value(u"width").toInt() > 0 && line.value(u"style").toInt() != QTextFrameFormat::BorderStyle_None)
            borders[name] = line;
        if (format.hasProperty(side.padding))
            padding[name] = wholeTwips(format.doubleProperty(side.padding));
    }
    if (!borders.isEmpty())
        cell[u"borders"] = borders;
    if (!padding.isEmpty())
        cell[u"padding"] = padding;
    return cell;
}

class Dumper final {
public:
    explicit Dumper(const QTextDocument& document) : m_document(document), m_numbering(document) {}

    QJsonObject run()
    {
        walk(m_document.rootFrame(), {});
        QJsonObject root;
        root[u"title"] = m_document.metaInformation(QTextDocument::DocumentTitle);
        root[u"blocks"] = m_blocks;
        root[u"tables"] = m_tables;
        return root;
    }

private:
    void walk(const QTextFrame* frame, const QJsonArray& cellPath);
    void walkTable(const QTextTable* table, const QJsonArray& cellPath);
    void addBlock(const QTextBlock& block, const QJsonArray& cellPath);
    QJsonObject runAttributes(const QTextCharFormat& format) const;

    const QTextDocument& m_document;
    QJsonArray m_blocks;
    QJsonArray m_tables;
    QHash<const QTextList*, int> m_lists;
    ListNumbering m_numbering;
};

void Dumper::walk(const QTextFrame* frame, const QJsonArray& cellPath)
{
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (const QTextFrame* child = it.currentFrame()) {
            if (const auto* table = qobject_cast<const QTextTable*>(child))
                walkTable(table, cellPath);
            else
                walk(child, cellPath);
        } else if (it.currentBlock().isValid()) {
            addBlock(it.currentBlock(), cellPath);
        }
    }
}

void Dumper::walkTable(const QTextTable* table, const QJsonArray& cellPath)
{
    const int index = int(m_tables.size());
    QJsonObject description;
    description[u"rows"] = table->rows();
    description[u"columns"] = table->columns();
    QJsonArray widths;
    for (const QTextLength& length : table->format().columnWidthConstraints()) {
        if (length.type() == QTextLength::FixedLength)
            widths.append(wholeTwips(length.rawValue()));
        else if (length.type() == QTextLength::PercentageLength)
            widths.append(QString(QString::number(length.rawValue()) + u'%'));
        else
            widths.append(QJsonValue());
    }
    description[u"columnWidths"] = widths;
    description[u"depth"] = int(cellPath.size()) + 1;
    const QTextTableFormat format = table->format();
    description[u"alignment"] = alignmentName(format.alignment());
    description[u"cellPadding"] = wholeTwips(format.cellPadding());
    description[u"leftMargin"] = wholeTwips(format.leftMargin());
    QJsonArray cells;
    for (int row = 0; row < table->rows(); ++row) {
        for (int column = 0; column < table->columns(); ++column) {
            const QTextTableCell cell = table->cellAt(row, column);
            if (cell.row() != row || cell.column() != column)
                continue;
            QJsonObject attributes = cellAttributes(cell.format().toTableCellFormat(), format);
            if (attributes.isEmpty())
                continue;
            attributes[u"row"] = row;
            attributes[u"column"] = column;
            cells.append(attributes);
        }
    }
    if (!cells.isEmpty())
        description[u"cells"] = cells;
    m_tables.append(description);

    for (int row = 0; row < table->rows(); ++row) {
        for (int column = 0; column < table->columns(); ++column) {
            const QTextTableCell cell = table->cellAt(row, column);
            if (cell.row() != row || cell.column() != column)
                continue;
            QJsonObject place;
            place[u"table"] = index;
            place[u"row"] = row;
            place[u"column"] = column;
            place[u"rowSpan"] = cell.rowSpan();
            place[u"columnSpan"] = cell.columnSpan();
            QJsonArray path = cellPath;
            path.append(place);
            for (auto it = cell.begin(); it != cell.end(); ++it) {
                if (const QTextFrame* child = it.currentFrame()) {
                    if (const auto* inner = qobject_cast<const QTextTable*>(child))
                        walkTable(inner, path);
                    else
                        walk(child, path);
                } else if (it.currentBlock().isValid()) {
                    addBlock(it.currentBlock(), path);
                }
            }
        }
    }
}

QJsonObject Dumper::runAttributes(const QTextCharFormat& format) const
{
    const QFont defaultFont = m_document.defaultFont();
    QJsonObject run;
    const QStringList families = format.fontFamilies().toStringList();
    run[u"font"] = families.isEmpty() || families.front().isEmpty() ? defaultFont.family() : families.front();
    const double size = format.fontPointSize() > 0 ? format.fontPointSize() : defaultFont.pointSizeF();
    run[u"size"] = qRound(size * 2) / 2.0;
    run[u"bold"] = format.fontWeight() >= QFont::DemiBold;
    run[u"italic"] = format.fontItalic();
    run[u"underline"] = underlineName(format.underlineStyle());
    run[u"strike"] = format.fontStrikeOut();
    run[u"vertical"] = verticalName(format.verticalAlignment());
    run[u"caps"] = capsName(format.fontCapitalization());
    run[u"color"] = format.hasProperty(QTextFormat::ForegroundBrush) ? colorName(format.foreground()) : QString();
    run[u"background"] = format.hasProperty(QTextFormat::BackgroundBrush) ? colorName(format.background()) : QString();
    run[u"link"] = format.isAnchor() ? format.anchorHref() : QString();
    if (format.isImageFormat()) {
        const QTextImageFormat image = format.toImageFormat();
        QJsonObject picture;
        picture[u"width"] = qRound(image.width());
        picture[u"height"] = qRound(image.height());
        run[u"image"] = picture;
    }
    return run;
}

void Dumper::addBlock(const QTextBlock& block, const QJsonArray& cellPath)
{
    const QTextBlockFormat format = block.blockFormat();
    QJsonObject description;
    description[u"alignment"] = alignmentName(format.alignment());
    const double indentWidth = m_document.indentWidth();
    double left = format.leftMargin() + format.indent() * indentWidth;
    const QTextList* list = block.textList();
    if (list)
        left += list->format().indent() * indentWidth;
    description[u"leftIndent"] = wholeTwips(left);
    description[u"rightIndent"] = wholeTwips(format.rightMargin());
    description[u"firstLineIndent"] = wholeTwips(firstLineIndent(format, list != nullptr));
    description[u"spaceBefore"] = wholeTwips(format.topMargin());
    description[u"spaceAfter"] = wholeTwips(format.bottomMargin());
    if (format.lineHeightType() != QTextBlockFormat::SingleHeight) {
        QJsonObject height;
        height[u"type"] = format.lineHeightType();
        height[u"value"] = qRound(format.lineHeight());
        description[u"lineHeight"] = height;
    }
    QJsonArray tabs;
    for (const QTextOption::Tab& tab : format.tabPositions()) {
        QJsonObject stop;
        stop[u"position"] = wholeTwips(tab.position);
        stop[u"type"] = int(tab.type);
        tabs.append(stop);
    }
    if (!tabs.isEmpty())
        description[u"tabs"] = tabs;
    description[u"pageBreakBefore"] = bool(format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
    if (list) {
        auto known = m_lists.constFind(list);
        if (known == m_lists.cend())
            known = m_lists.insert(list, int(m_lists.size()));
        QJsonObject membership;
        membership[u"list"] = *known;
        membership[u"style"] = listStyleName(listNumberStyle(list->format()));
        membership[u"level"] = list->format().indent();
        membership[u"item"] = list->itemNumber(block);
        const QChar bullet = bulletCharacter(listNumberStyle(list->format()));
        membership[u"marker"] = !bullet.isNull()                  ? QString(bullet)
                                : isNumberedByUs(list->format()) ? m_numbering.markerText(block)
                                                                 : list->itemText(block);
        description[u"list"] = membership;
    }
    if (!cellPath.isEmpty())
        description[u"cell"] = cellPath;

    QJsonArray runs;
    QJsonObject current;
    QString text;
    auto flush = [&] {
        if (!text.isEmpty()) {
            QJsonObject run = current;
            run[u"text"] = text;
            runs.append(run);
        }
        text.clear();
    };
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid())
            continue;
        const QJsonObject attributes = runAttributes(fragment.charFormat());
        if (attributes != current || attributes.contains(u"image")) {
            flush();
            current = attributes;
        }
        text += fragment.text();
    }
    flush();
    description[u"runs"] = runs;
    m_blocks.append(description);
}

} // namespace

QByteArray dump(const QTextDocument& document)
{
    return QJsonDocument(Dumper(document).run()).toJson(QJsonDocument::Indented);
}

} // namespace quillstow::rtf
