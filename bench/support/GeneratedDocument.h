#pragma once

class QTextDocument;

// The benchmarks' common input: paragraphs of mixed character formatting in several
// fonts, sizes and colours, with short lists every few hundred paragraphs and a table
// halfway. 100 000 paragraphs make about 11 MB of Rich Text Format.
namespace quillstow::bench {

inline constexpr int kLargeParagraphs = 100000;

// Fills `document` (emptied first), through a cursor, with the same content for the same
// count every time.
void generateDocument(int paragraphs, QTextDocument& document);

} // namespace quillstow::bench
