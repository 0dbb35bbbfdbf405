#pragma once

// The writer's parts, shared by the files that write each kind of content: the document
// and its paragraphs (Writer.cpp), the header's tables (WriterHeader.cpp), tables
// (WriterTables.cpp), lists (WriterLists.cpp), runs of characters (WriterRuns.cpp) and
// pictures (WriterPictures.cpp).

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

#include <optional>
#include <vector>

namespace quillstow::rtf::writer {

inline constexpr int kDefaultFontHalfPoints = 24; // what \plain resets to
inline constexpr int kListLevels = 9;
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
        auto it = fonts_.constFind(family);
        if (it != fonts_.cend())
            return *it;
        const int index = nextFont_++;
        fonts_.insert(family, index);
        newFonts_.emplace_back(index, family);
        return index;
    }
    int defaultFont() const { return defaultFont_; }
    // Index into the colour table; entry 0 is the reader's automatic colour.
    int colorIndex(const QColor& color)
    {
        const QRgb rgb = color.rgb() & 0xffffff;
        auto it = colors_.constFind(rgb);
        if (it != colors_.cend())
            return *it;
        const int index = int(colorEntries_.size());
        colors_.insert(rgb, index);
        colorEntries_.push_back(QColor(rgb));
        return index;
    }
    int listIndex(const QTextList* list)
    {
        auto it = lists_.constFind(list);
        if (it != lists_.cend())
            return *it;
        const int index = int(listOrder_.size()) + 1;
        lists_.insert(list, index);
        listOrder_.push_back(list);
        return index;
    }

    // The file's font table, braces included; empty for a document of our own.
    const QByteArray& keptFonts() const { return keptFonts_; }
    // Fonts to list after the kept ones: number and name.
    const std::vector<std::pair<int, QString>>& newFonts() const { return newFonts_; }
    // Every colour table entry in order; an invalid colour is automatic.
    const std::vector<QColor>& colors() const { return colorEntries_; }
    const std::vector<const QTextList*>& lists() const { return listOrder_; }

private:
    QHash<QString, int> fonts_;
    QByteArray keptFonts_;
    std::vector<std::pair<int, QString>> newFonts_;
    int nextFont_ = 0;
    int defaultFont_ = 0;
    QHash<QRgb, int> colors_;
    std::vector<QColor> colorEntries_;
    QHash<const QTextList*, int> lists_;
    std::vector<const QTextList*> listOrder_;
};

class DocumentWriter final {
public:
    DocumentWriter(const QTextDocument& document, const QTextDocument& resources, bool wholeDocument)
        : document_(document)
        , resources_(resources)
        , tables_(document.rootFrame()->frameFormat(), document.defaultFont().family())
        , defaultFamily_(document.defaultFont().family())
        , wholeDocument_(wholeDocument)
    {
        const QFont font = document.defaultFont();
        defaultHalfPoints_ = font.pointSizeF() > 0 ? halfPoints(font.pointSizeF()) : kDefaultFontHalfPoints;
    }

    // Writes only the text from `start` to `end`, as a copy of that selection would hold
    // it, straight from the document. The range lies in one frame and holds only whole
    // tables (see isPieceWritable).
    void limitTo(int start, int end);

    QByteArray run()
    {
        // The body first: it fills the font, colour and list tables the header lists.
        QByteArray body;
        body.reserve((piece_ ? piece_->end - piece_->start : document_.characterCount()) * 2 + 1024);
        {
            WriterStream stream(body);
            out_ = &stream;
            // A document's last paragraph ends with its mark, as every other one does, so
            // an empty last paragraph stays; a selection's last one continues where it is pasted.
            if (piece_)
                writePiece();
            else
                writeFrame(document_.rootFrame(), 0, wholeDocument_ ? "par" : nullptr, kDefaultTextWidthTwips);
            out_ = nullptr;
        }
        QByteArray result;
        result.reserve(body.size() + 4096);
        WriterStream header(result);
        out_ = &header;
        writeHeader();
        header.newline();
        result.append(body);
        result.append("}\n");
        out_ = nullptr;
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
    QTextBlockFormat paragraphFormatOf(const QTextBlock& block) const;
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
    void writeBlock(const QTextBlock& block, int depth, const char* end);
    void writeParagraphFormat(const QTextBlock& block, int depth);
    void writeListText(const QTextBlock& block, const QTextList* list);
    void writeRuns(const QTextBlock& block);
    void writeImage(const QTextImageFormat& format);
    // A character that stands for bytes kept from the file (Preserved.h); false if not.
    bool writeKept(const QTextCharFormat& format, int formatIndex, const QString& text);
    void writeKeptOne(const QTextCharFormat& format, int formatIndex);
    const QByteArray& characterProperties(const QTextFormat& format, int formatIndex);

    const QTextDocument& document_;
    const QTextDocument& resources_;
    Tables tables_;
    QString defaultFamily_;
    int defaultHalfPoints_ = kDefaultFontHalfPoints;
    bool wholeDocument_ = true;
    WriterStream* out_ = nullptr;
    // Control words of each character format the document uses, by format index.
    QHash<int, QByteArray> characterCache_;
    std::optional<Piece> piece_;
};

// True when writing the range straight from the document gives what a copy of it holds:
// the range lies in the document's top level with whole tables only, or inside one cell.
bool isPieceWritable(const QTextDocument& document, int start, int end);

int listLevel(const QTextListFormat& format);

} // namespace quillstow::rtf::writer
