#include "platform/RichTextBox.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrinter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>

#include <memory>

namespace quillstow::platform {
namespace {

// Page margins of printed documents, in screen pixels at the layout's reference resolution.
constexpr int kPrintMarginPixels = 76; // two centimetres at 96 dpi

// Lays the document out on the printer's pages and prints each page. Copies the printer
// cannot make itself are printed here, collated or not as the printer is set.
void printPages(const QTextDocument& source, QPrinter& printer)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    const std::unique_ptr<QTextDocument> document(source.clone());
    document->documentLayout()->setPaintDevice(&printer);
    QTextFrameFormat frame = document->rootFrame()->frameFormat();
    frame.setMargin(kPrintMarginPixels);
    document->rootFrame()->setFrameFormat(frame);
    const QSizeF page(printer.width(), printer.height());
    document->setPageSize(page);

    const int pages = document->pageCount();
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
        context.clip = view;
        context.palette.setColor(QPalette::Text, Qt::black);
        document->documentLayout()->draw(&painter, context);
        painter.restore();
    };
    if (printer.collateCopies()) {
        for (int copy = 0; copy < copies; ++copy)
            for (int index = 0; index < pages; ++index)
                printPage(index);
    } else {
        for (int index = 0; index < pages; ++index)
            for (int copy = 0; copy < copies; ++copy)
                printPage(index);
    }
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
    printPages(selection, printer);
}

void RichTextBox::PrintDocument(QPrinter& printer) const
{
    printPages(*document(), printer);
}

} // namespace quillstow::platform
