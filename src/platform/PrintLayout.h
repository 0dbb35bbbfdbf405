#pragma once

#include "platform/PageBreaker.h"
#include "platform/PageFurniture.h"
#include "platform/PrintPreparation.h"

#include <QImage>
#include <QRectF>

#include <functional>
#include <memory>
#include <vector>

class QPaintDevice;
class QPainter;
class QTextDocument;

namespace quillstow::rtf {
class ListNumbering;
}

namespace quillstow::platform {

class TurnedCellTexts;

// A document laid out on printed pages as a word processor lays it out: on each page the
// section's header and footer (with its page numbers), the text between them, and at its
// foot the footnotes referenced on it; the endnotes after the text, from a page of their
// own. Lengths are in twips; a page is drawn with its paper's top left corner at the
// painter's origin.
class PrintLayout final {
public:
    // Where a page of the given setup prints: its paper and its text area (the paper less
    // its margins), in twips.
    struct PageArea {
        QRectF paper;
        QRectF body;
    };
    using AreaOf = std::function<PageArea(const rtf::PageSetup&)>;

    // `text` is what is printed (the whole document or a selection of it), `owner` the
    // document it comes from, whose kept groups give the furniture and each section's page.
    PrintLayout(const QTextDocument& text, const QTextDocument& owner, const AreaOf& areaOf);
    ~PrintLayout();
    PrintLayout(const PrintLayout&) = delete;
    PrintLayout& operator=(const PrintLayout&) = delete;

    int pageCount() const { return int(m_pages.size()); }
    // The page that page `index` (from 0) is printed on: its section's.
    const rtf::PageSetup& pageSetupOf(int index) const;
    // Draws page `index` (from 0).
    void drawPage(QPainter& painter, int index) const;

private:
    struct Furniture; // a header or footer, laid out
    struct Section;   // a section's furniture, laid out
    struct Note;      // a footnote, laid out
    const Section& sectionOf(int page) const;
    const Section& sectionAt(int position) const;
    void narrowSections();
    const Furniture* furnitureOf(int page, int (PageFurniture::*slotOf)(int) const) const;
    const Furniture* headerOf(int page) const;
    const Furniture* footerOf(int page) const;
    void numberPages();
    QRectF bodyOf(int page) const;
    qreal bodyTop(int page) const;
    qreal bodyBottom(int page) const;
    void appendEndnotes(const QTextDocument& owner);
    void drawFurniture(QPainter& painter, const Furniture& furniture, qreal top, int page) const;
    void drawRepeatedHeader(QPainter& painter, const PageSlice& slice, int page) const;
    void drawNotes(QPainter& painter, const PageSlice& slice, int page) const;

    QImage m_device; // of the layout's resolution, for every document laid out here
    qreal m_width = 0; // the text's, laid out: its widest section's
    SpaceBetween m_between;
    std::unique_ptr<QTextDocument> m_document;
    std::unique_ptr<rtf::ListNumbering> m_numbering;
    std::unique_ptr<TurnedCellTexts> m_turned;
    bool m_borders = false;
    std::vector<Section> m_sections;
    // Each page's section, and the page each section starts on, as the pages are made.
    mutable std::vector<int> m_pageSection;
    mutable std::vector<int> m_sectionStartPage;
    std::vector<Note> m_notes;
    std::vector<PageSlice> m_pages;
    std::vector<PageNumbers> m_numbers; // by page
    std::vector<bool> m_blank;          // by page: one left blank for a section that starts on an odd or even page
};

} // namespace quillstow::platform
