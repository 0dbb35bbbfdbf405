#pragma once

#include <QAbstractTextDocumentLayout>
#include <QRectF>
#include <QTextBlock>

class QPainter;
class QPaintDevice;
class QTextLayout;

namespace quillstow::platform {

// Where the paragraphs of the document's main flow go: its edges and the device it is laid
// out for. Paragraphs are laid out and painted exactly as Qt's own document layout lays out
// and paints them on an endless page, so that lines break and stand where they did.
struct Flow {
    const QTextDocument* document = nullptr;
    QPaintDevice* device = nullptr; // null: the screen's resolution
    qreal scale = 1;                // how the device scales vertical margins and indents
    qreal left = 0;                 // the flow's left and right edges, document coordinates
    qreal right = 0;
    qreal top = 0;                  // where the first paragraph starts
    qreal bottom = 0;               // what the frame adds below the last one
    qreal marginLeft = 0;           // the frame's own margins across
    qreal marginRight = 0;
    QRectF frame;                   // what text is clipped to: the frame inside its margins
    bool unwrapped = false;         // no page width: lines end only where the text does
};

// The space above a paragraph: the larger of its top margin and the bottom margin of the
// paragraph before it. A paragraph after no paragraph (the first one, one after a table)
// gets none.
qreal spacingBefore(const QTextBlockFormat& format, const QTextBlockFormat* previous, const Flow& flow);

struct ParagraphExtent {
    qreal height = 0;        // from the top of the first line to the bottom of the last
    qreal contentsWidth = 0; // how far its lines reach, its right margin included
};

// Lays the paragraph's lines out below the origin of its layout; the caller places it.
ParagraphExtent layOutParagraph(const QTextBlock& block, const Flow& flow);
// Lays out `layout`, some or all of the paragraph's text, as the paragraph's own lines; the
// first line is indented as a paragraph's first when `opening`.
ParagraphExtent layOutLines(QTextLayout& layout, const QTextBlock& block, const Flow& flow, bool opening);

// Paints the paragraph, whose layout stands where it is shown: background, list marker,
// text, the part of each selection in it, and the caret when it is there and `caretAllowed`.
void paintParagraph(QPainter& painter, const QAbstractTextDocumentLayout::PaintContext& context,
                    const QTextBlock& block, const Flow& flow, int cursorWidth, bool caretAllowed);

} // namespace quillstow::platform
