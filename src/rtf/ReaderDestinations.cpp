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
            m_noteText.clear();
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
            m_tables.colors.clear();
            m_red = m_green = m_blue = -1;
        }
        return;
    case Word::Info:
        if (parent == Destination::Text)
            s.dest = Destination::Info;
        return;
    case Word::Title:
        if (parent == Destination::Info) {
            s.dest = Destination::Title;
            m_title.clear();
        }
        return;
    case Word::Field:
        s.dest = parent;
        beginField();
        s.fieldInText = parent == Destination::Text && m_verbatimDepth == 0 && m_overflowDepth == 0;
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
            m_lists.setMarkerText({});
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
            m_picture.begin();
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
            m_lists.beginList();
        }
        return;
    case Word::Listlevel:
        if (parent == Destination::ListDefinition) {
            s.dest = Destination::ListLevel;
            m_lists.beginLevel();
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
            m_lists.beginOverride();
        }
        return;
    case Word::Pn:
        if (parent == Destination::Text) {
            s.dest = Destination::OldList;
            s.opensOldList = true;
            m_oldListStyle = QTextListFormat::ListStyleUndefined;
            m_oldListLevel = 0;
            m_oldListStart = 1;
            m_oldListContinues = false;
            m_oldListBefore.clear();
            m_oldListAfter.clear();
        }
        return;
    // A shape is read for its picture alone: the picture property inside its
    // instructions, or else the result a writer left for readers without shapes.
    case Word::Shp:
        if (parent == Destination::Text) {
            s.dest = parent;
            m_shapeHasPicture = false;
            m_shapeDepth = int(m_stack.size());
            m_shapeBounds = {};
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
            m_shapeProperty.clear();
        }
        return;
    case Word::Sv:
        if (parent == Destination::ShapeProperty && m_shapeProperty.trimmed() == u"pib") {
            s.dest = Destination::Text;
            m_shapeHasPicture = true;
        }
        return;
    case Word::Shprslt:
        if (parent == Destination::Text && !m_shapeHasPicture)
            s.dest = parent;
        return;
    default:
        return;
    }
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
    case Destination::OldList: oldListWord(word, param); return true;
    case Destination::ShapeInstance:
        switch (word) {
        case Word::Shpleft: m_shapeBounds.left = param; break;
        case Word::Shpright: m_shapeBounds.right = param; break;
        case Word::Shptop: m_shapeBounds.top = param; break;
        case Word::Shpbottom: m_shapeBounds.bottom = param; break;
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
    case Word::Pnlvlblt: m_oldListStyle = QTextListFormat::ListDisc; return;
    case Word::Pnlvlbody:
        if (m_oldListStyle == QTextListFormat::ListStyleUndefined)
            m_oldListStyle = QTextListFormat::ListDecimal;
        return;
    case Word::Pnlvl:
        m_oldListLevel = std::clamp(param - 1, 0, limits::kMaxListLevels - 1);
        if (m_oldListStyle == QTextListFormat::ListStyleUndefined)
            m_oldListStyle = QTextListFormat::ListDecimal;
        return;
    case Word::Pndec: m_oldListStyle = QTextListFormat::ListDecimal; return;
    case Word::Pnucltr: m_oldListStyle = QTextListFormat::ListUpperAlpha; return;
    case Word::Pnlcltr: m_oldListStyle = QTextListFormat::ListLowerAlpha; return;
    case Word::Pnucrm: m_oldListStyle = QTextListFormat::ListUpperRoman; return;
    case Word::Pnlcrm: m_oldListStyle = QTextListFormat::ListLowerRoman; return;
    case Word::Pnlvlcont:
        m_oldListStyle = QTextListFormat::ListStyleUndefined;
        m_oldListContinues = true;
        return;
    case Word::Pnstart: m_oldListStart = std::max(param, 0); return;
    default: return;
    }
}

void Reader::finishOldList()
{
    // The \pn group sits inside the paragraph it describes: the list goes to its parent.
    if (m_stack.size() < 2)
        return;
    ParaState& para = m_stack[m_stack.size() - 2].para;
    para.listContinuation = m_oldListContinues;
    if (m_oldListStyle == QTextListFormat::ListStyleUndefined)
        return;
    para.listOverride = m_lists.oldStyleList(m_oldListStyle, m_oldListLevel, m_oldListStart, m_oldListBefore,
                                            m_oldListAfter.isEmpty() && m_oldListBefore.isEmpty() ? u"."_qs : m_oldListAfter);
    para.listLevel = m_oldListLevel;
}

void Reader::finishPicture()
{
    const GroupState& s = state();
    PictureReader::Placed placed = m_picture.finish(*m_cursor.document());
    // A shape's picture fills the shape, whatever its own size.
    if (m_shapeDepth > 0 && m_shapeHasPicture && m_shapeBounds.isValid())
        placed.size = QSizeF(std::min(twipsToPixels(m_shapeBounds.width()), qreal(limits::kMaxPictureSide)),
                             std::min(twipsToPixels(m_shapeBounds.height()), qreal(limits::kMaxPictureSide)));
    if (!s.chr.hidden) {
        flushKept();
        m_bodyStarted = true;
        // A picture is kept as it came: the group that holds it rides on it (Preserved.h).
        m_builder.appendImage(placed.name, placed.size.width(), placed.size.height(), s.para,
                             m_verbatimDepth > 0);
    }
}

void Reader::beginField()
{
    if (m_fieldInstructions.size() >= std::size_t(limits::kMaxGroupDepth))
        return;
    m_fieldInstructions.emplace_back();
    state().opensField = true;
}

void Reader::beginFieldResult()
{
    if (m_fieldInstructions.empty())
        return;
    const QString target = hyperlinkTarget(m_fieldInstructions.back());
    if (!target.isEmpty()) {
        state().chr.anchor = target;
        return;
    }
    // Any other field is kept whole, its result shown: the field's group is the parent.
    if (m_stack.size() < 3 || m_verbatimDepth > 0)
        return;
    GroupState& field = m_stack[m_stack.size() - 2];
    if (!field.opensField || !field.fieldInText)
        return;
    flushKept();
    field.opensVerbatim = true;
    field.keptWord = Word::Field;
    field.keptFrom = m_builder.position();
    ++m_verbatimDepth;
}

void Reader::finishField(GroupState& closing)
{
    // A field without a result is kept here, when it is no link.
    if (closing.fieldInText && !closing.opensVerbatim && m_verbatimDepth == 0
        && !m_fieldInstructions.back().trimmed().isEmpty()
        && hyperlinkTarget(m_fieldInstructions.back()).isEmpty()) {
        flushKept();
        closing.keptFrom = m_builder.position();
        closing.opensVerbatim = true;
        closing.keptWord = Word::Field;
        ++m_verbatimDepth;
    }
    m_fieldInstructions.pop_back();
}

void Reader::fontTableText(QStringView text)
{
    // A font's name runs to its semicolon; a font group may also hold several fonts.
    state().opensFont = true;
    for (;;) {
        const qsizetype semicolon = text.indexOf(u';');
        const QStringView part = semicolon < 0 ? text : text.left(semicolon);
        if (m_fontEntry.name.size() < limits::kMaxNameLength)
            m_fontEntry.name += part;
        if (semicolon < 0)
            return;
        commitFont();
        text = text.sliced(semicolon + 1);
    }
}

void Reader::commitFont()
{
    if (m_tableFont < 0 && m_fontEntry.name.isEmpty())
        return;
    if (m_tables.fonts.size() < limits::kMaxTableEntries || m_tables.fonts.contains(m_tableFont)) {
        m_fontEntry.name = m_fontEntry.name.trimmed();
        m_tables.fonts.insert(m_tableFont, m_fontEntry);
    }
    m_fontEntry = FontEntry{};
    m_tableFont = -1;
}

void Reader::colorTableText(QStringView text)
{
    for (const QChar c : text) {
        if (c != u';')
            continue;
        if (m_tables.colors.size() < limits::kMaxTableEntries) {
            if (m_red < 0 && m_green < 0 && m_blue < 0)
                m_tables.colors.append(QColor());
            else
                m_tables.colors.append(QColor(std::max(m_red, 0), std::max(m_green, 0), std::max(m_blue, 0)));
        }
        m_red = m_green = m_blue = -1;
    }
}

} // namespace quillstow::rtf
