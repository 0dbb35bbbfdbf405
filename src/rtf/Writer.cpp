#include "rtf/Codec.h"
#include "rtf/Writer.h"
#include "rtf/WriterStream.h"

#include <QBuffer>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <vector>

namespace quillstow::rtf {

namespace {

constexpr int kDefaultFontHalfPoints = 24; // what \plain resets to
constexpr int kListLevels = 9;
constexpr int kListIndentTwips = 360;      // per list level, and the marker's hanging indent

int halfPoints(double points)
{
    return int(points * 2 + 0.5);
}

QString familyOf(const QTextCharFormat& format, const QString& fallback)
{
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.front().isEmpty())
        return families.front();
    return fallback;
}

// Collects what the header tables must list, in order of first use, so output depends
// only on the document.
class Tables final {
public:
    explicit Tables(const QString& defaultFamily) { fontIndex(defaultFamily); }

    int fontIndex(const QString& family)
    {
        auto it = fonts_.constFind(family);
        if (it != fonts_.cend())
            return *it;
        const int index = int(fontNames_.size());
        fonts_.insert(family, index);
        fontNames_.push_back(family);
        return index;
    }
    // Index into the colour table; entry 0 is the reader's automatic colour.
    int colorIndex(const QColor& color)
    {
        const QRgb rgb = color.rgb() & 0xffffff;
        auto it = colors_.constFind(rgb);
        if (it != colors_.cend())
            return *it;
        const int index = int(colorValues_.size()) + 1;
        colors_.insert(rgb, index);
        colorValues_.push_back(rgb);
        return index;
    }
    int listIndex(const QTextList* list)
    {
        auto it = lists_.constFind(list);
        if (it != lists_.cend())
            return *it;
        const int index = int(listOrder_.size()) + 1;
        lists_.insert(list, index);
        listOrder_.push_back(list);
        return index;
    }

    const std::vector<QString>& fontNames() const { return fontNames_; }
    const std::vector<QRgb>& colors() const { return colorValues_; }
    const std::vector<const QTextList*>& lists() const { return listOrder_; }

private:
    QHash<QString, int> fonts_;
    std::vector<QString> fontNames_;
    QHash<QRgb, int> colors_;
    std::vector<QRgb> colorValues_;
    QHash<const QTextList*, int> lists_;
    std::vector<const QTextList*> listOrder_;
};

class DocumentWriter final {
public:
    DocumentWriter(const QTextDocument& document, const QTextDocument& resources)
        : document_(document)
        , resources_(resources)
        , tables_(document.defaultFont().family())
        , defaultFamily_(document.defaultFont().family())
    {
        const QFont font = document.defaultFont();
        defaultHalfPoints_ = font.pointSizeF() > 0 ? halfPoints(font.pointSizeF()) : kDefaultFontHalfPoints;
    }

    QByteArray run()
    {
        // The body first: it fills the font, colour and list tables the header lists.
        QByteArray body;
        body.reserve(document_.characterCount() * 2 + 1024);
        {
            WriterStream stream(body);
            out_ = &stream;
            writeFrame(document_.rootFrame(), 0, nullptr, kDefaultTextWidthTwips);
            out_ = nullptr;
        }
        QByteArray result;
        result.reserve(body.size() + 4096);
        WriterStream header(result);
        out_ = &header;
        writeHeader();
        header.newline();
        result.append(body);
        result.append("}\n");
        out_ = nullptr;
        return result;
    }

private:
    void writeHeader();
    void writeListTable();
    void writeFrame(const QTextFrame* frame, int depth, const char* lastEnd, int widthTwips);
    void writeTable(const QTextTable* table, int depth, int widthTwips);
    void writeRowDefinition(const QTextTable* table, int row, const std::vector<int>& edges);
    void writeBlock(const QTextBlock& block, int depth, const char* end);
    void writeParagraphFormat(const QTextBlock& block, int depth);
    void writeListText(const QTextBlock& block, const QTextList* list);
    void writeRuns(const QTextBlock& block);
    void writeImage(const QTextImageFormat& format);
    const QByteArray& characterProperties(const QTextFormat& format, int formatIndex);

    const QTextDocument& document_;
    const QTextDocument& resources_;
    Tables tables_;
    QString defaultFamily_;
    int defaultHalfPoints_ = kDefaultFontHalfPoints;
    WriterStream* out_ = nullptr;
    // Control words of each character format the document uses, by format index.
    QHash<int, QByteArray> characterCache_;
};

void DocumentWriter::writeHeader()
{
    out_->open();
    out_->word("rtf", 1);
    out_->word("ansi");
    out_->word("ansicpg", 1252);
    out_->word("deff", 0);
    out_->word("uc", 1);
    out_->word("deftab", pixelsToTwips(document_.defaultTextOption().tabStopDistance()));
    out_->newline();

    out_->open();
    out_->word("fonttbl");
    const auto& fonts = tables_.fontNames();
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        out_->open();
        out_->word("f", int(i));
        out_->word("fnil");
        out_->word("fcharset", fonts[i] == u"Symbol" ? 2 : 0);
        out_->text(fonts[i]);
        out_->text(u";");
        out_->close();
    }
    out_->close();
    out_->newline();

    out_->open();
    out_->word("colortbl");
    out_->text(u";");
    for (const QRgb rgb : tables_.colors()) {
        out_->word("red", qRed(rgb));
        out_->word("green", qGreen(rgb));
        out_->word("blue", qBlue(rgb));
        out_->text(u";");
    }
    out_->close();
    out_->newline();

    if (!tables_.lists().empty())
        writeListTable();

    const QString title = document_.metaInformation(QTextDocument::DocumentTitle);
    if (!title.isEmpty()) {
        out_->open();
        out_->word("info");
        out_->open();
        out_->word("title");
        out_->text(title);
        out_->close();
        out_->close();
        out_->newline();
    }
}

bool isBullet(QTextListFormat::Style style)
{
    return style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle
        || style == QTextListFormat::ListSquare;
}

char16_t bulletFor(QTextListFormat::Style style)
{
    switch (style) {
    case QTextListFormat::ListCircle: return 0x25e6;
    case QTextListFormat::ListSquare: return 0x25aa;
    default: return 0x2022;
    }
}

int numberFormatCode(QTextListFormat::Style style)
{
    switch (style) {
    case QTextListFormat::ListUpperRoman: return 1;
    case QTextListFormat::ListLowerRoman: return 2;
    case QTextListFormat::ListUpperAlpha: return 3;
    case QTextListFormat::ListLowerAlpha: return 4;
    case QTextListFormat::ListDecimal: return 0;
    default: return 23; // bullet
    }
}

int listLevel(const QTextListFormat& format)
{
    return qBound(0, format.indent() - 1, kListLevels - 1);
}

// The level's text: a length, then the characters, with a placeholder byte standing for
// the number of the level.
void writeLevelText(WriterStream& out, const QTextListFormat& format, int level)
{
    out.open();
    out.word("leveltext");
    if (isBullet(format.style())) {
        out.byte(1);
        const char16_t bullet = bulletFor(format.style());
        out.text(QStringView(&bullet, 1));
        out.text(u";");
        out.close();
        out.open();
        out.word("levelnumbers");
        out.text(u";");
        out.close();
        return;
    }
    const QString prefix = format.numberPrefix();
    const QString suffix = format.hasProperty(QTextFormat::ListNumberSuffix) ? format.numberSuffix()
                                                                              : QStringLiteral(".");
    const int length = int(qMin<qsizetype>(prefix.size() + 1 + suffix.size(), 255));
    out.byte(length);
    out.text(prefix);
    out.byte(level);
    out.text(suffix);
    out.text(u";");
    out.close();
    out.open();
    out.word("levelnumbers");
    out.byte(int(prefix.size() + 1));
    out.text(u";");
    out.close();
}

void DocumentWriter::writeListTable()
{
    // One list definition per list of the document. Every level takes the list's style,
    // so a reader finds it at the level the paragraphs name, whichever their indent.
    out_->destination("listtable");
    const auto& lists = tables_.lists();
    for (std::size_t n = 0; n < lists.size(); ++n) {
        const QTextListFormat format = lists[n]->format();
        out_->newline();
        out_->open();
        out_->word("list");
        out_->word("listtemplateid", int(n + 1));
        out_->word("listsimple", 0);
        for (int level = 0; level < kListLevels; ++level) {
            out_->newline();
            out_->open();
            out_->word("listlevel");
            out_->word("levelnfc", numberFormatCode(format.style()));
            out_->word("levelnfcn", numberFormatCode(format.style()));
            out_->word("leveljc", 0);
            out_->word("levelfollow", 0);
            out_->word("levelstartat", 1);
            writeLevelText(*out_, format, level);
            out_->word("fi", -kListIndentTwips);
            out_->word("li", kListIndentTwips * (level + 2));
            out_->close();
        }
        out_->word("listid", int(n + 1));
        out_->close();
    }
    out_->close();
    out_->newline();
    out_->destination("listoverridetable");
    for (std::size_t n = 0; n < lists.size(); ++n) {
        out_->open();
        out_->word("listoverride");
        out_->word("listid", int(n + 1));
        out_->word("listoverridecount", 0);
        out_->word("ls", int(n + 1));
        out_->close();
    }
    out_->close();
    out_->newline();
}

void DocumentWriter::writeFrame(const QTextFrame* frame, int depth, const char* lastEnd, int widthTwips)
{
    // Blocks end with \par except the container's last, which ends as the caller says
    // (\cell in a table, nothing at the end of the document).
    for (auto it = frame->begin(); !it.atEnd();) {
        const QTextFrame* child = it.currentFrame();
        const QTextBlock block = it.currentBlock();
        ++it;
        const bool last = it.atEnd();
        if (child) {
            if (const auto* table = qobject_cast<const QTextTable*>(child))
                writeTable(table, depth + 1, widthTwips);
            else
                writeFrame(child, depth, last ? lastEnd : "par", widthTwips);
        } else if (block.isValid()) {
            writeBlock(block, depth, last ? lastEnd : "par");
        }
    }
}

std::vector<int> columnEdges(const QTextTable* table, int widthTwips)
{
    const int columns = table->columns();
    const QTextTableFormat format = table->format();
    const QTextLength tableWidth = format.width();
    int total = widthTwips;
    if (tableWidth.type() == QTextLength::FixedLength)
        total = pixelsToTwips(tableWidth.rawValue());
    else if (tableWidth.type() == QTextLength::PercentageLength)
        total = int(widthTwips * tableWidth.rawValue() / 100.0 + 0.5);

    const QList<QTextLength> constraints = format.columnWidthConstraints();
    std::vector<int> widths(std::size_t(columns), -1);
    int fixed = 0;
    int variable = 0;
    for (int c = 0; c < columns; ++c) {
        const QTextLength length = c < constraints.size() ? constraints[c] : QTextLength();
        if (length.type() == QTextLength::FixedLength)
            widths[std::size_t(c)] = pixelsToTwips(length.rawValue());
        else if (length.type() == QTextLength::PercentageLength)
            widths[std::size_t(c)] = int(total * length.rawValue() / 100.0 + 0.5);
        if (widths[std::size_t(c)] >= 0)
            fixed += widths[std::size_t(c)];
        else
            ++variable;
    }
    const int share = variable > 0 ? qMax(1, (total - fixed) / variable) : 0;
    std::vector<int> edges;
    int x = 0;
    for (int c = 0; c < columns; ++c) {
        x += qMax(1, widths[std::size_t(c)] >= 0 ? widths[std::size_t(c)] : share);
        edges.push_back(x);
    }
    return edges;
}

void DocumentWriter::writeRowDefinition(const QTextTable* table, int row, const std::vector<int>& edges)
{
    const QTextTableFormat format = table->format();
    out_->word("trowd");
    out_->word("trgaph", pixelsToTwips(format.cellPadding()));
    out_->word("trleft", 0);
    const Qt::Alignment alignment = format.alignment() & Qt::AlignHorizontal_Mask;
    if (alignment & Qt::AlignHCenter)
        out_->word("trqc");
    else if (alignment & (Qt::AlignRight | Qt::AlignTrailing))
        out_->word("trqr");
    if (row < format.headerRowCount())
        out_->word("trhdr");
    const int border = format.border() > 0 ? qMax(1, pixelsToTwips(format.border())) : 0;
    for (int c = 0; c < table->columns(); ++c) {
        const QTextTableCell cell = table->cellAt(row, c);
        if (cell.rowSpan() > 1 || cell.row() != row)
            out_->word(cell.row() == row ? "clvmgf" : "clvmrg");
        if (cell.columnSpan() > 1 || cell.column() != c)
            out_->word(cell.column() == c ? "clmgf" : "clmrg");
        const QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
        switch (cellFormat.verticalAlignment()) {
        case QTextCharFormat::AlignMiddle: out_->word("clvertalc"); break;
        case QTextCharFormat::AlignBottom: out_->word("clvertalb"); break;
        default: break;
        }
        if (border > 0) {
            for (const char* side : {"clbrdrt", "clbrdrl", "clbrdrb", "clbrdrr"}) {
                out_->word(side);
                out_->word("brdrs");
                out_->word("brdrw", border);
            }
        }
        if (cellFormat.background().style() != Qt::NoBrush)
            out_->word("clcbpat", tables_.colorIndex(cellFormat.background().color()));
        out_->word("cellx", edges[std::size_t(c)]);
    }
}

void DocumentWriter::writeTable(const QTextTable* table, int depth, int widthTwips)
{
    const std::vector<int> edges = columnEdges(table, widthTwips);
    const bool nested = depth > 1;
    for (int row = 0; row < table->rows(); ++row) {
        out_->newline();
        if (!nested)
            writeRowDefinition(table, row, edges);
        int left = 0;
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(row, c);
            const char* end = nested ? "nestcell" : "cell";
            if (cell.row() != row || cell.column() != c) {
                // A cell merged into its neighbour: empty, as readers expect.
                out_->word("pard");
                out_->word("intbl");
                if (nested)
                    out_->word("itap", depth);
                out_->word(end);
            } else {
                const QTextFrame::iterator begin = cell.begin();
                const int width = edges[std::size_t(c)] - left;
                // A cell's content is a run of blocks and nested tables.
                for (auto it = begin; it != cell.end();) {
                    const QTextFrame* child = it.currentFrame();
                    const QTextBlock block = it.currentBlock();
                    ++it;
                    const bool last = it == cell.end();
                    if (const auto* inner = qobject_cast<const QTextTable*>(child))
                        writeTable(inner, depth + 1, width);
                    else if (child)
                        writeFrame(child, depth, last ? end : "par", width);
                    else if (block.isValid())
                        writeBlock(block, depth, last ? end : "par");
                }
            }
            left = edges[std::size_t(c)];
        }
        if (nested) {
            out_->destination("nesttableprops");
            writeRowDefinition(table, row, edges);
            out_->word("nestrow");
            out_->close();
            out_->open();
            out_->word("nonesttables");
            out_->word("par");
            out_->close();
        } else {
            out_->word("row");
        }
    }
    out_->newline();
}

void DocumentWriter::writeParagraphFormat(const QTextBlock& block, int depth)
{
    const QTextBlockFormat format = block.blockFormat();
    // \plain first: some readers take a \plain after \intbl or \ls as the end of the
    // table or list.
    out_->word("plain");
    if (defaultHalfPoints_ != kDefaultFontHalfPoints)
        out_->word("fs", defaultHalfPoints_);
    out_->word("pard");
    if (depth > 0) {
        out_->word("intbl");
        if (depth > 1)
            out_->word("itap", depth);
    }
    const Qt::Alignment alignment = format.alignment() & Qt::AlignHorizontal_Mask;
    if (alignment & Qt::AlignJustify)
        out_->word("qj");
    else if (alignment & Qt::AlignHCenter)
        out_->word("qc");
    else if (alignment & (Qt::AlignRight | Qt::AlignTrailing))
        out_->word("qr");
    if (format.layoutDirection() == Qt::RightToLeft)
        out_->word("rtlpar");

    const QTextList* list = block.textList();
    const double indentWidth = document_.indentWidth();
    double left = format.leftMargin() + format.indent() * indentWidth;
    if (list)
        left += list->format().indent() * indentWidth;
    if (left != 0)
        out_->word("li", pixelsToTwips(left));
    if (format.rightMargin() != 0)
        out_->word("ri", pixelsToTwips(format.rightMargin()));
    if (format.textIndent() != 0)
        out_->word("fi", pixelsToTwips(format.textIndent()));
    if (format.topMargin() != 0)
        out_->word("sb", pixelsToTwips(format.topMargin()));
    if (format.bottomMargin() != 0)
        out_->word("sa", pixelsToTwips(format.bottomMargin()));
    switch (format.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
        out_->word("sl", int(240 * format.lineHeight() / 100 + 0.5));
        out_->word("slmult", 1);
        break;
    case QTextBlockFormat::FixedHeight:
        out_->word("sl", -pixelsToTwips(format.lineHeight()));
        out_->word("slmult", 0);
        break;
    case QTextBlockFormat::MinimumHeight:
        out_->word("sl", pixelsToTwips(format.lineHeight()));
        out_->word("slmult", 0);
        break;
    default:
        break;
    }
    for (const QTextOption::Tab& tab : format.tabPositions()) {
        switch (tab.type) {
        case QTextOption::RightTab: out_->word("tqr"); break;
        case QTextOption::CenterTab: out_->word("tqc"); break;
        case QTextOption::DelimiterTab: out_->word("tqdec"); break;
        default: break;
        }
        out_->word("tx", pixelsToTwips(tab.position));
    }
    if (format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
        out_->word("pagebb");
    if (list) {
        out_->word("ls", tables_.listIndex(list));
        out_->word("ilvl", listLevel(list->format()));
    }
}

void DocumentWriter::writeListText(const QTextBlock& block, const QTextList* list)
{
    // The marker as plain text, for readers that know no lists; list-aware readers
    // skip this group. It is \listtext, the fallback that belongs to \ls lists: some
    // list-aware readers show a \pntext group as text beside their own marker.
    out_->open();
    out_->word("listtext");
    out_->word("pard");
    out_->word("plain");
    const QTextListFormat::Style style = list->format().style();
    if (isBullet(style)) {
        const char16_t bullet = bulletFor(style);
        out_->text(QStringView(&bullet, 1));
    } else {
        out_->text(list->itemText(block));
    }
    out_->word("tab");
    out_->close();
}

void DocumentWriter::writeBlock(const QTextBlock& block, int depth, const char* end)
{
    writeParagraphFormat(block, depth);
    if (const QTextList* list = block.textList())
        writeListText(block, list);
    writeRuns(block);
    if (end) {
        // The paragraph mark carries the block's own character format (what an empty
        // paragraph shows and what typing at its end uses).
        out_->words(characterProperties(block.charFormat(), block.charFormatIndex()));
        out_->word(end);
    }
}

void DocumentWriter::writeRuns(const QTextBlock& block)
{
    QString openLink;
    bool linkOpen = false;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid())
            continue;
        const QTextCharFormat format = fragment.charFormat();
        const QString href = format.isAnchor() ? format.anchorHref() : QString();
        if (linkOpen && href != openLink) {
            out_->close();
            out_->close();
            out_->close();
            linkOpen = false;
        }
        if (!href.isEmpty() && !linkOpen) {
            out_->open();
            out_->word("field");
            out_->destination("fldinst");
            out_->open();
            QString target = href;
            target.replace(u'"', QStringLiteral("%22"));
            out_->text(QString(QStringLiteral("HYPERLINK \"") + target + u'"'));
            out_->close();
            out_->close();
            out_->open();
            out_->word("fldrslt");
            out_->open();
            openLink = href;
            linkOpen = true;
        }
        for (const QString& name : format.anchorNames()) {
            out_->destination("bkmkstart");
            out_->text(name);
            out_->close();
            out_->destination("bkmkend");
            out_->text(name);
            out_->close();
        }
        if (format.isImageFormat()) {
            const QString text = fragment.text();
            for (qsizetype i = 0; i < text.size(); ++i)
                writeImage(format.toImageFormat());
            continue;
        }
        const QByteArray& properties = characterProperties(format, fragment.charFormatIndex());
        if (properties.isEmpty()) {
            out_->text(fragment.text());
            continue;
        }
        out_->open();
        out_->words(properties);
        out_->text(fragment.text());
        out_->close();
    }
    if (linkOpen) {
        out_->close();
        out_->close();
        out_->close();
    }
}

// The control words of a character format, relative to \plain with the document's
// default font and size.
const QByteArray& DocumentWriter::characterProperties(const QTextFormat& anyFormat, int formatIndex)
{
    auto it = characterCache_.constFind(formatIndex);
    if (it != characterCache_.cend())
        return *it;
    const QTextCharFormat format = anyFormat.toCharFormat();
    QByteArray words;
    auto add = [&words](const char* word, int value = INT_MIN) {
        words.append('\\');
        words.append(word);
        if (value != INT_MIN)
            words.append(QByteArray::number(value));
    };
    const int font = tables_.fontIndex(familyOf(format, defaultFamily_));
    if (font != 0)
        add("f", font);
    const double size = format.fontPointSize();
    if (size > 0 && halfPoints(size) != defaultHalfPoints_)
        add("fs", halfPoints(size));
    if (format.fontWeight() >= QFont::DemiBold)
        add("b");
    if (format.fontItalic())
        add("i");
    switch (format.underlineStyle()) {
    case QTextCharFormat::SingleUnderline: add("ul"); break;
    case QTextCharFormat::DashUnderline: add("uldash"); break;
    case QTextCharFormat::DotLine: add("uld"); break;
    case QTextCharFormat::DashDotLine: add("uldashd"); break;
    case QTextCharFormat::DashDotDotLine: add("uldashdd"); break;
    case QTextCharFormat::WaveUnderline: add("ulwave"); break;
    default: break;
    }
    if (format.fontStrikeOut())
        add("strike");
    switch (format.verticalAlignment()) {
    case QTextCharFormat::AlignSuperScript: add("super"); break;
    case QTextCharFormat::AlignSubScript: add("sub"); break;
    default: break;
    }
    switch (format.fontCapitalization()) {
    case QFont::AllUppercase: add("caps"); break;
    case QFont::SmallCaps: add("scaps"); break;
    default: break;
    }
    if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush)
        add("cf", tables_.colorIndex(format.foreground().color()));
    if (format.hasProperty(QTextFormat::BackgroundBrush) && format.background().style() != Qt::NoBrush)
        add("highlight", tables_.colorIndex(format.background().color()));
    return *characterCache_.insert(formatIndex, words);
}

QByteArray imageBytes(const QVariant& resource, const char*& kind, QSize& pixels)
{
    QByteArray data;
    QImage image;
    if (resource.typeId() == QMetaType::QByteArray) {
        data = resource.toByteArray();
        image = QImage::fromData(data);
    } else if (resource.typeId() == QMetaType::QImage) {
        image = resource.value<QImage>();
    } else if (resource.typeId() == QMetaType::QPixmap) {
        image = resource.value<QPixmap>().toImage();
    }
    if (image.isNull())
        return {};
    pixels = image.size();
    if (data.startsWith("\x89PNG")) {
        kind = "pngblip";
        return data;
    }
    if (data.startsWith("\xff\xd8\xff")) {
        kind = "jpegblip";
        return data;
    }
    // Other kinds are stored as PNG, which every reader of pictures knows.
    QBuffer buffer(&data);
    data.clear();
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    kind = "pngblip";
    return data;
}

void DocumentWriter::writeImage(const QTextImageFormat& format)
{
    const char* kind = nullptr;
    QSize pixels;
    const QByteArray data = imageBytes(resources_.resource(QTextDocument::ImageResource, QUrl(format.name())),
                                       kind, pixels);
    if (data.isEmpty() || pixels.isEmpty())
        return; // nothing to show; a picture without data would only be garbage for readers
    double width = format.width();
    double height = format.height();
    if (width <= 0 && height <= 0) {
        width = pixels.width();
        height = pixels.height();
    } else if (width <= 0) {
        width = height * pixels.width() / pixels.height();
    } else if (height <= 0) {
        height = width * pixels.height() / pixels.width();
    }
    out_->open();
    out_->word("pict");
    out_->word(kind);
    out_->word("picw", pixels.width());
    out_->word("pich", pixels.height());
    out_->word("picwgoal", pixelsToTwips(width));
    out_->word("pichgoal", pixelsToTwips(height));
    out_->hex(data);
    out_->close();
}

} // namespace

QByteArray write(const QTextDocument& document)
{
    return DocumentWriter(document, document).run();
}

QByteArray writeSelection(const QTextCursor& cursor)
{
    const QTextDocument* source = cursor.document();
    QTextDocument selection;
    if (source) {
        selection.setDefaultFont(source->defaultFont());
        selection.setIndentWidth(source->indentWidth());
        selection.setDefaultTextOption(source->defaultTextOption());
    }
    if (cursor.hasSelection()) {
        QTextCursor target(&selection);
        target.insertFragment(cursor.selection());
    }
    return DocumentWriter(selection, source ? *source : selection).run();
}

} // namespace quillstow::rtf
