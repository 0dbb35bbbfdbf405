#include "rtf/Reader.h"

#include <QRegularExpression>
#include <QTextCursor>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <optional>

// The reader's destinations: the tables, lists, pictures, fields and shapes that a group
// can start, and what their words and text do.
namespace quillstow::rtf {
namespace {

// Destinations the writer makes again from the document; every other one the document
// keeps as it came.
bool writtenAgain(Word word)
{
    switch (word) {
    case Word::Fonttbl: case Word::Colortbl: case Word::Listtable: case Word::Listoverridetable:
    case Word::Listtext: case Word::Pntext: case Word::Pn: case Word::Field: case Word::Fldinst:
    case Word::Fldrslt: case Word::Nesttableprops: case Word::Nonesttables: case Word::Shpinst:
    case Word::Shprslt: case Word::Sp: case Word::Sn: case Word::Sv: case Word::Result:
    case Word::Title: case Word::Upr: case Word::Ud:
        return true;
    default:
        return false;
    }
}

} // namespace

namespace {

static_assert(unsigned(Destination::OldListAfter) < 32, "a rule's parents are a 32-bit mask");

constexpr std::uint32_t in(std::initializer_list<Destination> parents)
{
    std::uint32_t mask = 0;
    for (const Destination parent : parents)
        mask |= 1u << unsigned(parent);
    return mask;
}

constexpr std::uint32_t kAnyParent = ~0u;
constexpr std::optional<Destination> kParentsOwn = std::nullopt;

} // namespace

// What each destination word starts, and where: a word in a parent its rule does not name
// starts nothing, and its group is skipped. The first rule that fits holds.
struct Reader::DestinationRule {
    Word word;
    std::uint32_t parents;                 // a mask of Destination values
    std::optional<Destination> target;     // nullopt: the parent's own destination goes on
    bool (*enter)(Reader&, GroupState&, Destination parent) = nullptr; // false: skipped after all
};

const Reader::DestinationRule Reader::kDestinationRules[] = {
    {Word::Fonttbl, in({Destination::Text}), Destination::FontTable,
     [](Reader&, GroupState& s, Destination) {
         s.opensFontTable = true;
         return true;
     }},
    {Word::Footnote, in({Destination::Text}), Destination::Note,
     [](Reader& r, GroupState&, Destination) { r.m_notes.begin(); return true; }},
    {Word::Object, in({Destination::Text}), Destination::Object},
    {Word::Result, in({Destination::Object}), Destination::Text},
    {Word::Colortbl, in({Destination::Text}), Destination::ColorTable,
     [](Reader& r, GroupState&, Destination) {
         r.m_colorTable.begin();
         return true;
     }},
    {Word::Info, in({Destination::Text}), Destination::Info},
    {Word::Title, in({Destination::Info}), Destination::Title,
     [](Reader& r, GroupState&, Destination) { r.m_info.beginTitle(); return true; }},
    {Word::Field, kAnyParent, kParentsOwn,
     [](Reader& r, GroupState& s, Destination parent) {
         r.beginField();
         s.fieldInText = parent == Destination::Text && r.m_kept.depth() == 0 && r.m_stack.overflow() == 0;
         return true;
     }},
    {Word::Fldinst, in({Destination::Text, Destination::FieldInstruction}), Destination::FieldInstruction},
    // A note's field shows its result as note text; a link's result takes its target.
    {Word::Fldrslt, in({Destination::Note}), Destination::Note},
    {Word::Fldrslt, in({Destination::Text}), Destination::Text,
     [](Reader& r, GroupState&, Destination) { r.beginFieldResult(); return true; }},
    // An inner table's row end and its definition: the row ends a line of its own, and any
    // text a writer put here is shown.
    {Word::Nesttableprops, in({Destination::Text}), Destination::Text},
    {Word::Listtext, in({Destination::Text}), Destination::ListText,
     [](Reader& r, GroupState&, Destination) { r.m_lists.setMarkerText({}); return true; }},
    {Word::Pntxtb, in({Destination::OldList}), Destination::OldListBefore},
    {Word::Pntxta, in({Destination::OldList}), Destination::OldListAfter},
    {Word::Upr, in({Destination::Text}), Destination::UnicodePair},
    {Word::Ud, in({Destination::UnicodePair}), Destination::Text},
    {Word::Shppict, kAnyParent, kParentsOwn}, // the picture inside is the one to show
    {Word::Pict, in({Destination::Text}), Destination::Picture,
     [](Reader& r, GroupState& s, Destination) {
         s.opensPicture = true;
         r.m_picture.begin();
         return true;
     }},
    {Word::Listtable, in({Destination::Text}), Destination::ListTable},
    {Word::List, in({Destination::ListTable}), Destination::ListDefinition,
     [](Reader& r, GroupState& s, Destination) {
         s.opensList = true;
         r.m_lists.beginList();
         return true;
     }},
    {Word::Listlevel, in({Destination::ListDefinition}), Destination::ListLevel,
     [](Reader& r, GroupState&, Destination) { r.m_lists.beginLevel(); return true; }},
    {Word::Leveltext, in({Destination::ListLevel}), Destination::LevelText},
    {Word::Listoverridetable, in({Destination::Text}), Destination::ListOverrideTable},
    {Word::Lfolevel, in({Destination::ListOverride}), Destination::ListOverride,
     [](Reader& r, GroupState&, Destination) { r.m_lists.beginOverrideLevel(); return true; }},
    {Word::Listoverride, in({Destination::ListOverrideTable}), Destination::ListOverride,
     [](Reader& r, GroupState& s, Destination) {
         s.opensOverride = true;
         r.m_lists.beginOverride();
         return true;
     }},
    {Word::Pn, in({Destination::Text}), Destination::OldList,
     [](Reader& r, GroupState& s, Destination) {
         s.opensOldList = true;
         r.m_oldList.begin();
         return true;
     }},
    // A shape is read for its picture alone: the picture property inside its instructions,
    // or else the result a writer left for readers without shapes.
    {Word::Shp, in({Destination::Text}), Destination::Text,
     [](Reader& r, GroupState&, Destination) {
         r.m_shape.begin(int(r.m_stack.size()));
         return true;
     }},
    // A text box's text, in a shape or an older drawing object, is shown where it stands.
    {Word::Shptxt, in({Destination::Text, Destination::ShapeInstance}), Destination::Text,
     [](Reader&, GroupState& s, Destination) {
         s.inTextBox = true;
         return true;
     }},
    {Word::Dptxbxtext, in({Destination::Text, Destination::ShapeInstance}), Destination::Text,
     [](Reader&, GroupState& s, Destination) {
         s.inTextBox = true;
         return true;
     }},
    {Word::Shpinst, in({Destination::Text}), Destination::ShapeInstance},
    {Word::Sp, in({Destination::ShapeInstance}), Destination::ShapeProperty},
    {Word::Sn, in({Destination::ShapeProperty}), Destination::ShapePropertyName,
     [](Reader& r, GroupState&, Destination) { r.m_shape.beginPropertyName(); return true; }},
    {Word::Sv, in({Destination::ShapeProperty}), Destination::Text,
     [](Reader& r, GroupState&, Destination) { return r.m_shape.valueShown(); }},
    {Word::Shprslt, in({Destination::Text}), Destination::Text,
     [](Reader& r, GroupState&, Destination) { return r.m_shape.resultShown(); }},
};

void Reader::destinationWord(Word word)
{
    GroupState& s = state();
    const Destination parent = s.dest;
    s.dest = Destination::Skip;
    if (parent == Destination::Text && !writtenAgain(word))
        keepGroup(s, word);
    const std::uint32_t parentBit = 1u << unsigned(parent);
    const auto rule = std::find_if(std::begin(kDestinationRules), std::end(kDestinationRules),
                                   [&](const DestinationRule& r) { return r.word == word && (r.parents & parentBit); });
    if (rule == std::end(kDestinationRules))
        return;
    const Destination target = rule->target.value_or(parent);
    if (rule->enter && !rule->enter(*this, s, parent))
        return;
    s.dest = target;
}

bool Reader::structureWord(Word word, int param)
{
    switch (state().dest) {
    case Destination::Picture: m_picture.word(word, param); return true;
    case Destination::ListDefinition:
        if (word == Word::Listid)
            m_lists.setListId(param);
        return true;
    case Destination::ListLevel: m_lists.levelWord(word, param); return true;
    case Destination::ListOverride: m_lists.overrideWord(word, param); return true;
    case Destination::OldList: m_oldList.word(word, param); return true;
    case Destination::ShapeInstance: m_shape.word(word, param); return true;
    case Destination::ListTable:
    case Destination::ListOverrideTable:
    case Destination::Info:
    case Destination::ShapeProperty:
    case Destination::ShapePropertyName: return true;
    default: return false;
    }
}

void Reader::finishPicture()
{
    const GroupState& s = state();
    PictureReader::Placed placed = m_picture.finish(*m_cursor.document());
    placed.size = m_shape.pictureSize(placed.size);
    if (!s.chr.hidden) {
        flushKept();
        m_kept.startBody();
        // A picture is kept as it came: the group that holds it rides on it (Preserved.h).
        m_builder.appendImage(placed.name, placed.size.width(), placed.size.height(), s.para,
                             m_kept.depth() > 0);
    }
}

void Reader::beginField()
{
    if (m_fields.begin())
        state().opensField = true;
}

void Reader::beginFieldResult()
{
    if (!m_fields.open())
        return;
    const QString target = m_fields.linkTarget();
    if (!target.isEmpty()) {
        state().chr.anchor = target;
        state().chr.link = m_fields.instruction();
        return;
    }
    // Any other field is kept whole, its result shown: the field's group is the parent.
    if (m_stack.size() < 3 || m_kept.depth() > 0)
        return;
    GroupState& field = m_stack.parent();
    if (!field.opensField || !field.fieldInText)
        return;
    flushKept();
    m_kept.open(field, Word::Field);
}

void Reader::finishField(GroupState& closing)
{
    // A field without a result is kept here, when it is no link.
    if (closing.fieldInText && !closing.opensVerbatim && m_kept.depth() == 0 && m_fields.keptWithoutResult()) {
        flushKept();
        m_kept.open(closing, Word::Field);
    }
    m_fields.end();
}

} // namespace quillstow::rtf
