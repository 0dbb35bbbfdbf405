#pragma once

#include <QByteArray>

class QTextDocument;

namespace quillstow::tool {

// The document as HTML, with what its window draws beside the text made part of it, so
// that a browser shows what the text command gives: list markers as the window draws
// them, at the list's indent; the notes after a rule at the end; pictures as data the
// page holds; no hidden text, no anchors of kept groups. Changes the document to get there.
QByteArray readerHtml(QTextDocument& document);

} // namespace quillstow::tool
