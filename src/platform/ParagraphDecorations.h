#pragma once

#include "rtf/ParagraphBorders.h"

#include <QRectF>

class QPainter;
class QTextBlock;
class QPaintDevice;
class QPalette;
class QTextDocument;

namespace quillstow::rtf {
class ListNumbering;
}

namespace quillstow::platform {

// The box a paragraph's shading and borders stand around, in document coordinates: the
// text width less its indents (from the leftmost of its left and first-line indents), from
// its first line's top to its last line's bottom. Empty for a paragraph not laid out.
QRectF paragraphBox(const QTextBlock& block);

// The room one side of a paragraph's border takes beside its text, its spacing and its
// width, in pixels of 96 to the inch; none for a side without a border.
qreal borderRoom(const rtf::ParagraphBorder& border);

// Whether `other` shares one box with a paragraph of `borders`: paragraphs that follow one
// another with the same borders have no line between them.
bool sharesBorderBox(const QTextBlock& other, const rtf::ParagraphBorders& borders);

// Fills the backgrounds of the paragraphs that reach into `area` across their boxes, as far
// as their borders' spacing: behind the text, where word processors shade a paragraph,
// and also on a page that a paragraph continues onto.
void drawParagraphBackgrounds(QPainter& painter, const QTextDocument& document, const QRectF& area);

// What Qt does not draw of the paragraphs that reach into `area` (document coordinates):
// the markers of the lists we number (rtf/ListNumbering.h), where Qt draws the markers of
// its own lists (before the first line, a space away, in the paragraph mark's font and
// colour), and, when `borders`, paragraph borders (rtf/ParagraphBorders.h) around the lines.
void drawParagraphDecorations(QPainter& painter, const QTextDocument& document,
                              const rtf::ListNumbering& numbering, bool borders, const QRectF& area,
                              const QPalette& palette);

} // namespace quillstow::platform
