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
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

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
// only on the document.
class Tables final {
public:
    explicit Tables(const QString& defaultFamily) { fontIndex(defaultFamily); }

    int fontIndex(const QString& family)
    {
        auto it = fonts_.constFind(family);
        if (it != fonts_.cend())
            return *it;
        const int index = int(fontNames_.size());
        fonts_.insert(family, index);
        fontNames_.push_back(family);
        return index;
    }
    // Index into the colour table; entry 0 is the reader's automatic colour.
    int colorIndex(const QColor& color)
    {
        const QRgb rgb = color.rgb() & 0xffffff;
        auto it = colors_.constFind(rgb);
        if (it != colors_.cend())
            return *it;
        const int index = int(colorValues_.size()) + 1;
        colors_.insert(rgb, index);
        colorValues_.push_back(rgb);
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

    const std::vector<QString>& fontNames() const { return fontNames_; }
    const std::vector<QRgb>& colors() const { return colorValues_; }
    const std::vector<const QTextList*>& lists() const { return listOrder_; }

private:
    QHash<QString, int> fonts_;
    std::vector<QString> fontNames_;
    QHash<QRgb, int> colors_;
    std::vector<QRgb> colorValues_;
    QHash<const QTextList*, int> lists_;
    std::vector<const QTextList*> listOrder_;
};

class DocumentWriter final {
public:
    DocumentWriter(const QTextDocument& document, const QTextDocument& resources)
        : document_(document)
        , resources_(resources)
        , tables_(document.defaultFont().family())
        , defaultFamily_(document.defaultFont().family())
    {
        const QFont font = document.defaultFont();
        defaultHalfPoints_ = font.pointSizeF() > 0 ? halfPoints(font.pointSizeF()) : kDefaultFontHalfPoints;
    }

    QByteArray run()
    {
        // The body first: it fills the font, colour and list tables the header lists.
        QByteArray body;
        body.reserve(document_.characterCount() * 2 + 1024);
        {
            WriterStream stream(body);
            out_ = &stream;
            writeFrame(document_.rootFrame(), 0, nullptr, kDefaultTextWidthTwips);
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
    void writeHeader();
    void writeListTable();
    void writeFrame(const QTextFrame* frame, int depth, const char* lastEnd, int widthTwips);
    void writeTable(const QTextTable* table, int depth, int widthTwips);
    void writeRowDefinition(const QTextTable* table, int row, const std::vector<int>& edges);
    void writeBlock(const QTextBlock& block, int depth, const char* end);
    void writeParagraphFormat(const QTextBlock& block, int depth);
    void writeListText(const QTextBlock& block, const QTextList* list);
    void writeRuns(const QTextBlock& block);
    void writeImage(const QTextImageFormat& format);
    const QByteArray& characterProperties(const QTextFormat& format, int formatIndex);

    const QTextDocument& document_;
    const QTextDocument& resources_;
    Tables tables_;
    QString defaultFamily_;
    int defaultHalfPoints_ = kDefaultFontHalfPoints;
    WriterStream* out_ = nullptr;
    // Control words of each character format the document uses, by format index.
    QHash<int, QByteArray> characterCache_;
};

int listLevel(const QTextListFormat& format);

} // namespace quillstow::rtf::writer
