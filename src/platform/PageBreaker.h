#pragma once

#include <QtGlobal>

#include <functional>
#include <vector>

class QTextDocument;

namespace quillstow::platform {

// The least room a page gives the text, whatever its header, footer and notes leave (half an
// inch, in twips): a file whose furniture fills the page still prints, on few pages.
inline constexpr qreal kLeastPageText = 720;

// One page's share of a document laid out as one long page: from `top` to `bottom` in the
// layout's coordinates, and the footnotes whose references stand there.
struct PageSlice {
    qreal top = 0;
    qreal bottom = 0;
    // Those notes (indexes into the notes given to breakPages), each with the part of it the
    // page shows, from where to where in the note's own height: all of it, but for a note
    // too tall for the page's foot, which goes on at the foot of the next.
    struct NotePart {
        int note = 0;
        qreal from = 0;
        qreal to = 0;
    };
    std::vector<NotePart> noteParts;
    // A position in each paragraph the page starts inside: one of the text, or those of the
    // cells of a table row that the page before breaks.
    std::vector<int> continuing;
    qreal lead = 0; // room on the paper above `top`, where a table row goes on from the page before
    // The header rows of a table the page goes on with, drawn again above it (in the
    // layout's coordinates; empty for none): part of `lead`.
    qreal headerTop = 0;
    qreal headerBottom = 0;
};

// What the pages leave for the text and its footnotes.
struct PageRoom {
    // The height the body may take on page `page` (counted from 0), whose text starts at
    // document position `position`, notes included.
    std::function<qreal(int page, int position)> body;
    // Where each footnote's reference stands in the document, and how tall the note is.
    std::vector<int> notePositions;
    std::vector<qreal> noteHeights;
    // Where each note's lines end, in its own height: a note too tall for a page's foot goes
    // on to the next page after one of them.
    std::vector<std::vector<qreal>> noteLineEnds;
    // The separator above a page's notes and the room around it.
    qreal noteSeparator = 0;
};

// Breaks a document laid out without pages into pages as a word processor does: lines of
// text whole on a page; a table row whole where it fits, else broken between the lines of
// its cells; a page break where a paragraph asks for one; a paragraph kept on one page, or
// on the page of the one after it, where it asks for that and the page has other content;
// each page as full as its room, less the notes referenced on it. A line taller than a
// page is cut where the page ends.
std::vector<PageSlice> breakPages(const QTextDocument& document, const PageRoom& room);

} // namespace quillstow::platform
