#pragma once

#include "platform/ParagraphSpacing.h"

#include <QImage>

class QPaintDevice;
class QTextDocument;

namespace quillstow::platform {

// A device of the printed layout's resolution, one dot a twip.
QImage twipsDevice();
// Prepares a document to be laid out on `device` at `width` twips, as printed pages are:
// the fonts' design metrics, indents and fixed-pitch advances as word processors set them,
// no margins of its own and no pages (the page breaker makes those), the space between
// paragraphs as `between` says.
void prepareForPrinting(QTextDocument& document, QPaintDevice& device, qreal width,
                        SpaceBetween between = SpaceBetween::Added);

} // namespace quillstow::platform
