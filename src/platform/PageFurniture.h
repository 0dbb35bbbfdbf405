#pragma once

#include "rtf/NumberStyles.h"
#include "rtf/PageSetup.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <memory>
#include <vector>

class QTextDocument;

namespace quillstow::platform {

// What a printed page carries besides the text, as the file's first section gives it: its
// header and footer in their variants, where they stand, and the section's own page.
struct PageFurniture {
    enum Slot { Header, HeaderFirst, HeaderLeft, HeaderRight, Footer, FooterFirst, FooterLeft, FooterRight, kSlots };
    std::array<QByteArray, kSlots> groups; // each kept group's bytes, empty when the file has none
    bool titlePage = false;   // \titlepg: the first page has a header and footer of its own
    bool facingPages = false; // \facingp: left and right pages have theirs
    int headerTop = 720;      // \headery: the header's top, twips below the paper's top edge
    int footerBottom = 720;   // \footery: the footer's bottom, twips above the paper's bottom edge
    enum class Start { AnyPage, OddPage, EvenPage };
    Start startsOn = Start::AnyPage; // \sbkodd, \sbkeven: the section's first page number is odd or even
    bool restartNumbers = false; // \pgnrestart: the section's pages are numbered from firstNumber
    int firstNumber = 1;         // \pgnstarts (\pgnstart for the document's first section)
    rtf::NumberStyle numberStyle = rtf::NumberStyle::Arabic; // \pgnlcrm ...: how PAGE shows its number
    rtf::PageSetup section;   // \pgwsxn ... \margbsxn, \lndscpsxn: what the section says of its page

    // The slot of the header or footer of page `page` (counted from 1), -1 when it has none.
    int headerOf(int page) const { return pick(page, Header); }
    int footerOf(int page) const { return pick(page, Footer); }

private:
    int pick(int page, Slot all) const;
};

// The furniture the document read from the file keeps (rtf/Preserved.h).
PageFurniture pageFurnitureOf(const QTextDocument& document);

// What each section of a text carries, from the position where it starts; `first` is the
// first section's, from the start. A section keeps the headers and footers of the one before
// unless its own words give it others.
struct SectionFurniture {
    int start = 0;
    PageFurniture furniture;
};
std::vector<SectionFurniture> sectionFurnitureOf(const QTextDocument& text, const PageFurniture& first);

// Whether the document's own words, those before its text, include `word` (a word the
// reader keeps as it stood, such as \htmautsp).
bool documentSays(const QTextDocument& document, QByteArrayView word);

// The page a document is printed on: its section's words over the document's.
rtf::PageSetup printedPageOf(const QTextDocument& document, const PageFurniture& furniture);

// A kept group (a header, a footnote, ...) read by the codec into a document of its own, in
// the fonts, colours and code page of the document that keeps it. A note's own number
// (\chftn) shows as `mark`.
std::unique_ptr<QTextDocument> keptGroupDocument(const QTextDocument& owner, const QByteArray& group,
                                                 const QString& mark = {});

// The numbers a page's fields show: its own, the document's pages and its section's.
struct PageNumbers {
    int page = 1;
    int pages = 1;
    int sectionPages = 1;
    rtf::NumberStyle style = rtf::NumberStyle::Arabic; // the page's own number's, as its section gives it
};
// Page fields (PAGE, NUMPAGES, SECTIONPAGES) show these numbers in place of the result the
// file gave them, in the style their instruction asks for (\* roman, \* ALPHABETIC, ...).
void fillPageFields(QTextDocument& document, const PageNumbers& numbers);

} // namespace quillstow::platform
