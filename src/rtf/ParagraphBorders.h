#pragma once

#include <QColor>
#include <QTextFrameFormat>

#include <array>

class QTextBlockFormat;
class QTextDocument;

namespace quillstow::rtf {

// One side of a paragraph's border (\brdrt, \brdrl, \brdrb, \brdrr).
struct ParagraphBorder {
    QTextFrameFormat::BorderStyle style = QTextFrameFormat::BorderStyle_None;
    int width = 0;  // twips; 0 for a hairline
    QColor color;   // invalid for automatic
    int spacing = 0; // twips between the border and the text

    bool isPresent() const { return style != QTextFrameFormat::BorderStyle_None; }
    // The spacing as word processors set it, in whole points: the file's twips are kept.
    int laidOutSpacing() const { return spacing / 20 * 20; }
    bool operator==(const ParagraphBorder&) const = default;
};

// Top, left, bottom and right, as BorderSide numbers them.
using ParagraphBorders = std::array<ParagraphBorder, 4>;

ParagraphBorders paragraphBorders(const QTextBlockFormat& format);
// True when any paragraph of the document has a border (found in its format collection).
bool hasParagraphBorders(const QTextDocument& document);
// Keeps the sides that are present in the format's kParagraphBorders; none clears it.
void setParagraphBorders(QTextBlockFormat& format, const ParagraphBorders& borders);

} // namespace quillstow::rtf
