#pragma once

// What the page breaker places: the laid-out document cut into lines and table rows, each
// with what it asks of the pages it may go on.

#include <QtGlobal>

#include <vector>

class QTextDocument;

namespace quillstow::platform::paging {

// A line of a table cell, or a table inside one, which a row breaks above or below.
struct CellLine {
    qreal top = 0;
    qreal bottom = 0;
    int block = -1; // the position of its paragraph, -1 for a table inside the cell
};

// What a page holds whole or not at all: a line of text, or a table row with the rows
// that cells merged down from it reach.
struct Unit {
    qreal top = 0;
    qreal bottom = 0;
    int from = 0; // the document positions it holds
    int to = 0;
    bool breakBefore = false;
    // For a line of a paragraph: which line it is, of how many, and whether the paragraph
    // keeps its first and last lines off a page of their own (\widctlpar).
    int line = 0;
    int lines = 1;
    bool widows = false;
    bool keepsWithNext = false; // on the page of the unit after it
    qreal above = 0; // room above `top` that is the unit's own: a paragraph border's
    qreal spaceAbove = 0; // the paragraph's space above its first line, kept after a page break
    std::vector<CellLine> cellLines; // for a row that may break between its cells' lines
    qreal cellInset = 0; // the room above the text of the row's cells, again on a page it goes on to
    qreal headerTop = 0; // the table's header rows, which a page that starts with this row repeats
    qreal headerBottom = 0;
    std::vector<int> continuing; // paragraphs of a broken row that go on from the page before
};

// The document's units in order, from its layout as it stands.
std::vector<Unit> pageUnits(const QTextDocument& document);

} // namespace quillstow::platform::paging
