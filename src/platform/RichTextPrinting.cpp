#include "platform/PageFurniture.h"
#include "platform/PrintLayout.h"
#include "platform/RichTextBox.h"

#include "rtf/PageSetup.h"
#include "units/Twips.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QScopeGuard>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <algorithm>

namespace quillstow::platform {
namespace {

// The codec measures indents, spacing and pictures in pixels of 96 to the inch. Pages are
// laid out finer than that, in twips, and drawn scaled to the printer: the layout sizes
// fonts in whole pixels of its device, so at 96 to the inch an 11 point font would be set
// as 11.25 points and lines would break elsewhere than in other word processors. In twips
// every size the format can give (half points) is a whole number, and a long document
// (some two thousand pages) still fits the layout's coordinates.
constexpr qreal kLayoutDpi = units::kTwipsPerInch;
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

// Lays the text out on pages of the document's own size and margins and prints the pages
// the printer asks for, in its order. Copies the printer cannot make itself are printed
// here, collated or not as the printer is set. The printer's page comes back as it was,
// so a document's page never becomes the next one's.
void printPages(const QTextDocument& text, const QTextDocument& owner, QPrinter& printer)
{
    const QPageLayout chosen = printer.pageLayout();
    const bool fullPage = printer.fullPage();
    const auto restore = qScopeGuard([&] {
        printer.setFullPage(fullPage);
        printer.setPageLayout(chosen);
    });
    const auto layoutOf = [&](const rtf::PageSetup& setup) { return pageLayoutFor(setup, chosen); };
    const PrintLayout layout(text, owner, [&](const rtf::PageSetup& setup) {
        const QPageLayout page = layoutOf(setup);
        const QRectF inch = page.paintRect(QPageLayout::Inch);
        return PrintLayout::PageArea{QRectF(QPointF(0, 0), page.fullRect(QPageLayout::Inch).size() * kLayoutDpi),
                                     QRectF(inch.topLeft() * kLayoutDpi, inch.size() * kLayoutDpi)};
    });
    const QList<int> pages = pagesToPrint(printer, layout.pageCount());
    if (pages.isEmpty())
        return;
    // The header and footer stand in the margins: pages are drawn from the paper's corner.
    // Each page comes on its section's paper, set before the page is begun.
    printer.setPageLayout(layoutOf(layout.pageSetupOf(pages.first())));
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    const int copies = printer.supportsMultipleCopies() ? 1 : qMax(1, printer.copyCount());
    bool first = true;
    const auto printPage = [&](int index) {
        if (!first) {
            QPageLayout page = layoutOf(layout.pageSetupOf(index));
            page.setMode(QPageLayout::FullPageMode);
            if (!page.isEquivalentTo(printer.pageLayout()) || page.mode() != printer.pageLayout().mode())
                printer.setPageLayout(page);
            printer.newPage();
        }
        first = false;
        painter.resetTransform();
        painter.scale(printer.logicalDpiX() / kLayoutDpi, printer.logicalDpiY() / kLayoutDpi);
        layout.drawPage(painter, index);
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
    printPages(selection, *document(), printer);
}

void RichTextBox::PrintDocument(QPrinter& printer) const
{
    printPages(*document(), *document(), printer);
}

} // namespace quillstow::platform
