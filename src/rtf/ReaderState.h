#pragma once

#include "rtf/ControlWords.h"
#include "rtf/FormatProperties.h"
#include "rtf/StateFields.h"
#include "rtf/Tables.h"
#include "units/Twips.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QTextOption>

#include <cstdint>
#include <optional>

class QTextBlockFormat;
class QTextCharFormat;

namespace quillstow::rtf {

// Where the text of the current group goes.
enum class Destination : std::uint8_t {
    Text,             // the document
    Skip,             // nowhere: ignorable or unknown destinations
    FontTable,
    ColorTable,
    Info,             // only its \title is kept
    Title,
    FieldInstruction,
    Picture,
    ListTable,
    ListDefinition,
    ListLevel,
    LevelText,
    ListOverrideTable,
    ListOverride,
    OldList,          // \pn: an older list definition for the paragraph
    ShapeInstance,    // a shape's properties: only a picture property is read
    ShapeProperty,
    ShapePropertyName,
    Note,             // a footnote's or endnote's text: kept for its mark's tool tip
    UnicodePair,      // \upr: text in two forms; only the Unicode one (\ud) is read
    Object,           // an embedded object: only its \result is shown
    ListText,         // \listtext: the marker for readers without lists, kept in case no list defines it
    OldListBefore,    // \pntxtb: the text before an older list's number
    OldListAfter,     // \pntxta: the text after it
};

struct CharState {
    bool bold = false;
    bool italic = false;
    bool strike = false;
    bool caps = false;
    bool smallCaps = false;
    bool hidden = false;
    bool shownOnly = false;     // shown from a group the document keeps verbatim
    bool rightToLeft = false;   // \rtlch: a right-to-left run
    bool doubleStrike = false;  // \striked1: struck through twice
    std::uint8_t underline = 0; // an UnderlineKind
    std::int8_t vertical = 0;   // 1 superscript, -1 subscript
    int raise = 0;              // \up, \dn: half-points above the baseline, below when less than 0
    int scale = 100;            // \charscalex: the letters' width, in percent
    int spacing = 0;            // \expndtw: twips added between letters
    int font = -1;              // index into the font table, -1 for the default font
    int halfPoints = 24;
    int foreground = 0;         // index into the colour table, 0 for automatic
    int background = 0;
    bool automaticColor = false; // \cf0 said so: the text's colour is the reader's own
    int style = -1;             // \csN: the character style, -1 when none is named
    QString anchor;             // hyperlink target, empty when none
    QString link;               // that link's whole field instruction, as the file gave it

    // What is compared and hashed: every member (StateFields.h).
    auto fields() const
    {
        return std::tie(bold, italic, strike, caps, smallCaps, hidden, shownOnly, rightToLeft, doubleStrike, underline,
                        vertical, raise, scale, spacing, font, halfPoints, foreground, background, automaticColor,
                        style, anchor, link);
    }
    bool operator==(const CharState& other) const { return sameFields(*this, other); }
    friend size_t qHash(const CharState& state, size_t seed = 0) noexcept { return hashFields(state, seed); }
};
static_assert(listsEveryMember<CharState>());

struct TabStop {
    int position = 0; // twips
    QTextOption::TabType type = QTextOption::LeftTab;
    std::uint8_t leader = 0; // a TabLeader
    auto fields() const { return std::tie(position, type, leader); } // StateFields.h
    bool operator==(const TabStop& other) const { return sameFields(*this, other); }
};
static_assert(listsEveryMember<TabStop>());

struct ParaState {
    Qt::Alignment alignment = Qt::AlignLeft;
    int leftIndent = 0; // all lengths in twips
    int rightIndent = 0;
    int firstIndent = 0;
    bool leftGiven = false;  // \li given: a list's level gives the indents a paragraph leaves out
    bool firstGiven = false; // \fi given
    int spaceBefore = 0;
    int spaceAfter = 0;
    int lineSpacing = 0;
    bool lineMultiple = false;
    bool pageBreakBefore = false;
    std::int8_t widowControl = -1; // \widctlpar 1, \nowidctlpar 0: no first or last line alone on a page
    bool keepTogether = false; // \keep: all its lines on one page
    bool keepWithNext = false; // \keepn: on the page of the paragraph after it
    bool contextualSpacing = false; // \contextualspace: no space beside paragraphs of its style
    std::int8_t outlineLevel = -1; // \outlinelevelN, -1 when not given
    int style = -1;                // \sN: the paragraph style, -1 when none is named
    bool inTable = false;
    int tableDepth = 1;
    int listOverride = 0; // \lsN, 0 when the paragraph is in no list
    int listLevel = 0;
    bool listContinuation = false; // \pnlvlcont: in the list, without a number
    QList<TabStop> tabs;
    QTextOption::TabType pendingTabType = QTextOption::LeftTab;
    std::uint8_t pendingLeader = 0;
    bool rightToLeft = false; // \rtlpar
    int shading = 0;          // \cbpat: a colour table index
    int shadingShare = 0;     // \shading: the pattern colour's share, in hundredths of a percent
    int shadingPattern = 0;   // \cfpat: the pattern colour, a colour table index
    std::array<BorderLine, 4> borders{}; // \brdrt, \brdrl, \brdrb, \brdrr, by BorderSide
    std::int8_t borderTarget = -1;       // the side \brdr* words describe, 4 for \box

    // What is compared and hashed: every member (StateFields.h).
    auto fields() const
    {
        return std::tie(alignment, leftIndent, rightIndent, firstIndent, leftGiven, firstGiven, spaceBefore,
                        spaceAfter, lineSpacing, lineMultiple, pageBreakBefore, widowControl, keepTogether,
                        keepWithNext, contextualSpacing, outlineLevel, style, inTable, tableDepth, listOverride, listLevel,
                        listContinuation, tabs, pendingTabType, pendingLeader, rightToLeft, shading, shadingShare,
                        shadingPattern, borders, borderTarget);
    }
    bool operator==(const ParaState& other) const { return sameFields(*this, other); }
    friend size_t qHash(const ParaState& state, size_t seed = 0) noexcept { return hashFields(state, seed); }
};
static_assert(listsEveryMember<ParaState>());

// The state a group of the file opens with: its formatting and destination, and what
// closing it finishes.
struct GroupState {
    CharState chr;
    ParaState para;
    Destination dest = Destination::Text;
    int unicodeSkip = 1;
    bool opensField = false;
    bool opensPicture = false;
    bool opensFont = false;
    bool opensList = false;
    bool opensOverride = false;
    bool opensOldList = false;
    bool opensVerbatim = false; // the group is kept as its bytes
    bool opensFontTable = false;
    bool fieldInText = false;   // a field of the document's text, not of a kept group
    Word keptWord = Word::Unknown;
    qsizetype start = 0;        // offset of the group's brace
    qsizetype keptStart = 0;    // where its kept bytes start after the brace, when not at once
    bool inTextBox = false;     // in a shape's text (\shptxt): its paragraphs are lines of the host's
    int keptFrom = 0;           // the document position where the kept group began
};

struct FontEntry {
    QString name;
    int charset = -1; // -1 when the font names none
    int codePage = 0; // 0: the document's code page
    Word family = Word::Fnil;
};

// The document-wide tables that formatting words refer to by number.
struct DocumentTables {
    QHash<int, FontEntry> fonts;
    QList<QColor> colors; // entry 0 is usually "automatic" (invalid)
    int defaultFont = 0;
};

// Applies a character formatting word; false when the word is not one.
bool applyCharacterWord(CharState& state, Word word, int param, const DocumentTables& tables);
// Applies a paragraph formatting word; false when the word is not one.
bool applyParagraphWord(ParaState& state, Word word, int param);


QTextCharFormat charFormat(const CharState& state, const DocumentTables& tables);
// How a paragraph stands in a list: its level, and the indents the level gives a paragraph
// that names none of its own.
struct ListPlacement {
    int level = 0;
    std::optional<int> leftIndent;
    std::optional<int> firstIndent;
};

// The format of a paragraph; `list` for one that a list of the file numbers.
QTextBlockFormat blockFormat(const ParaState& state, const DocumentTables& tables, const ListPlacement* list = nullptr);

// Twips as the pixels Qt's text layout uses (96 per inch), unrounded.
using units::twipsToPixels;

} // namespace quillstow::rtf
