#pragma once

#include "rtf/ControlWords.h"
#include "rtf/FormatProperties.h"
#include "rtf/StateFields.h"

#include <QByteArrayView>
#include <QTextFrameFormat>

#include <array>
#include <cstdint>
#include <stop_token>
#include <vector>

namespace quillstow::rtf {

// One border line as the file gives it: \brdrs (or another style), \brdrw, \brdrcf.
struct BorderLine {
    std::uint8_t style = QTextFrameFormat::BorderStyle_None;
    int width = 0; // twips
    int color = 0; // index into the colour table, 0 for automatic
    int spacing = 0; // \brsp: between a paragraph's border and its text, twips
    bool given = false; // named by the file, so it stands even as "none"

    bool present() const { return style != QTextFrameFormat::BorderStyle_None; }
    auto fields() const { return std::tie(style, width, color, spacing, given); } // StateFields.h
    bool operator==(const BorderLine& other) const { return sameFields(*this, other); }
};
static_assert(listsEveryMember<BorderLine>());

// \trftsWidth's unit for a width in twips.
inline constexpr int kWidthInTwips = 3;

enum BorderSide : std::uint8_t { Top, Left, Bottom, Right, InsideHorizontal, InsideVertical };

struct CellDefinition {
    int right = 0; // \cellx: the cell's right edge, in twips from the margin
    bool mergeFirst = false;  // \clmgf
    bool mergeNext = false;   // \clmrg: part of the cell on its left
    bool vmergeFirst = false; // \clvmgf
    bool vmergeNext = false;  // \clvmrg: part of the cell above
    std::array<BorderLine, 4> borders{}; // by BorderSide, top to right
    int shading = 0; // \clcbpat
    std::uint8_t verticalAlignment = 0; // 0 top, 1 centre, 2 bottom
    std::array<int, 4> padding{-1, -1, -1, -1}; // \clpad*, by BorderSide, -1 when not given
    std::uint8_t textFlow = 0; // a CellTextFlow: \cltxbtlr, \cltxtbrl

    bool operator==(const CellDefinition&) const = default;
};

// What \trowd starts: the cells of a row and the row's own properties. They hold until the
// next \trowd, so rows that give none repeat the row before.
struct RowDefinition {
    std::vector<CellDefinition> cells;
    CellDefinition pending; // the words before the next \cellx
    std::array<BorderLine, 6> borders{}; // \trbrdr*, by BorderSide
    int alignment = 0; // 0 left, 1 centre, 2 right
    int gap = -1;      // \trgaph, -1 when not given
    int left = 0;      // \trleft
    std::array<int, 4> padding{-1, -1, -1, -1}; // \trpadd*, by BorderSide, -1 when not given
    bool header = false;
    bool keepTogether = false; // \trkeep: the row is not broken across pages
    int width = 0;     // \trwWidth, in the unit \trftsWidth names
    int widthUnit = 0; // \trftsWidth: 3 for twips
    std::int8_t borderTarget = -1; // what \brdr* words describe: 0-3 a cell side, 4-9 a row side

    bool operator==(const RowDefinition&) const = default;
};

// Applies a border word (\brdrs and the other styles, \brdrw, \brdrcf) to a line.
void applyBorderWord(BorderLine& line, Word word, int param);

// Applies a row definition word (\trowd, \cellx, \clmgf, \brdrs, ...); false when it is not one.
bool applyRowWord(RowDefinition& row, Word word, int param);

// The shape of a whole table, read ahead from the file before the table is built, so it
// is made once at its size: Qt's tables cost their whole size at each change of it.
struct TablePlan {
    struct Row {
        int definition = 0; // index into definitions
        int cells = 0;      // \cell words in the row
    };
    struct Span {
        int row = 0;
        int column = 0;
        int rows = 1;
        int columns = 1;
    };
    std::vector<RowDefinition> definitions; // rows share them while they repeat
    std::vector<std::vector<int>> startColumns; // by definition: each cell's first column
    std::vector<Row> rows;
    std::vector<int> edges; // each column's right edge, twips
    int leftEdge = 0;
    int columns = 1;
    std::vector<Span> merges; // cells that span more than one column or row

    const RowDefinition& definitionOf(int row) const { return definitions[std::size_t(rows[std::size_t(row)].definition)]; }
    // The column that the row's nth cell starts in.
    int column(int row, int cell) const;
};

// Reads a table's rows from `from` to where its content ends (text outside a table at the
// outer level): `current` is the row definition in force there, `cells` the \cell words
// of the first row already read, `inTable` whether the paragraph there is in the table. A
// requested `stop` ends the look ahead where it stands.
TablePlan planTable(QByteArrayView input, qsizetype from, const RowDefinition& current, int cells, bool inTable,
                    std::stop_token stop = {});

} // namespace quillstow::rtf
