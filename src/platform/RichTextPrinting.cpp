#include "platform/ParagraphDecorations.h"
#include "platform/RichTextBox.h"

#include "rtf/ListNumbering.h"
#include "rtf/PageSetup.h"
#include "rtf/ParagraphBorders.h"
#include "units/Twips.h"

#include <QAbstractTextDocumentLayout>
#include <QFontInfo>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QScopeGuard>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QHash>
#include <QTextBlock>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace quillstow::platform {
namespace {

// The codec measures indents, spacing and pictures in pixels of 96 to the inch. Pages are
// laid out finer than that, in twips, and drawn scaled to the printer: the layout sizes
// fonts in whole pixels of its device, so at 96 to the inch an 11 point font would be set
// as 11.25 points and lines would break elsewhere than in other word processors. In twips
// every size the format can give (half points) is a whole number, and a long document
// (some two thousand pages) still fits the layout's coordinates.
constexpr qreal kLayoutDpi = units::kTwipsPerInch;
constexpr qreal kLayoutScale = units::twipsPerPixel(units::kDocumentDotsPerInch);
constexpr qreal kTwipsPerPoint = units::kTwipsPerPoint;
// Margins of a document that names none: an inch all round, as other word processors
// print such a file.
constexpr int kDefaultMarginTwips = 1440;

qreal points(const std::optional<int>& twips, int fallback)
{
    return twips.value_or(fallback) / kTwipsPerPoint;
}

// The chosen printer's page, with the document's paper and orientation when it names them,
// and its margins (never inside what the printer can reach).
QPageLayout pageLayoutFor(const rtf::PageSetup& setup, const QPageLayout& chosen)
{
    QPageLayout layout = chosen;
    layout.setUnits(QPageLayout::Point);
    if (setup.paperWidth && setup.paperHeight) {
        const int width = *setup.paperWidth;
        const int height = *setup.paperHeight;
        const QSizeF portrait(std::min(width, height) / kTwipsPerPoint,
                              std::max(width, height) / kTwipsPerPoint);
        layout.setPageSize(QPageSize(portrait, QPageSize::Point, {}, QPageSize::FuzzyMatch));
        layout.setOrientation(width > height || setup.landscape ? QPageLayout::Landscape
                                                                : QPageLayout::Portrait);
    } else if (setup.landscape) {
        layout.setOrientation(QPageLayout::Landscape);
    }
    const QMarginsF least = layout.minimumMargins();
    const QMarginsF wanted(points(setup.marginLeft, kDefaultMarginTwips),
                           points(setup.marginTop, kDefaultMarginTwips),
                           points(setup.marginRight, kDefaultMarginTwips),
                           points(setup.marginBottom, kDefaultMarginTwips));
    const QMarginsF margins(std::max(wanted.left(), least.left()), std::max(wanted.top(), least.top()),
                            std::max(wanted.right(), least.right()),
                            std::max(wanted.bottom(), least.bottom()));
    // Margins that leave no room for text are the page's, not the document's, to refuse.
    if (!layout.setMargins(margins))
        layout.setMargins(least);
    return layout;
}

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

// The pages the printer asks for, counted from 0, in the order they come out.
QList<int> pagesToPrint(const QPrinter& printer, int pageCount)
{
    const QPageRanges ranges = printer.pageRanges();
    const bool ranged = printer.printRange() == QPrinter::PageRange && !ranges.isEmpty();
    QList<int> pages;
    for (int page = 1; page <= pageCount; ++page) {
        if (!ranged || ranges.contains(page))
            pages.append(page - 1);
    }
    if (printer.pageOrder() == QPrinter::LastPageFirst)
        std::reverse(pages.begin(), pages.end());
    return pages;
}

// Lays the document out on pages of the document's own size and margins and prints the
// pages the printer asks for, in its order. Copies the printer cannot make itself are
// printed here, collated or not as the printer is set. The printer's page comes back as it
// was, so a document's page never becomes the next one's.
void printPages(const QTextDocument& source, const rtf::PageSetup& setup, QPrinter& printer)
{
    const QPageLayout chosen = printer.pageLayout();
    printer.setPageLayout(pageLayoutFor(setup, chosen));
    const auto restore = qScopeGuard([&] { printer.setPageLayout(chosen); });

    const std::unique_ptr<QTextDocument> document(source.clone());
    document->setUndoRedoEnabled(false);
    // Design metrics: the font's own advance widths, not hinted ones, so lines break
    // where other word processors break them.
    QImage reference(1, 1, QImage::Format_ARGB32_Premultiplied);
    reference.setDotsPerMeterX(qRound(kLayoutDpi / 0.0254));
    reference.setDotsPerMeterY(qRound(kLayoutDpi / 0.0254));
    document->documentLayout()->setPaintDevice(&reference);
    document->setUseDesignMetrics(true);
    scaleIndentsToLayout(*document);
    wholeTwipFixedPitch(*document);
    QTextFrameFormat frame = document->rootFrame()->frameFormat();
    frame.setMargin(0); // the page's margins are the printer's paint rectangle
    frame.setPadding(0);
    document->rootFrame()->setFrameFormat(frame);
    const QRectF text = printer.pageLayout().paintRect(QPageLayout::Inch);
    const QSizeF page(text.width() * kLayoutDpi, text.height() * kLayoutDpi);
    document->setPageSize(page);

    const rtf::ListNumbering numbering(*document);
    const bool borders = rtf::hasParagraphBorders(*document);
    const QList<int> pages = pagesToPrint(printer, document->pageCount());
    if (pages.isEmpty())
        return;
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    painter.scale(printer.logicalDpiX() / kLayoutDpi, printer.logicalDpiY() / kLayoutDpi);
    const int copies = printer.supportsMultipleCopies() ? 1 : qMax(1, printer.copyCount());
    bool first = true;
    const auto printPage = [&](int index) {
        if (!first)
            printer.newPage();
        first = false;
        const QRectF view(QPointF(0, index * page.height()), page);
        painter.save();
        painter.translate(0, -view.top());
        painter.setClipRect(view);
        QAbstractTextDocumentLayout::PaintContext context;
        // A twip short of the page's end: the line that opens the next page starts right
        // there and would go into this page's output too, hidden by the clip but still
        // found by anything that reads the text.
        context.clip = view.adjusted(0, 0, 0, -1);
        context.palette.setColor(QPalette::Text, Qt::black);
        document->documentLayout()->draw(&painter, context);
        drawParagraphDecorations(painter, *document, numbering, borders, context.clip, context.palette);
        painter.restore();
    };
    if (printer.collateCopies()) {
        for (int copy = 0; copy < copies; ++copy)
            for (const int index : pages)
                printPage(index);
    } else {
        for (const int index : pages)
            for (int copy = 0; copy < copies; ++copy)
                printPage(index);
    }
    painter.end();
}

} // namespace

void RichTextBox::SelPrint(QPrinter& printer) const
{
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection()) {
        PrintDocument(printer);
        return;
    }
    QTextDocument selection;
    selection.setDefaultFont(document()->defaultFont());
    selection.setUseDesignMetrics(document()->useDesignMetrics());
    QTextCursor(&selection).insertFragment(cursor.selection());
    printPages(selection, rtf::pageSetupOf(*document()), printer);
}

void RichTextBox::PrintDocument(QPrinter& printer) const
{
    printPages(*document(), rtf::pageSetupOf(*document()), printer);
}

} // namespace quillstow::platform
