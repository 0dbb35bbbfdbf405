#pragma once

class QTextDocument;

namespace quillstow::platform {

// Gives a document's paragraphs the space around them that word processors give them:
// the space after one paragraph and before the next add up (Qt's layout takes the larger
// of the two), and the space before a flow's first paragraph and after its last one
// stands too, at the top of the document, in table cells and around tables (where Qt's
// layout drops it); an empty paragraph just before a table takes its line. The document's
// formats are changed: for a copy laid out to print.
//
// A file that asks for the spacing of web pages (\htmautsp) has the larger of the two
// spaces between paragraphs instead of both.
enum class SpaceBetween { Added, Larger };
void spaceAsWordProcessors(QTextDocument& document, SpaceBetween between = SpaceBetween::Added);

} // namespace quillstow::platform
