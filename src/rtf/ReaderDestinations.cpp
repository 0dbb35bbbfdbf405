#include "rtf/Reader.h"

#include "rtf/Limits.h"

#include <QRegularExpression>
#include <QTextCursor>

// The reader's destinations: the tables, lists, pictures, fields and shapes that a group
// can start, and what their words and text do.
namespace quillstow::rtf {
namespace {

// The target of a HYPERLINK field instruction: its address, with "#name" for \l.
QString hyperlinkTarget(const QString& instruction)
{
    // HYPERLINK "address" with switches: \l "name" names a place in the document (a
    // bookmark), alone or after the address; \o, \t and the others take arguments we skip.
    static const QRegularExpression argument(QStringLiteral("\"([^\"]*)\"|(\\\\[a-zA-Z]|[^\\s\"]+)"));
    QStringView rest = QStringView(instruction).trimmed();
    if (!rest.startsWith(u"HYPERLINK", Qt::CaseInsensitive))
        return {};
    rest = rest.sliced(9);
    if (!rest.isEmpty() && !rest.front().isSpace())
        return {};
    QString address;
    QString place;
    bool haveAddress = false;
    QString pendingSwitch;
    for (auto it = argument.globalMatch(rest); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const bool quoted = match.hasCaptured(1);
        QString value = quoted ? match.captured(1) : match.captured(2);
        if (!quoted && value.startsWith(u'\\')) {
            pendingSwitch = value.right(1).toLower();
            continue;
        }
        value.replace(QLatin1String("\\\\"), QLatin1String("\\")); // field codes double their backslashes
        if (pendingSwitch == u"l")
            place = value;
        else if (pendingSwitch.isEmpty() && !haveAddress) {
            address = value;
            haveAddress = true;
        }
        pendingSwitch.clear();
    }
    if (!place.isEmpty())
        return address + u'#' + place;
    return address;
}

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

void Reader::destinationWord(Word word)
{
    GroupState& s = state();
    const Destination parent = s.dest;
    s.dest = Destination::Skip;
    if (parent == Destination::Text && !writtenAgain(word))
        keepGroup(s, word);
    switch (word) {
    case Word::Fonttbl:
        if (parent == Destination::Text) {
            s.dest = Destination::FontTable;
            s.opensFontTable = true;
        }
        return;
    case Word::Footnote:
        if (parent == Destination::Text) {
            s.dest = Destination::Note;
            noteText_.clear();
        }
        return;
    case Word::Object:
        if (parent == Destination::Text)
            s.dest = Destination::Object;
        return;
    case Word::Result:
        if (parent == Destination::Object)
            s.dest = Destination::Text;
        return;
    case Word::Colortbl:
        if (parent == Destination::Text) {
            s.dest = Destination::ColorTable;
            tables_.colors.clear();
            red_ = green_ = blue_ = -1;
        }
        return;
    case Word::Info:
        if (parent == Destination::Text)
            s.dest = Destination::Info;
        return;
    case Word::Title:
        if (parent == Destination::Info) {
            s.dest = Destination::Title;
            title_.clear();
        }
        return;
    case Word::Field:
        s.dest = parent;
        beginField();
        s.fieldInText = parent == Destination::Text && verbatimDepth_ == 0 && overflowDepth_ == 0;
        return;
    case Word::Fldinst:
        if (parent == Destination::Text || parent == Destination::FieldInstruction)
            s.dest = Destination::FieldInstruction;
        return;
    case Word::Fldrslt:
        if (parent == Destination::Note) {
            s.dest = parent;
        } else if (parent == Destination::Text) {
            s.dest = Destination::Text;
            beginFieldResult();
        }
        return;
    case Word::Nesttableprops:
        // An inner table's row end and its definition: the row ends a line of its own,
        // and any text a writer put here is shown.
        if (parent == Destination::Text)
            s.dest = Destination::Text;
        return;
    case Word::Listtext:
        if (parent == Destination::Text) {
            s.dest = Destination::ListText;
            lists_.setMarkerText({});
        }
        return;
    case Word::Pntxtb:
    case Word::Pntxta:
        if (parent == Destination::OldList)
            s.dest = word == Word::Pntxtb ? Destination::OldListBefore : Destination::OldListAfter;
        return;
    case Word::Upr:
        if (parent == Destination::Text)
            s.dest = Destination::UnicodePair;
        return;
    case Word::Ud:
        if (parent == Destination::UnicodePair)
            s.dest = Destination::Text;
        return;
    case Word::Shppict:
        s.dest = parent; // the picture inside is the one to show
        return;
    case Word::Pict:
        if (parent == Destination::Text) {
            s.dest = Destination::Picture;
            s.opensPicture = true;
            picture_.begin();
        }
        return;
    case Word::Listtable:
        if (parent == Destination::Text)
            s.dest = Destination::ListTable;
        return;
    case Word::List:
        if (parent == Destination::ListTable) {
            s.dest = Destination::ListDefinition;
            s.opensList = true;
            lists_.beginList();
        }
        return;
    case Word::Listlevel:
        if (parent == Destination::ListDefinition) {
            s.dest = Destination::ListLevel;
            lists_.beginLevel();
        }
        return;
    case Word::Leveltext:
        if (parent == Destination::ListLevel)
            s.dest = Destination::LevelText;
        return;
    case Word::Listoverridetable:
        if (parent == Destination::Text)
            s.dest = Destination::ListOverrideTable;
        return;
    case Word::Listoverride:
        if (parent == Destination::ListOverrideTable) {
            s.dest = Destination::ListOverride;
            s.opensOverride = true;
            lists_.beginOverride();
        }
        return;
    case Word::Pn:
        if (parent == Destination::Text) {
            s.dest = Destination::OldList;
            s.opensOldList = true;
            oldListStyle_ = QTextListFormat::ListStyleUndefined;
            oldListLevel_ = 0;
            oldListStart_ = 1;
            oldListContinues_ = false;
            oldListBefore_.clear();
            oldListAfter_.clear();
        }
        return;
    // A shape is read for its picture alone: the picture property inside its
    // instructions, or else the result a writer left for readers without shapes.
    case Word::Shp:
        if (parent == Destination::Text) {
            s.dest = parent;
            shapeHasPicture_ = false;
            shapeDepth_ = int(stack_.size());
            shapeBounds_ = {};
        }
        return;
    // A text box's text, in a shape or an older drawing object, is shown where it stands.
    case Word::Shptxt:
    case Word::Dptxbxtext:
        if (parent == Destination::Text || parent == Destination::ShapeInstance)
            s.dest = Destination::Text;
        return;
    case Word::Shpinst:
        if (parent == Destination::Text)
            s.dest = Destination::ShapeInstance;
        return;
    case Word::Sp:
        if (parent == Destination::ShapeInstance)
            s.dest = Destination::ShapeProperty;
        return;
    case Word::Sn:
        if (parent == Destination::ShapeProperty) {
            s.dest = Destination::ShapePropertyName;
            shapeProperty_.clear();
        }
        return;
    case Word::Sv:
        if (parent == Destination::ShapeProperty && shapeProperty_.trimmed() == u"pib") {
            s.dest = Destination::Text;
            shapeHasPicture_ = true;
        }
        return;
    case Word::Shprslt:
        if (parent == Destination::Text && !shapeHasPicture_)
            s.dest = parent;
        return;
    default:
        return;
    }
}

bool Reader::structureWord(Word word, int param)
{
    switch (state().dest) {
    case Destination::Picture: picture_.word(word, param); return true;
    case Destination::ListDefinition:
        if (word == Word::Listid)
            lists_.setListId(param);
        return true;
    case Destination::ListLevel: lists_.levelWord(word, param); return true;
    case Destination::ListOverride: lists_.overrideWord(word, param); return true;
    case Destination::OldList: oldListWord(word, param); return true;
    case Destination::ShapeInstance:
        switch (word) {
        case Word::Shpleft: shapeBounds_.left = param; break;
        case Word::Shpright: shapeBounds_.right = param; break;
        case Word::Shptop: shapeBounds_.top = param; break;
        case Word::Shpbottom: shapeBounds_.bottom = param; break;
        default: break;
        }
        return true;
    case Destination::ListTable:
    case Destination::ListOverrideTable:
    case Destination::Info:
    case Destination::ShapeProperty:
    case Destination::ShapePropertyName: return true;
    default: return false;
    }
}

void Reader::oldListWord(Word word, int param)
{
    switch (word) {
    case Word::Pnlvlblt: oldListStyle_ = QTextListFormat::ListDisc; return;
    case Word::Pnlvlbody:
        if (oldListStyle_ == QTextListFormat::ListStyleUndefined)
            oldListStyle_ = QTextListFormat::ListDecimal;
        return;
    case Word::Pnlvl:
        oldListLevel_ = std::clamp(param - 1, 0, limits::kMaxListLevels - 1);
        if (oldListStyle_ == QTextListFormat::ListStyleUndefined)
            oldListStyle_ = QTextListFormat::ListDecimal;
        return;
    case Word::Pndec: oldListStyle_ = QTextListFormat::ListDecimal; return;
    case Word::Pnucltr: oldListStyle_ = QTextListFormat::ListUpperAlpha; return;
    case Word::Pnlcltr: oldListStyle_ = QTextListFormat::ListLowerAlpha; return;
    case Word::Pnucrm: oldListStyle_ = QTextListFormat::ListUpperRoman; return;
    case Word::Pnlcrm: oldListStyle_ = QTextListFormat::ListLowerRoman; return;
    case Word::Pnlvlcont:
        oldListStyle_ = QTextListFormat::ListStyleUndefined;
        oldListContinues_ = true;
        return;
    case Word::Pnstart: oldListStart_ = std::max(param, 0); return;
    default: return;
    }
}

void Reader::finishOldList()
{
    // The \pn group sits inside the paragraph it describes: the list goes to its parent.
    if (stack_.size() < 2)
        return;
    ParaState& para = stack_[stack_.size() - 2].para;
    para.listContinuation = oldListContinues_;
    if (oldListStyle_ == QTextListFormat::ListStyleUndefined)
        return;
    para.listOverride = lists_.oldStyleList(oldListStyle_, oldListLevel_, oldListStart_, oldListBefore_,
                                            oldListAfter_.isEmpty() && oldListBefore_.isEmpty() ? u"."_qs : oldListAfter_);
    para.listLevel = oldListLevel_;
}

void Reader::finishPicture()
{
    const GroupState& s = state();
    PictureReader::Placed placed = picture_.finish(*cursor_.document());
    // A shape's picture fills the shape, whatever its own size.
    if (shapeDepth_ > 0 && shapeHasPicture_ && shapeBounds_.isValid())
        placed.size = QSizeF(std::min(twipsToPixels(shapeBounds_.width()), qreal(limits::kMaxPictureSide)),
                             std::min(twipsToPixels(shapeBounds_.height()), qreal(limits::kMaxPictureSide)));
    if (!s.chr.hidden) {
        flushKept();
        bodyStarted_ = true;
        // A picture is kept as it came: the group that holds it rides on it (Preserved.h).
        builder_.appendImage(placed.name, placed.size.width(), placed.size.height(), s.para,
                             verbatimDepth_ > 0);
    }
}

void Reader::beginField()
{
    if (fieldInstructions_.size() >= std::size_t(limits::kMaxGroupDepth))
        return;
    fieldInstructions_.emplace_back();
    state().opensField = true;
}

void Reader::beginFieldResult()
{
    if (fieldInstructions_.empty())
        return;
    const QString target = hyperlinkTarget(fieldInstructions_.back());
    if (!target.isEmpty()) {
        state().chr.anchor = target;
        return;
    }
    // Any other field is kept whole, its result shown: the field's group is the parent.
    if (stack_.size() < 3 || verbatimDepth_ > 0)
        return;
    GroupState& field = stack_[stack_.size() - 2];
    if (!field.opensField || !field.fieldInText)
        return;
    flushKept();
    field.opensVerbatim = true;
    field.keptWord = Word::Field;
    field.keptFrom = builder_.position();
    ++verbatimDepth_;
}

void Reader::finishField(GroupState& closing)
{
    // A field without a result is kept here, when it is no link.
    if (closing.fieldInText && !closing.opensVerbatim && verbatimDepth_ == 0
        && !fieldInstructions_.back().trimmed().isEmpty()
        && hyperlinkTarget(fieldInstructions_.back()).isEmpty()) {
        flushKept();
        closing.keptFrom = builder_.position();
        closing.opensVerbatim = true;
        closing.keptWord = Word::Field;
        ++verbatimDepth_;
    }
    fieldInstructions_.pop_back();
}

void Reader::fontTableText(QStringView text)
{
    // A font's name runs to its semicolon; a font group may also hold several fonts.
    state().opensFont = true;
    for (;;) {
        const qsizetype semicolon = text.indexOf(u';');
        const QStringView part = semicolon < 0 ? text : text.left(semicolon);
        if (fontEntry_.name.size() < limits::kMaxNameLength)
            fontEntry_.name += part;
        if (semicolon < 0)
            return;
        commitFont();
        text = text.sliced(semicolon + 1);
    }
}

void Reader::commitFont()
{
    if (tableFont_ < 0 && fontEntry_.name.isEmpty())
        return;
    if (tables_.fonts.size() < limits::kMaxTableEntries || tables_.fonts.contains(tableFont_)) {
        fontEntry_.name = fontEntry_.name.trimmed();
        tables_.fonts.insert(tableFont_, fontEntry_);
    }
    fontEntry_ = FontEntry{};
    tableFont_ = -1;
}

void Reader::colorTableText(QStringView text)
{
    for (const QChar c : text) {
        if (c != u';')
            continue;
        if (tables_.colors.size() < limits::kMaxTableEntries) {
            if (red_ < 0 && green_ < 0 && blue_ < 0)
                tables_.colors.append(QColor());
            else
                tables_.colors.append(QColor(std::max(red_, 0), std::max(green_, 0), std::max(blue_, 0)));
        }
        red_ = green_ = blue_ = -1;
    }
}

} // namespace quillstow::rtf
