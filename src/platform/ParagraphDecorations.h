#pragma once

#include <QRectF>

class QPainter;
class QPaintDevice;
class QPalette;
class QTextDocument;

namespace quillstow::rtf {
class ListNumbering;
}

namespace quillstow::platform {

// What Qt does not draw of the paragraphs that reach into `area` (document coordinates):
// the markers of the lists we number (rtf/ListNumbering.h), where Qt draws the markers of
// its own lists (before the first line, a space away, in the paragraph mark's font and
// colour), and, when `borders`, paragraph borders (rtf/ParagraphBorders.h) around the lines.
void drawParagraphDecorations(QPainter& painter, const QTextDocument& document,
                              const rtf::ListNumbering& numbering, bool borders, const QRectF& area,
                              const QPalette& palette);

} // namespace quillstow::platform
