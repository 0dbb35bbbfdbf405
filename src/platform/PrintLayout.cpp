#include "platform/PrintLayout.h"

#include "platform/ParagraphDecorations.h"
#include "platform/TurnedCells.h"

#include "rtf/ListNumbering.h"
#include "rtf/Notes.h"
#include "rtf/ParagraphBorders.h"
#include "units/Twips.h"

#include <QAbstractTextDocumentLayout>
#include <QHash>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextLayout>

#include <algorithm>
#include <utility>

namespace quillstow::platform {
namespace {

constexpr qreal kLayoutScale = units::twipsPerPixel(units::kDocumentDotsPerInch);
// The footnotes' separator as word processors draw it by default: a half-point line over
// a quarter of the text's width, a millimetre clear of the text above and the notes below.
constexpr qreal kSeparatorGap = 57;
constexpr qreal kSeparatorLine = 10;
constexpr qreal kSeparatorLength = 0.25;
constexpr qreal kSeparatorRoom = 2 * kSeparatorGap + kSeparatorLine;
// A page's text is drawn from a twip below where the page before ends to a twip short of
// where the next page starts: the lines that touch those edges would otherwise go into
// this page's output too, hidden by the clip but still found by anything that reads it.
constexpr qreal kClipEnd = 1;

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

struct PrintLayout::Furniture {
    std::unique_ptr<QTextDocument> text; // as read, its page fields not filled in yet
    qreal height = 0;
};

struct PrintLayout::Section {
    int start = 0; // the first position of the printed text it holds
    rtf::PageSetup page;
    QRectF paper;
    QRectF body;
    PageFurniture furniture;
    std::vector<std::unique_ptr<Furniture>> texts; // by PageFurniture::Slot, null when empty
};

struct PrintLayout::Note {
    std::unique_ptr<QTextDocument> text;
    qreal height = 0;
};

PrintLayout::PrintLayout(const QTextDocument& text, const QTextDocument& owner, const AreaOf& areaOf)
    : m_device(twipsDevice())
    , m_between(documentSays(owner, "htmautsp") ? SpaceBetween::Larger : SpaceBetween::Added)
    , m_document(withoutLayout(text.clone()))
    , m_turned(std::make_unique<TurnedCellTexts>(*m_document)) // before the notes are found: it takes text out
{
    for (SectionFurniture& section : sectionFurnitureOf(*m_document, pageFurnitureOf(owner))) {
        Section& laid = m_sections.emplace_back();
        laid.start = section.start;
        laid.page = printedPageOf(owner, section.furniture);
        const PageArea area = areaOf(laid.page);
        laid.paper = area.paper;
        laid.body = area.body;
        // A page that leaves no room for text is the file's mistake: the first section's stands.
        if (m_sections.size() > 1
            && (area.body.width() < kLeastPageText || area.body.height() < kLeastPageText
                || !area.paper.contains(area.body))) {
            laid.page = m_sections.front().page;
            laid.paper = m_sections.front().paper;
            laid.body = m_sections.front().body;
        }
        m_width = std::max(m_width, laid.body.width());
        const qreal width = laid.body.width();
        laid.furniture = std::move(section.furniture);
        for (const QByteArray& group : laid.furniture.groups) {
            if (group.isEmpty()) {
                laid.texts.push_back(nullptr);
                continue;
            }
            auto furniture = std::make_unique<Furniture>();
            furniture->text = keptGroupDocument(owner, group);
            const std::unique_ptr<QTextDocument> laidOut(furniture->text->clone());
            prepareForPrinting(*laidOut, m_device, width, m_between);
            furniture->height = heightOf(*laidOut);
            laid.texts.push_back(std::move(furniture));
        }
    }
    PageRoom room;
    for (const rtf::Note& note : rtf::notesOf(*m_document)) {
        if (note.endnote)
            continue;
        Note laid{keptGroupDocument(owner, note.group, note.mark), 0};
        prepareForPrinting(*laid.text, m_device, sectionAt(note.position).body.width(), m_between);
        laid.height = heightOf(*laid.text);
        room.notePositions.push_back(note.position);
        room.noteHeights.push_back(laid.height);
        room.noteLineEnds.push_back(lineEndsOf(*laid.text));
        m_notes.push_back(std::move(laid));
    }
    appendEndnotes(owner);
    narrowSections();
    prepareForPrinting(*m_document, m_device, m_width, m_between);
    m_numbering = std::make_unique<rtf::ListNumbering>(*m_document);
    m_borders = rtf::hasParagraphBorders(*m_document);
    room.body = [this](int page, int position) {
        // The page's section is the one its first position is in, and it starts on the
        // first page that is so.
        const int section = int(&sectionAt(position) - m_sections.data());
        if (int(m_pageSection.size()) <= page)
            m_pageSection.resize(std::size_t(page) + 1, section);
        m_pageSection[std::size_t(page)] = section;
        if (int(m_sectionStartPage.size()) <= section)
            m_sectionStartPage.resize(std::size_t(section) + 1, -1);
        if (m_sectionStartPage[std::size_t(section)] < 0)
            m_sectionStartPage[std::size_t(section)] = page;
        return bodyBottom(page) - bodyTop(page);
    };
    room.noteSeparator = kSeparatorRoom;
    m_pages = breakPages(*m_document, room);
    numberPages();
    m_turned->layOut(m_device);
}

PrintLayout::~PrintLayout() = default;

const PrintLayout::Section& PrintLayout::sectionAt(int position) const
{
    const auto after = std::upper_bound(m_sections.begin(), m_sections.end(), position,
                                        [](int at, const Section& section) { return at < section.start; });
    return m_sections[std::size_t(std::max<std::ptrdiff_t>(after - m_sections.begin() - 1, 0))];
}

// The text is laid out at the widest section's width: the paragraphs and tables of a
// narrower one are given the difference as a right margin of their own, so its lines break
// where its page's margins say. Qt reads those margins as pixels of 96 to the inch.
void PrintLayout::narrowSections()
{
    if (std::all_of(m_sections.begin(), m_sections.end(), [this](const Section& section) { return section.body.width() == m_width; }))
        return;
    QTextCursor cursor(m_document.get());
    for (auto it = m_document->rootFrame()->begin(); !it.atEnd(); ++it) {
        const int position = it.currentFrame() ? it.currentFrame()->firstPosition() : it.currentBlock().position();
        const qreal extra = (m_width - sectionAt(position).body.width()) / kLayoutScale;
        if (extra <= 0)
            continue;
        if (QTextFrame* frame = it.currentFrame()) {
            QTextFrameFormat format = frame->frameFormat();
            format.setRightMargin(format.rightMargin() + extra);
            frame->setFrameFormat(format);
        } else {
            QTextBlockFormat format = it.currentBlock().blockFormat();
            format.setRightMargin(format.rightMargin() + extra);
            cursor.setPosition(position);
            cursor.setBlockFormat(format);
        }
    }
}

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
const PrintLayout::Furniture* PrintLayout::furnitureOf(int page, int (PageFurniture::*slotOf)(int) const) const
{
    const Section& section = sectionOf(page);
    const int first = m_sectionStartPage.empty() ? 0 : m_sectionStartPage[std::size_t(&section - m_sections.data())];
    const int slot = (section.furniture.*slotOf)(page - std::max(first, 0) + 1);
    return slot < 0 ? nullptr : section.texts[std::size_t(slot)].get();
}

const PrintLayout::Furniture* PrintLayout::headerOf(int page) const
{
    return furnitureOf(page, &PageFurniture::headerOf);
}

const PrintLayout::Furniture* PrintLayout::footerOf(int page) const
{
    return furnitureOf(page, &PageFurniture::footerOf);
}

// A section numbers its pages on from the one before unless it starts over; SECTIONPAGES
// counts the pages of the page's section. A section that asks to start on an odd or an even
// page number and would start on the other has a blank page before it, counted but with
// nothing on it, as word processors print it.
void PrintLayout::numberPages()
{
    std::vector<PageSlice> pages;
    std::vector<int> sections;
    std::vector<int> numbers;
    int number = 0;
    for (std::size_t page = 0; page < m_pages.size(); ++page) {
        const int section = page < m_pageSection.size() ? m_pageSection[page] : 0;
        const PageFurniture& furniture = m_sections[std::size_t(section)].furniture;
        const bool starts = page == 0 || section != m_pageSection[page - 1];
        number = starts && (page == 0 || furniture.restartNumbers) ? furniture.firstNumber : number + 1;
        if (starts && page > 0 && furniture.startsOn != PageFurniture::Start::AnyPage
            && (number % 2 != 0) != (furniture.startsOn == PageFurniture::Start::OddPage)) {
            PageSlice blank;
            blank.top = blank.bottom = m_pages[page].top;
            pages.push_back(blank);
            sections.push_back(sections.back());
            numbers.push_back(number++);
            m_blank.resize(pages.size(), false);
            m_blank.back() = true;
        }
        pages.push_back(std::move(m_pages[page]));
        sections.push_back(section);
        numbers.push_back(number);
    }
    m_pages = std::move(pages);
    m_pageSection = std::move(sections);
    m_blank.resize(m_pages.size(), false);
    m_sectionStartPage.assign(m_sections.size(), -1);
    std::vector<int> sectionPages(m_sections.size(), 0);
    for (std::size_t page = 0; page < m_pageSection.size(); ++page) {
        const auto section = std::size_t(m_pageSection[page]);
        ++sectionPages[section];
        if (m_sectionStartPage[section] < 0 && !m_blank[page])
            m_sectionStartPage[section] = int(page);
    }
    for (std::size_t page = 0; page < m_pages.size(); ++page) {
        const auto section = std::size_t(m_pageSection[page]);
        m_numbers.push_back({numbers[page], pageCount(), std::max(sectionPages[section], 1),
                             m_sections[section].furniture.numberStyle});
    }
}

const rtf::PageSetup& PrintLayout::pageSetupOf(int index) const
{
    return sectionOf(index).page;
}

QRectF PrintLayout::bodyOf(int page) const
{
    return sectionOf(page).body;
}

// A header taller than the top margin leaves pushes the text down, as does a footer.
qreal PrintLayout::bodyTop(int page) const
{
    const Furniture* header = headerOf(page);
    const QRectF body = bodyOf(page);
    const qreal top = header ? std::max(body.top(), sectionOf(page).furniture.headerTop + header->height) : body.top();
    return std::min(top, body.bottom() - kLeastPageText);
}

qreal PrintLayout::bodyBottom(int page) const
{
    const Furniture* footer = footerOf(page);
    const qreal bottom = footer ? std::min(bodyOf(page).bottom(),
                                           sectionOf(page).paper.height() - sectionOf(page).furniture.footerBottom - footer->height)
                                : bodyOf(page).bottom();
    return std::max(bottom, bodyTop(page) + kLeastPageText);
}

void PrintLayout::drawPage(QPainter& painter, int index) const
{
    if (index < 0 || index >= pageCount() || m_blank[std::size_t(index)])
        return;
    const PageSlice& slice = m_pages[std::size_t(index)];
    if (slice.headerBottom > slice.headerTop)
        drawRepeatedHeader(painter, slice, index);
    const qreal top = bodyTop(index) + slice.lead;
    painter.save();
    const qreal left = bodyOf(index).left();
    painter.translate(left, top - slice.top);
    // Tables wider than the text run into the margins, as far as the paper's edges.
    const QRectF clip(-left, slice.top, sectionOf(index).paper.width(), slice.bottom - slice.top);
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
    drawParagraphDecorations(painter, *m_document, *m_numbering, m_borders, text, palette);
    painter.restore();
    if (const Furniture* header = headerOf(index))
        drawFurniture(painter, *header, sectionOf(index).furniture.headerTop, index);
    if (const Furniture* footer = footerOf(index))
        drawFurniture(painter, *footer, sectionOf(index).paper.height() - sectionOf(index).furniture.footerBottom - footer->height,
                      index);
    drawNotes(painter, slice, index);
}

// A table's header rows again, at the top of a page the table goes on to.
void PrintLayout::drawRepeatedHeader(QPainter& painter, const PageSlice& slice, int page) const
{
    const qreal left = bodyOf(page).left();
    painter.save();
    painter.translate(left, bodyTop(page) - slice.headerTop);
    const QRectF band(-left, slice.headerTop, sectionOf(page).paper.width(), slice.headerBottom - slice.headerTop);
    painter.setClipRect(band);
    drawParagraphBackgrounds(painter, *m_document, band);
    drawText(painter, *m_document, band.adjusted(0, kClipEnd, 0, -kClipEnd));
    painter.restore();
}

void PrintLayout::drawFurniture(QPainter& painter, const Furniture& furniture, qreal top, int page) const
{
    QImage device = twipsDevice(); // outlives the document laid out on it
    const std::unique_ptr<QTextDocument> text(furniture.text->clone());
    fillPageFields(*text, m_numbers[std::size_t(page)]);
    const qreal width = bodyOf(page).width();
    prepareForPrinting(*text, device, width, m_between);
    painter.save();
    painter.translate(bodyOf(page).left(), top);
    drawText(painter, *text, QRectF(QPointF(0, 0), QSizeF(width, heightOf(*text))));
    painter.restore();
}

// The page's footnotes, at the foot of its text, under a short line.
void PrintLayout::drawNotes(QPainter& painter, const PageSlice& slice, int page) const
{
    if (slice.noteParts.empty())
        return;
    qreal height = kSeparatorRoom;
    for (const PageSlice::NotePart& part : slice.noteParts)
        height += part.to - part.from;
    qreal y = bodyBottom(page) - height;
    painter.save();
    painter.translate(bodyOf(page).left(), 0);
    const qreal width = bodyOf(page).width();
    painter.fillRect(QRectF(0, y + kSeparatorGap, width * kSeparatorLength, kSeparatorLine), Qt::black);
    y += kSeparatorRoom;
    for (const PageSlice::NotePart& part : slice.noteParts) {
        const Note& note = m_notes[std::size_t(part.note)];
        painter.save();
        painter.translate(0, y - part.from);
        if (part.from == 0 && part.to == note.height)
            drawText(painter, *note.text, QRectF(QPointF(0, 0), QSizeF(sectionOf(page).paper.width(), note.height)));
        else
            drawLinesBetween(painter, *note.text, part.from, part.to);
        painter.restore();
        y += part.to - part.from;
    }
    painter.restore();
}

} // namespace quillstow::platform
