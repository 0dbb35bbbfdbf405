#include "platform/PrintLayout.h"

#include "platform/FontLineGaps.h"
#include "platform/ParagraphDecorations.h"
#include "platform/ParagraphSpacing.h"
#include "platform/TurnedCells.h"

#include "rtf/ListNumbering.h"
#include "rtf/Notes.h"
#include "rtf/ParagraphBorders.h"
#include "units/Twips.h"

#include <QAbstractTextDocumentLayout>
#include <QFontInfo>
#include <QHash>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextLayout>

#include <algorithm>
#include <tuple>
#include <utility>

namespace quillstow::platform {
namespace {

constexpr qreal kLayoutScale = units::twipsPerPixel(units::kDocumentDotsPerInch);
// The footnotes' separator as word processors draw it by default: a half-point line over
// a quarter of the text's width, a millimetre clear of the text above and the notes below.
constexpr qreal kSeparatorGap = 57;
constexpr qreal kSeparatorLine = 10;
constexpr qreal kSeparatorLength = 0.25;
// A page's text is drawn from a twip below where the page before ends to a twip short of
// where the next page starts: the lines that touch those edges would otherwise go into
// this page's output too, hidden by the clip but still found by anything that reads it.
constexpr qreal kClipEnd = 1;

// Qt's layout reads most lengths as pixels of 96 to the inch and scales them to its device
// itself (spacing, line heights, tab stops, list indents, tables, pictures), but takes a
// paragraph's left and right indents and its first-line indent as the device's own
// pixels: on a finer device those shrink to nothing. They are scaled here, the rest left.
QTextBlockFormat scaledIndents(QTextBlockFormat format)
{
    format.setLeftMargin(format.leftMargin() * kLayoutScale);
    format.setRightMargin(format.rightMargin() * kLayoutScale);
    format.setTextIndent(format.textIndent() * kLayoutScale);
    return format;
}

void scaleIndentsToLayout(QTextDocument& document)
{
    // Paragraphs share a handful of formats: each is scaled once.
    QHash<int, QTextBlockFormat> scaled;
    QTextCursor cursor(&document);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat format = block.blockFormat();
        if (format.leftMargin() == 0 && format.rightMargin() == 0 && format.textIndent() == 0)
            continue;
        auto known = scaled.find(block.blockFormatIndex());
        if (known == scaled.end())
            known = scaled.insert(block.blockFormatIndex(), scaledIndents(format));
        cursor.setPosition(block.position());
        cursor.setBlockFormat(*known);
    }
}

bool isFixedPitchText(const QTextCharFormat& format, const QFont& defaultFont)
{
    return !format.isImageFormat() && QFontInfo(format.font().resolve(defaultFont)).fixedPitch();
}

// Other word processors set a fixed-pitch font's characters a whole twip apart: Courier
// New at 10 points comes 6 points to the character, where its design gives 6.001, and a
// line of exactly 72 of them fills six inches. Kept at the design's fraction, that line
// would break a word early. Fully hinted, the font's advances come to whole pixels of the
// layout, which are twips; its line height stays as it was.
void wholeTwipFixedPitch(QTextDocument& document)
{
    // The runs are gathered first: a format set on one can join it to its neighbour.
    std::vector<std::pair<int, int>> runs;
    QHash<int, bool> fixedPitch; // by the document's format index
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            auto known = fixedPitch.find(fragment.charFormatIndex());
            if (known == fixedPitch.end())
                known = fixedPitch.insert(fragment.charFormatIndex(),
                                          isFixedPitchText(fragment.charFormat(), document.defaultFont()));
            if (*known)
                runs.emplace_back(fragment.position(), fragment.position() + fragment.length());
        }
    }
    QTextCharFormat hinted;
    hinted.setFontHintingPreference(QFont::PreferFullHinting);
    QTextCursor cursor(&document);
    for (const auto& [start, end] : runs) {
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(hinted);
    }
}

// The stand-in named for a format's font, when it has one (FontLineGaps.h).
QString standInFor(const QTextCharFormat& format)
{
    const QStringList families = format.fontFamilies().toStringList();
    return families.isEmpty() ? QString() : lineHeightStandIn(families.front());
}

// Text in a PostScript core font is set in the copy of its stand-in whose lines stand as far
// apart as in other word processors, the paragraph marks of empty lines too.
void useLineHeightStandIns(QTextDocument& document)
{
    std::vector<std::tuple<int, int, QString>> runs;
    std::vector<std::pair<int, QString>> marks;
    QHash<int, QString> standIns; // by the document's format index
    const auto standInOf = [&](int index, const QTextCharFormat& format) {
        auto known = standIns.find(index);
        if (known == standIns.end())
            known = standIns.insert(index, standInFor(format));
        return *known;
    };
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (const QString family = standInOf(block.charFormatIndex(), block.charFormat()); !family.isEmpty())
            marks.emplace_back(block.position(), family);
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (const QString family = standInOf(fragment.charFormatIndex(), fragment.charFormat()); !family.isEmpty())
                runs.emplace_back(fragment.position(), fragment.position() + fragment.length(), family);
        }
    }
    QTextCursor cursor(&document);
    for (const auto& [start, end, family] : runs) {
        QTextCharFormat format;
        format.setFontFamilies({family});
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(format);
    }
    for (const auto& [position, family] : marks) {
        QTextCharFormat format;
        format.setFontFamilies({family});
        cursor.setPosition(position);
        cursor.mergeBlockCharFormat(format);
    }
}

// A copy is laid out as its original was until told otherwise: every edit made to it before
// it is prepared for printing would lay it out again.
QTextDocument* withoutLayout(QTextDocument* document)
{
    document->setPageSize(QSizeF(0, 0));
    return document;
}

// Where a document's lines end, top to bottom.
std::vector<qreal> lineEndsOf(const QTextDocument& document)
{
    std::vector<qreal> ends;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QRectF rect = document.documentLayout()->blockBoundingRect(block);
        for (int i = 0; block.layout() && i < block.layout()->lineCount(); ++i) {
            const QTextLine line = block.layout()->lineAt(i);
            ends.push_back(rect.top() + line.y() + line.height());
        }
    }
    std::sort(ends.begin(), ends.end());
    return ends;
}

// Draws the lines of `document` that stand between `from` and `to`, line by line: Qt would
// draw the line before the first too, hidden by the clip but still in the page's text.
void drawLinesBetween(QPainter& painter, const QTextDocument& document, qreal from, qreal to)
{
    painter.setPen(Qt::black);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QRectF rect = document.documentLayout()->blockBoundingRect(block);
        for (int i = 0; block.layout() && i < block.layout()->lineCount(); ++i) {
            const QTextLine line = block.layout()->lineAt(i);
            const qreal top = rect.top() + line.y();
            if (top >= from - kClipEnd && top + line.height() <= to + kClipEnd)
                line.draw(&painter, rect.topLeft());
        }
    }
}

qreal heightOf(const QTextDocument& document)
{
    return document.documentLayout()->documentSize().height();
}

void drawText(QPainter& painter, const QTextDocument& document, const QRectF& clip)
{
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = clip;
    context.palette.setColor(QPalette::Text, Qt::black);
    document.documentLayout()->draw(&painter, context);
}

} // namespace

QImage twipsDevice()
{
    QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
    device.setDotsPerMeterX(qRound(units::kTwipsPerInch / 0.0254));
    device.setDotsPerMeterY(qRound(units::kTwipsPerInch / 0.0254));
    return device;
}

void prepareForPrinting(QTextDocument& document, QPaintDevice& device, qreal width)
{
    // No layout until the document is ready: one laid out already would be laid out again
    // at each of the changes below, a long one taking minutes.
    document.setPageSize(QSizeF(0, 0));
    document.setUndoRedoEnabled(false);
    // Design metrics: the font's own advance widths, not hinted ones, so lines break
    // where other word processors break them.
    document.documentLayout()->setPaintDevice(&device);
    document.setUseDesignMetrics(true);
    scaleIndentsToLayout(document);
    useLineHeightStandIns(document);
    wholeTwipFixedPitch(document);
    QTextFrameFormat frame = document.rootFrame()->frameFormat();
    frame.setMargin(0); // the page's margins are the paper's, not the document's
    frame.setPadding(0);
    document.rootFrame()->setFrameFormat(frame);
    spaceAsWordProcessors(document);
    document.setPageSize(QSizeF(width, -1)); // one long page: the page breaker cuts it
}

struct PrintLayout::Furniture {
    std::unique_ptr<QTextDocument> text; // as read, its page fields not filled in yet
    qreal height = 0;
};

struct PrintLayout::Section {
    int start = 0; // the first position of the printed text it holds
    PageFurniture furniture;
    std::vector<std::unique_ptr<Furniture>> texts; // by PageFurniture::Slot, null when empty
};

struct PrintLayout::Note {
    std::unique_ptr<QTextDocument> text;
    qreal height = 0;
};

PrintLayout::PrintLayout(const QTextDocument& text, const QTextDocument& owner, const QRectF& paper,
                         const QRectF& body)
    : m_device(twipsDevice())
    , m_paper(paper)
    , m_body(body)
    , m_document(withoutLayout(text.clone()))
    , m_turned(std::make_unique<TurnedCellTexts>(*m_document)) // before the notes are found: it takes text out
{
    const qreal width = m_body.width();
    for (SectionFurniture& section : sectionFurnitureOf(*m_document, pageFurnitureOf(owner))) {
        Section& laid = m_sections.emplace_back();
        laid.start = section.start;
        laid.furniture = std::move(section.furniture);
        for (const QByteArray& group : laid.furniture.groups) {
            if (group.isEmpty()) {
                laid.texts.push_back(nullptr);
                continue;
            }
            auto furniture = std::make_unique<Furniture>();
            furniture->text = keptGroupDocument(owner, group);
            const std::unique_ptr<QTextDocument> laidOut(furniture->text->clone());
            prepareForPrinting(*laidOut, m_device, width);
            furniture->height = heightOf(*laidOut);
            laid.texts.push_back(std::move(furniture));
        }
    }
    PageRoom room;
    for (const rtf::Note& note : rtf::notesOf(*m_document)) {
        if (note.endnote)
            continue;
        Note laid{keptGroupDocument(owner, note.group, note.mark), 0};
        prepareForPrinting(*laid.text, m_device, width);
        laid.height = heightOf(*laid.text);
        room.notePositions.push_back(note.position);
        room.noteHeights.push_back(laid.height);
        room.noteLineEnds.push_back(lineEndsOf(*laid.text));
        m_notes.push_back(std::move(laid));
    }
    appendEndnotes(owner);
    prepareForPrinting(*m_document, m_device, width);
    m_numbering = std::make_unique<rtf::ListNumbering>(*m_document);
    m_borders = rtf::hasParagraphBorders(*m_document);
    room.body = [this](int page, int position) {
        // The page's section is the one its first position is in, and it starts on the
        // first page that is so.
        const auto after = std::upper_bound(m_sections.begin(), m_sections.end(), position,
                                            [](int at, const Section& section) { return at < section.start; });
        const int section = int(std::max<std::ptrdiff_t>(after - m_sections.begin() - 1, 0));
        if (int(m_pageSection.size()) <= page)
            m_pageSection.resize(std::size_t(page) + 1, section);
        m_pageSection[std::size_t(page)] = section;
        if (int(m_sectionStartPage.size()) <= section)
            m_sectionStartPage.resize(std::size_t(section) + 1, -1);
        if (m_sectionStartPage[std::size_t(section)] < 0)
            m_sectionStartPage[std::size_t(section)] = page;
        return bodyBottom(page) - bodyTop(page);
    };
    room.noteSeparator = 2 * kSeparatorGap + kSeparatorLine;
    m_pages = breakPages(*m_document, room);
    m_turned->layOut(m_device);
}

PrintLayout::~PrintLayout() = default;

// After the text, from a page of their own, each with its mark, as word processors place
// them at the document's end.
void PrintLayout::appendEndnotes(const QTextDocument& owner)
{
    bool first = true;
    QTextCursor end(m_document.get());
    for (const rtf::Note& note : rtf::notesOf(*m_document)) {
        if (!note.endnote)
            continue;
        const std::unique_ptr<QTextDocument> text = keptGroupDocument(owner, note.group, note.mark);
        end.movePosition(QTextCursor::End);
        QTextBlockFormat format;
        if (first)
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        first = false;
        end.insertBlock(format);
        end.insertFragment(QTextDocumentFragment(text.get()));
    }
}

const PrintLayout::Section& PrintLayout::sectionOf(int page) const
{
    const std::size_t at = std::size_t(std::clamp(page, 0, int(m_pageSection.size()) - 1));
    return m_sections[m_pageSection.empty() ? 0 : std::size_t(m_pageSection[at])];
}

// The page's header and footer: its section's, the first page's own on its section's first.
const PrintLayout::Furniture* PrintLayout::headerOf(int page) const
{
    const Section& section = sectionOf(page);
    const int first = m_sectionStartPage.empty() ? 0 : m_sectionStartPage[std::size_t(&section - m_sections.data())];
    const int slot = section.furniture.headerOf(page - std::max(first, 0) + 1);
    return slot < 0 ? nullptr : section.texts[std::size_t(slot)].get();
}

const PrintLayout::Furniture* PrintLayout::footerOf(int page) const
{
    const Section& section = sectionOf(page);
    const int first = m_sectionStartPage.empty() ? 0 : m_sectionStartPage[std::size_t(&section - m_sections.data())];
    const int slot = section.furniture.footerOf(page - std::max(first, 0) + 1);
    return slot < 0 ? nullptr : section.texts[std::size_t(slot)].get();
}

// A header taller than the top margin leaves pushes the text down, as does a footer.
qreal PrintLayout::bodyTop(int page) const
{
    const Furniture* header = headerOf(page);
    const qreal top = header ? std::max(m_body.top(), sectionOf(page).furniture.headerTop + header->height) : m_body.top();
    return std::min(top, m_body.bottom() - kLeastPageText);
}

qreal PrintLayout::bodyBottom(int page) const
{
    const Furniture* footer = footerOf(page);
    const qreal bottom = footer ? std::min(m_body.bottom(), m_paper.height() - sectionOf(page).furniture.footerBottom - footer->height)
                                : m_body.bottom();
    return std::max(bottom, bodyTop(page) + kLeastPageText);
}

void PrintLayout::drawPage(QPainter& painter, int index) const
{
    if (index < 0 || index >= pageCount())
        return;
    const PageSlice& slice = m_pages[std::size_t(index)];
    if (slice.headerBottom > slice.headerTop)
        drawRepeatedHeader(painter, slice, bodyTop(index));
    const qreal top = bodyTop(index) + slice.lead;
    painter.save();
    painter.translate(m_body.left(), top - slice.top);
    // Tables wider than the text run into the margins, as far as the paper's edges.
    const QRectF clip(-m_body.left(), slice.top, m_paper.width(), slice.bottom - slice.top);
    painter.setClipRect(clip);
    const QRectF text = clip.adjusted(0, kClipEnd, 0, -kClipEnd);
    drawParagraphBackgrounds(painter, *m_document, clip);
    // Qt draws a paragraph from the line before the first one its clip shows: the lines
    // of the paragraphs the page starts inside are drawn here, and Qt leaves them out.
    std::vector<QTextBlock> continuing;
    painter.setPen(Qt::black);
    for (const int position : slice.continuing) {
        QTextBlock block = m_document->findBlock(position);
        const QRectF box = m_document->documentLayout()->blockBoundingRect(block);
        for (int i = 0; i < block.layout()->lineCount(); ++i) {
            const QTextLine line = block.layout()->lineAt(i);
            if (box.top() + line.y() >= slice.top - kClipEnd && box.top() + line.y() < text.bottom())
                line.draw(&painter, box.topLeft());
        }
        block.setVisible(false); // for this drawing only: the layout stays as it is
        continuing.push_back(block);
    }
    drawText(painter, *m_document, text);
    for (QTextBlock& block : continuing)
        block.setVisible(true);
    m_turned->draw(painter, text);
    QPalette palette;
    palette.setColor(QPalette::Text, Qt::black);
    drawParagraphDecorations(painter, *m_document, *m_numbering, m_borders, clip.adjusted(0, kClipEnd, 0, -kClipEnd),
                             palette);
    painter.restore();
    if (const Furniture* header = headerOf(index))
        drawFurniture(painter, *header, sectionOf(index).furniture.headerTop, index);
    if (const Furniture* footer = footerOf(index))
        drawFurniture(painter, *footer, m_paper.height() - sectionOf(index).furniture.footerBottom - footer->height, index);
    drawNotes(painter, slice, bodyBottom(index));
}

// A table's header rows again, at the top of a page the table goes on to.
void PrintLayout::drawRepeatedHeader(QPainter& painter, const PageSlice& slice, qreal top) const
{
    painter.save();
    painter.translate(m_body.left(), top - slice.headerTop);
    const QRectF band(-m_body.left(), slice.headerTop, m_paper.width(), slice.headerBottom - slice.headerTop);
    painter.setClipRect(band);
    drawParagraphBackgrounds(painter, *m_document, band);
    drawText(painter, *m_document, band.adjusted(0, kClipEnd, 0, -kClipEnd));
    painter.restore();
}

void PrintLayout::drawFurniture(QPainter& painter, const Furniture& furniture, qreal top, int page) const
{
    QImage device = twipsDevice(); // outlives the document laid out on it
    const std::unique_ptr<QTextDocument> text(furniture.text->clone());
    fillPageFields(*text, page + 1, pageCount());
    prepareForPrinting(*text, device, m_body.width());
    painter.save();
    painter.translate(m_body.left(), top);
    drawText(painter, *text, QRectF(QPointF(0, 0), QSizeF(m_body.width(), heightOf(*text))));
    painter.restore();
}

// The page's footnotes, at the foot of its text, under a short line.
void PrintLayout::drawNotes(QPainter& painter, const PageSlice& slice, qreal bottom) const
{
    if (slice.noteParts.empty())
        return;
    qreal height = 2 * kSeparatorGap + kSeparatorLine;
    for (const PageSlice::NotePart& part : slice.noteParts)
        height += part.to - part.from;
    qreal y = bottom - height;
    painter.save();
    painter.translate(m_body.left(), 0);
    painter.fillRect(QRectF(0, y + kSeparatorGap, m_body.width() * kSeparatorLength, kSeparatorLine), Qt::black);
    y += 2 * kSeparatorGap + kSeparatorLine;
    for (const PageSlice::NotePart& part : slice.noteParts) {
        const Note& note = m_notes[std::size_t(part.note)];
        painter.save();
        painter.translate(0, y - part.from);
        if (part.from == 0 && part.to == note.height)
            drawText(painter, *note.text, QRectF(QPointF(0, 0), QSizeF(m_body.width(), note.height)));
        else
            drawLinesBetween(painter, *note.text, part.from, part.to);
        painter.restore();
        y += part.to - part.from;
    }
    painter.restore();
}

} // namespace quillstow::platform
