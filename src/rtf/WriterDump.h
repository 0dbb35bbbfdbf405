#pragma once

#include <QByteArray>

class QTextDocument;

namespace quillstow::rtf {

// A canonical description of a document as indented JSON: its title, its tables, and
// every block with alignment, indents, spacing, list and table membership, and its runs
// with their text and every character attribute (effective values, defaults resolved;
// neighbouring runs that look alike are merged). Two documents that show the same
// give the same dump, so tests and people can compare documents by it.
QByteArray dump(const QTextDocument& document);

} // namespace quillstow::rtf
