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

// Draws the markers of the lists we number (rtf/ListNumbering.h) for the paragraphs that
// reach into `area`, in document coordinates, where Qt draws the markers of its own lists:
// before the first line, a space away, in the paragraph mark's font and colour.
void drawListMarkers(QPainter& painter, const QTextDocument& document, const rtf::ListNumbering& numbering,
                     const QRectF& area, const QPalette& palette);

} // namespace quillstow::platform
