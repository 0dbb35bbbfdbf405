#pragma once

// The writer's parts, shared by the files that write each kind of content: the document
// and its paragraphs (Writer.cpp), the header's tables (WriterHeader.cpp), tables
// (WriterTables.cpp), lists (WriterLists.cpp), runs of characters (WriterRuns.cpp) and
// pictures (WriterPictures.cpp).

#include "rtf/FontAccess.h"
#include "rtf/Limits.h"
#include "rtf/ListNumbering.h"
#include "rtf/Preserved.h"
#include "rtf/StateFields.h"
#include "rtf/StyleSheet.h"
#include "rtf/Writer.h"
#include "rtf/WriterStream.h"

#include <QColor>
#include <QHash>
#include <QString>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <array>
#include <optional>
#include <vector>

namespace quillstow::rtf::writer {

inline constexpr int kDefaultFontHalfPoints = 24; // what \plain resets to
inline constexpr int kListLevels = limits::kMaxListLevels;
inline constexpr int kListIndentTwips = 360;      // per list level, and the marker's hanging indent

inline int halfPoints(double points)
{
    return int(points * 2 + 0.5);
}

// Collects what the header tables must list, in order of first use, so output depends
// only on the document. A document read from a file starts from that file's font and
// colour tables (Preserved.h): their numbers stay, new entries follow them.
class Tables final {
public:
    Tables(const QTextFrameFormat& root, const QString& defaultFamily);

    int fontIndex(const QString& family)
    {
        auto it = m_fonts.constFind(family);
        if (it != m_fonts.cend())
            return *it;
        const int index = m_nextFont++;
        m_fonts.insert(family, index);
        m_newFonts.emplace_back(index, family);
        return index;
    }
    int defaultFont() const { return m_defaultFont; }
    // Index into the colour table; entry 0 is the reader's automatic colour.
    int colorIndex(const QColor& color)
    {
        const QRgb rgb = color.rgb() & 0xffffff;
        auto it = m_colors.constFind(rgb);
        if (it != m_colors.cend())
            return *it;
        const int index = int(m_colorEntries.size());
        m_colors.insert(rgb, index);
        m_colorEntries.push_back(QColor(rgb));
        return index;
    }
    // The \ls number of a list: lists that count as one (kListIdentity) share one, each
    // giving the level it stands at.
    int listIndex(const QTextList* list);

    // The file's font table, braces included; empty for a document of our own.
    const QByteArray& keptFonts() const { return m_keptFonts; }
    // Fonts to list after the kept ones: number and name.
    const std::vector<std::pair<int, QString>>& newFonts() const { return m_newFonts; }
    // Every colour table entry in order; an invalid colour is automatic.
    const std::vector<QColor>& colors() const { return m_colorEntries; }
    struct ListGroup {
        const QTextList* first = nullptr;
        std::array<const QTextList*, kListLevels> levels{}; // the first list at each level
    };
    const std::vector<ListGroup>& lists() const { return m_listOrder; }
    // The file's list and override tables (Preserved.h), empty for a document of our own.
    bool hasKeptLists() const { return !m_keptListTable.isEmpty(); }
    const QByteArray& keptListTable() const { return m_keptListTable; }
    const QByteArray& keptOverrideTable() const { return m_keptOverrideTable; }
    // The \ls and \listid of the nth list made here: after the file's own.
    int listNumber(std::size_t n) const { return m_firstListNumber + int(n); }
    int listId(std::size_t n) const { return m_firstListId + int(n); }

private:
    QHash<QString, int> m_fonts;
    QByteArray m_keptFonts;
    std::vector<std::pair<int, QString>> m_newFonts;
    int m_nextFont = 0;
    int m_defaultFont = 0;
    QHash<QRgb, int> m_colors;
    std::vector<QColor> m_colorEntries;
    QHash<const QTextList*, int> m_lists;
    QHash<int, int> m_listIdentities; // kListIdentity to \ls
    std::vector<ListGroup> m_listOrder;
    QByteArray m_keptListTable;
    QByteArray m_keptOverrideTable;
    int m_firstListNumber = 1;
    int m_firstListId = 1;
};

// The words that start a paragraph depend on these alone, so they are made once for each.
struct ParagraphKey {
    int formatIndex;
    int depth;
    const QTextList* list;
    auto fields() const { return std::tie(formatIndex, depth, list); }
    bool operator==(const ParagraphKey& other) const { return sameFields(*this, other); }
    friend size_t qHash(const ParagraphKey& key, size_t seed = 0) noexcept { return hashFields(key, seed); }
};
static_assert(listsEveryMember<ParagraphKey>());

class DocumentWriter final {
public:
    DocumentWriter(const QTextDocument& document, const QTextDocument& resources, bool wholeDocument, Fonts fonts)
        : m_document(document)
        , m_resources(resources)
        , m_tables(document.rootFrame()->frameFormat(), document.defaultFont().family())
        , m_defaultFamily(document.defaultFont().family())
        , m_wholeDocument(wholeDocument)
        , m_styles(StyleSheet::parse(
              StyleSheet::groupIn(document.rootFrame()->frameFormat().property(preserved::kDocumentGroups).toByteArray()), {}))
        , m_fonts(fonts)
    {
        const QFont font = document.defaultFont();
        m_defaultHalfPoints = font.pointSizeF() > 0 ? halfPoints(font.pointSizeF()) : kDefaultFontHalfPoints;
    }

    // Writes only the text from `start` to `end`, as a copy of that selection would hold
    // it, straight from the document. The range lies in one frame and holds only whole
    // tables (see isPieceWritable).
    void limitTo(int start, int end);

    QByteArray run()
    {
        // The body first: it fills the font, colour and list tables the header lists.
        QByteArray body;
        body.reserve((m_piece ? m_piece->end - m_piece->start : m_document.characterCount()) * 2 + 1024);
        {
            WriterStream stream(body);
            m_out = &stream;
            // A document's last paragraph ends with its mark, as every other one does, so
            // an empty last paragraph stays; a selection's last one continues where it is pasted.
            if (m_piece)
                writePiece();
            else
                writeFrame(m_document.rootFrame(), 0, m_wholeDocument ? "par" : nullptr, kDefaultTextWidthTwips);
            m_out = nullptr;
        }
        QByteArray result;
        result.reserve(body.size() + 4096);
        WriterStream header(result);
        m_out = &header;
        writeHeader();
        header.newline();
        result.append(body);
        result.append("}\n");
        m_out = nullptr;
        return result;
    }

private:
    // A piece cut out of a document: what a copy of it holds. Its first paragraph, unless
    // it starts the document, comes without paragraph properties: pasted, it joins the
    // paragraph it lands in. One that starts inside a list item comes after an empty
    // paragraph, so that the item stays an item without making a list of the paragraph
    // it is pasted into. List items are numbered from the piece's first item.
    struct Piece {
        int start = 0;
        int end = 0;
        const QTextFrame* container = nullptr;
        QTextBlock first;
        QTextBlock last;
        bool detachedFirst = false;
        bool writingLead = false; // the empty paragraph before a list item
        QHash<const QTextList*, int> items;
    };

    void writePiece();
    bool isDetached(const QTextBlock& block) const;
    const QTextList* listOf(const QTextBlock& block) const;
    // The block whose list number this block shows.
    QTextBlock numberedAs(const QTextBlock& block, const QTextList* list);
    QString textOf(const QTextFragment& fragment) const;

    void writeHeader();
    void writePageSetup();
    void writeListTable();
    void writeFrame(const QTextFrame* frame, int depth, const char* lastEnd, int widthTwips);
    void writeTable(const QTextTable* table, int depth, int widthTwips);
    void writeRowDefinition(const QTextTable* table, int row, const std::vector<int>& edges);
    void writeCellBorders(const QTextTableCellFormat& cell, const QTextTableFormat& table);
    void writeCellPadding(const QTextTableCellFormat& cell);
    void writeBlock(const QTextBlock& block, int depth, const char* end);
    void writeParagraphFormat(const QTextBlock& block, int depth);
    void writeListText(const QTextBlock& block, const QTextList* list);
    void writeRuns(const QTextBlock& block);
    void closeLink();
    void writeImage(const QTextImageFormat& format);
    // A character that stands for bytes kept from the file (Preserved.h); false if not.
    bool writeKept(const QTextCharFormat& format, int formatIndex, const QString& text);
    void writeKeptOne(const QTextCharFormat& format, int formatIndex);
    const QByteArray& characterProperties(const QTextFormat& format, int formatIndex);
    // What a fragment's format asks of the writer beyond its control words.
    struct RunFormat {
        bool shownOnly = false;
        bool plain = true; // no bookmarks, kept bytes or picture: text and its properties
        QString href;
        QString instruction; // the link's field instruction
    };
    const RunFormat& runFormat(const QTextFragment& fragment);
    // The control words that start a paragraph, one after another.
    QByteArray paragraphWords(const QTextBlockFormat& format, const QTextList* list, int depth);

    const QTextDocument& m_document;
    const QTextDocument& m_resources;
    Tables m_tables;
    QString m_defaultFamily;
    int m_defaultHalfPoints = kDefaultFontHalfPoints;
    bool m_wholeDocument = true;
    StyleSheet m_styles; // the file's, which paragraphs and runs name their styles in
    Fonts m_fonts;
    WriterStream* m_out = nullptr;
    // Control words of each character format the document uses, by format index.
    QHash<int, QByteArray> m_characterCache;
    QHash<int, RunFormat> m_runCache;
    // Paragraph control words by block format, depth and list: formats repeat, and reading
    // every property of each block's format costs more than writing its words.
    QHash<ParagraphKey, QByteArray> m_paragraphCache;
    std::optional<Piece> m_piece;
    std::optional<ListNumbering> m_numbering; // made at the first list item
};

// True when writing the range straight from the document gives what a copy of it holds:
// the range lies in the document's top level with whole tables only, or inside one cell.
bool isPieceWritable(const QTextDocument& document, int start, int end);

int listLevel(const QTextListFormat& format);
// The control word of a border style (\\brdrs, \\brdrdb, ...).
const char* borderStyleWord(QTextFrameFormat::BorderStyle style);

} // namespace quillstow::rtf::writer
