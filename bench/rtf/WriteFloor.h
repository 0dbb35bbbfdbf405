#pragma once

#include <QByteArray>

class QTextDocument;

namespace quillstow::bench {

// The least any writer can cost: a walk over every block of the document, table cells
// included, that writes each block's format number and each fragment's format number and
// text, in UTF-8. No real writer does less than read every fragment and put out its text.
QByteArray writeFloor(const QTextDocument& document);

} // namespace quillstow::bench
