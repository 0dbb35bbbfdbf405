#pragma once

#include <QImage>

class QPaintDevice;
class QTextDocument;

namespace quillstow::platform {

// A device of the printed layout's resolution, one dot a twip.
QImage twipsDevice();
// Prepares a document to be laid out on `device` at `width` twips, as printed pages are:
// the fonts' design metrics, indents and fixed-pitch advances as word processors set them,
// no margins of its own and no pages (the page breaker makes those).
void prepareForPrinting(QTextDocument& document, QPaintDevice& device, qreal width);

} // namespace quillstow::platform
