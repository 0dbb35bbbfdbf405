#include "rtf/ReaderState.h"

#include "rtf/CharacterKinds.h"
#include "rtf/FormatKey.h"
#include "rtf/Limits.h"
#include "rtf/ParagraphBorders.h"
#include "rtf/Preserved.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>

#include <algorithm>

namespace quillstow::rtf {
namespace {

// The default tab stops' interval, where the text after a list's marker goes when the
// paragraph's indents leave the marker no room before its text.
constexpr int kDefaultTabTwips = 720;

void setUnderline(CharState& state, int param, UnderlineKind kind)
{
    state.underline = std::uint8_t(param != 0 ? kind : UnderlineKind::None);
}

QFont::StyleHint styleHint(Word family)
{
    switch (family) {
    case Word::Froman: return QFont::Serif;
    case Word::Fswiss: return QFont::SansSerif;
    case Word::Fmodern: return QFont::Monospace;
    case Word::Fscript: return QFont::Cursive;
    case Word::Fdecor: return QFont::Decorative;
    default: return QFont::AnyStyle;
    }
}

QColor tableColor(const DocumentTables& tables, int index)
{
    if (index <= 0 || index >= tables.colors.size())
        return {};
    return tables.colors.at(index);
}

int clampTwips(int twips) { return std::clamp(twips, -limits::kMaxTwips, limits::kMaxTwips); }

// A list item stands where the file puts it, as in other word processors: its marker at the
// first-line indent, its text at the left indent, the first line's too when the marker
// hangs before it. Qt indents a list's items a step a level itself: the margin makes up
// the rest, less than nothing for an item left of that step.
void setListIndents(QTextBlockFormat& format, const ParaState& state, const ListPlacement& list)
{
    const int left = state.leftGiven || !list.leftIndent ? state.leftIndent : *list.leftIndent;
    const int first = state.firstGiven || !list.firstIndent ? state.firstIndent : *list.firstIndent;
    const qreal margin = twipsToPixels(left) - (list.level + 1) * kListIndentPixels;
    if (margin != 0)
        format.setLeftMargin(margin);
    format.setProperty(kListMarkerIndent, twipsToPixels(first));
    // A marker at or after the left indent is followed by a tab to the next default stop.
    if (first >= 0) {
        const int marker = left + first;
        const int text = (marker / kDefaultTabTwips + 1) * kDefaultTabTwips;
        format.setTextIndent(twipsToPixels(text - left));
    }
}

// Tab stops with one stop at each position, the last one given there: a paragraph names the
// stops of its style again.
QList<TabStop> withoutRepeats(const QList<TabStop>& tabs)
{
    QList<int> positions;
    positions.reserve(tabs.size());
    for (const TabStop& stop : tabs)
        positions.append(stop.position);
    std::sort(positions.begin(), positions.end());
    if (std::adjacent_find(positions.begin(), positions.end()) == positions.end())
        return tabs;
    QList<TabStop> kept;
    for (qsizetype i = 0; i < tabs.size(); ++i) {
        const bool later = std::any_of(tabs.begin() + i + 1, tabs.end(),
                                       [&](const TabStop& other) { return other.position == tabs[i].position; });
        if (!later)
            kept.append(tabs[i]);
    }
    return kept;
}

} // namespace

bool applyCharacterWord(CharState& state, Word word, int param, const DocumentTables& tables)
{
    using UK = UnderlineKind;
    switch (word) {
    case Word::Plain:
        state = CharState{};
        state.font = tables.defaultFont;
        return true;
    case Word::Rtlch: state.rightToLeft = true; return true;
    case Word::Ltrch: state.rightToLeft = false; return true;
    case Word::B: state.bold = param != 0; return true;
    case Word::I: state.italic = param != 0; return true;
    case Word::Ul: setUnderline(state, param, UK::Single); return true;
    case Word::Uldb: setUnderline(state, param, UK::Double); return true;
    case Word::Uld: setUnderline(state, param, UK::Dotted); return true;
    case Word::Uldash: setUnderline(state, param, UK::Dash); return true;
    case Word::Uldashd: setUnderline(state, param, UK::DashDot); return true;
    case Word::Uldashdd: setUnderline(state, param, UK::DashDotDot); return true;
    case Word::Ulwave: setUnderline(state, param, UK::Wave); return true;
    case Word::Ulw: setUnderline(state, param, UK::Words); return true;
    case Word::Ulth: setUnderline(state, param, UK::Thick); return true;
    case Word::Ulthd: setUnderline(state, param, UK::ThickDotted); return true;
    case Word::Ulthdash: setUnderline(state, param, UK::ThickDash); return true;
    case Word::Ulthdashd: setUnderline(state, param, UK::ThickDashDot); return true;
    case Word::Ulthdashdd: setUnderline(state, param, UK::ThickDashDotDot); return true;
    case Word::Ulldash: setUnderline(state, param, UK::LongDash); return true;
    case Word::Ulthldash: setUnderline(state, param, UK::ThickLongDash); return true;
    case Word::Ulhwave: setUnderline(state, param, UK::HeavyWave); return true;
    case Word::Ululdbwave: setUnderline(state, param, UK::DoubleWave); return true;
    case Word::Ulnone: state.underline = std::uint8_t(UK::None); return true;
    case Word::Strike:
        state.strike = param != 0;
        state.doubleStrike = false;
        return true;
    case Word::Striked:
        state.strike = param != 0;
        state.doubleStrike = param != 0;
        return true;
    case Word::Super: state.vertical = 1; return true;
    case Word::Sub: state.vertical = -1; return true;
    case Word::Nosupersub: state.vertical = 0; return true;
    case Word::Up: state.raise = std::clamp(param, 0, limits::kMaxHalfPoints); return true;
    case Word::Dn: state.raise = -std::clamp(param, 0, limits::kMaxHalfPoints); return true;
    case Word::Charscalex: state.scale = param <= 0 ? 100 : std::clamp(param, 1, limits::kMaxCharacterScale); return true;
    case Word::Expnd: state.spacing = clampTwips(clampTwips(param) * 5); return true; // quarter points
    case Word::Expndtw: state.spacing = clampTwips(param); return true;
    case Word::F: state.font = param; return true;
    case Word::Fs:
        state.halfPoints = param <= 0 ? 24 : std::clamp(param, limits::kMinHalfPoints, limits::kMaxHalfPoints);
        return true;
    case Word::Cf:
        state.foreground = param;
        state.automaticColor = param == 0;
        return true;
    case Word::Cs: state.style = std::max(param, 0); return true;
    case Word::Cb:
    case Word::Highlight:
    case Word::Chcbpat: state.background = param; return true;
    case Word::Caps: state.caps = param != 0; return true;
    case Word::Scaps: state.smallCaps = param != 0; return true;
    case Word::V: state.hidden = param != 0; return true;
    default: return false;
    }
}

bool applyParagraphWord(ParaState& state, Word word, int param)
{
    switch (word) {
    case Word::Pard: state = ParaState{}; return true;
    case Word::Ql: state.alignment = Qt::AlignLeft; return true;
    case Word::Qc: state.alignment = Qt::AlignHCenter; return true;
    case Word::Qr: state.alignment = Qt::AlignRight; return true;
    case Word::Qj: state.alignment = Qt::AlignJustify; return true;
    case Word::Li:
    case Word::Lin:
        state.leftIndent = clampTwips(param);
        state.leftGiven = true;
        return true;
    case Word::Ri:
    case Word::Rin: state.rightIndent = clampTwips(param); return true;
    case Word::Fi:
        state.firstIndent = clampTwips(param);
        state.firstGiven = true;
        return true;
    case Word::Sb: state.spaceBefore = clampTwips(param); return true;
    case Word::Sa: state.spaceAfter = clampTwips(param); return true;
    case Word::Sl: state.lineSpacing = clampTwips(param); return true;
    case Word::Slmult: state.lineMultiple = param != 0; return true;
    case Word::Tqr: state.pendingTabType = QTextOption::RightTab; return true;
    case Word::Tqc: state.pendingTabType = QTextOption::CenterTab; return true;
    case Word::Tqdec: state.pendingTabType = QTextOption::DelimiterTab; return true;
    case Word::Tx:
    case Word::Tb:
        if (state.tabs.size() < limits::kMaxTabStops)
            state.tabs.append({clampTwips(param), state.pendingTabType, state.pendingLeader});
        state.pendingTabType = QTextOption::LeftTab;
        state.pendingLeader = NoLeader;
        return true;
    case Word::Tldot: state.pendingLeader = DotLeader; return true;
    case Word::Tlhyph: state.pendingLeader = HyphenLeader; return true;
    case Word::Tlul: state.pendingLeader = UnderlineLeader; return true;
    case Word::Tlth: state.pendingLeader = ThickLeader; return true;
    case Word::Tleq: state.pendingLeader = EqualLeader; return true;
    case Word::Rtlpar: state.rightToLeft = true; return true;
    case Word::Ltrpar: state.rightToLeft = false; return true;
    case Word::Cbpat: state.shading = param; return true;
    case Word::Brdrt: state.borderTarget = Top; return true;
    case Word::Brdrl: state.borderTarget = Left; return true;
    case Word::Brdrb: state.borderTarget = Bottom; return true;
    case Word::Brdrr: state.borderTarget = Right; return true;
    case Word::Box: state.borderTarget = 4; return true;
    case Word::Clbrdrt: case Word::Clbrdrl: case Word::Clbrdrb: case Word::Clbrdrr:
    case Word::Trbrdrt: case Word::Trbrdrl: case Word::Trbrdrb: case Word::Trbrdrr:
    case Word::Trbrdrh: case Word::Trbrdrv:
        state.borderTarget = -1; // the words after it describe a cell's or row's border
        return false;
    case Word::Brdrs: case Word::Brdrth: case Word::Brdrdb: case Word::Brdrdot: case Word::Brdrdash:
    case Word::Brdrdashsm: case Word::Brdrdashd: case Word::Brdrdashdd: case Word::Brdrhair:
    case Word::Brdrinset: case Word::Brdroutset: case Word::Brdrtriple: case Word::Brdrnone:
    case Word::Brdrw: case Word::Brdrcf: case Word::Brsp:
        if (state.borderTarget < 0)
            return false;
        for (int side = Top; side <= Right; ++side) {
            if (state.borderTarget == side || state.borderTarget == 4)
                applyBorderWord(state.borders[std::size_t(side)], word, param);
        }
        return true;
    case Word::Shading: state.shadingShare = std::clamp(param, 0, 10000); return true;
    case Word::Cfpat: state.shadingPattern = param; return true;
    case Word::Pagebb: state.pageBreakBefore = true; return true;
    case Word::Widctlpar: state.widowControl = 1; return true;
    case Word::Nowidctlpar: state.widowControl = 0; return true;
    case Word::Keep: state.keepTogether = true; return true;
    case Word::Keepn: state.keepWithNext = true; return true;
    case Word::Contextualspace: state.contextualSpacing = true; return true;
    case Word::Outlinelevel: state.outlineLevel = std::int8_t(std::clamp(param, 0, 9)); return true;
    case Word::S: state.style = std::max(param, 0); return true;
    case Word::Intbl: state.inTable = true; return true;
    case Word::Itap: state.tableDepth = std::max(param, 0); return true;
    case Word::Ls: state.listOverride = param; return true;
    case Word::Ilvl: state.listLevel = std::clamp(param, 0, limits::kMaxListLevels - 1); return true;
    default: return false;
    }
}

QTextCharFormat charFormat(const CharState& state, const DocumentTables& tables)
{
    QTextCharFormat format;
    const auto font = tables.fonts.constFind(state.font);
    if (font != tables.fonts.cend() && !font->name.isEmpty()) {
        format.setFontFamilies({font->name});
        const QFont::StyleHint hint = styleHint(font->family);
        if (hint != QFont::AnyStyle)
            format.setFontStyleHint(hint);
    }
    format.setFontPointSize(state.halfPoints / 2.0);
    if (state.bold)
        format.setFontWeight(QFont::Bold);
    if (state.italic)
        format.setFontItalic(true);
    if (const auto underline = UnderlineKind(state.underline); underline != UnderlineKind::None) {
        format.setUnderlineStyle(qtUnderline(underline));
        if (kindOfQtUnderline(qtUnderline(underline)) != underline)
            format.setProperty(kUnderlineKind, int(underline));
    }
    if (state.rightToLeft)
        format.setProperty(kRightToLeftRun, true);
    if (state.strike)
        format.setFontStrikeOut(true);
    if (state.strike && state.doubleStrike)
        format.setProperty(kDoubleStrike, true);
    if (state.raise != 0)
        format.setBaselineOffset(100.0 * state.raise / state.halfPoints); // Qt's is a share of the size
    if (state.scale != 100)
        format.setFontStretch(state.scale);
    if (state.spacing != 0) {
        format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        format.setFontLetterSpacing(twipsToPixels(state.spacing));
    }
    if (state.vertical > 0)
        format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (state.vertical < 0)
        format.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    if (state.caps)
        format.setFontCapitalization(QFont::AllUppercase);
    else if (state.smallCaps)
        format.setFontCapitalization(QFont::SmallCaps);
    if (const QColor color = tableColor(tables, state.foreground); color.isValid())
        format.setForeground(color);
    if (const QColor color = tableColor(tables, state.background); color.isValid())
        format.setBackground(color);
    if (!state.anchor.isEmpty()) {
        format.setAnchor(true);
        format.setAnchorHref(state.anchor);
        if (!state.link.isEmpty())
            format.setProperty(kLinkInstruction, state.link);
    }
    if (state.automaticColor)
        format.setProperty(kAutomaticColor, true);
    if (state.style >= 0)
        format.setProperty(kCharacterStyle, state.style);
    if (state.shownOnly)
        format.setProperty(preserved::kShownOnly, true);
    keyContents(format); // its font families
    return format;
}

namespace {

// The paragraph's background: a pattern colour over the background colour (white when
// none) in the given share, the even tint a shading percentage shows.
QColor paragraphShading(const ParaState& state, const DocumentTables& tables)
{
    const QColor shade = tableColor(tables, state.shading);
    if (state.shadingShare <= 0)
        return shade;
    const QColor pattern = tableColor(tables, state.shadingPattern).isValid()
        ? tableColor(tables, state.shadingPattern) : QColor(Qt::black);
    const QColor base = shade.isValid() ? shade : QColor(Qt::white);
    const double share = state.shadingShare / 10000.0;
    const auto mix = [share](int over, int under) { return int(over * share + under * (1 - share) + 0.5); };
    return QColor(mix(pattern.red(), base.red()), mix(pattern.green(), base.green()), mix(pattern.blue(), base.blue()));
}

ParagraphBorders paragraphBorders(const ParaState& state, const DocumentTables& tables)
{
    ParagraphBorders borders;
    for (std::size_t side = 0; side < 4; ++side) {
        const BorderLine& line = state.borders[side];
        if (line.present())
            borders[side] = {QTextFrameFormat::BorderStyle(line.style), line.width, tableColor(tables, line.color),
                             line.spacing};
    }
    return borders;
}

} // namespace

QTextBlockFormat blockFormat(const ParaState& state, const DocumentTables& tables, const ListPlacement* list)
{
    QTextBlockFormat format;
    if (state.rightToLeft)
        format.setLayoutDirection(Qt::RightToLeft);
    if (const QColor shade = paragraphShading(state, tables); shade.isValid())
        format.setBackground(shade);
    if (std::any_of(state.borders.begin(), state.borders.end(), [](const BorderLine& line) { return line.present(); }))
        setParagraphBorders(format, paragraphBorders(state, tables));
    if (state.rightToLeft && state.alignment == Qt::AlignRight)
        format.setAlignment(Qt::AlignRight | Qt::AlignAbsolute); // \qr is the right edge, in either direction
    else if (state.alignment != Qt::AlignLeft)
        format.setAlignment(state.alignment);
    if (list)
        setListIndents(format, state, *list);
    else if (state.leftIndent != 0)
        format.setLeftMargin(twipsToPixels(state.leftIndent));
    if (state.rightIndent != 0)
        format.setRightMargin(twipsToPixels(state.rightIndent));
    if (state.firstIndent != 0 && !list)
        format.setTextIndent(twipsToPixels(state.firstIndent));
    if (state.spaceBefore != 0)
        format.setTopMargin(twipsToPixels(state.spaceBefore));
    if (state.spaceAfter != 0)
        format.setBottomMargin(twipsToPixels(state.spaceAfter));
    if (state.lineSpacing > 0 && state.lineMultiple)
        format.setLineHeight(state.lineSpacing * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
    else if (state.lineSpacing > 0)
        format.setLineHeight(twipsToPixels(state.lineSpacing), QTextBlockFormat::MinimumHeight);
    else if (state.lineSpacing < 0)
        format.setLineHeight(twipsToPixels(-state.lineSpacing), QTextBlockFormat::FixedHeight);
    if (!state.tabs.isEmpty()) {
        QList<QTextOption::Tab> tabs;
        tabs.reserve(state.tabs.size());
        QString leaders;
        for (const TabStop& stop : withoutRepeats(state.tabs)) {
            leaders += QChar(u'0' + stop.leader);
            const QChar delimiter = stop.type == QTextOption::DelimiterTab ? QLatin1Char('.') : QChar();
            tabs.append(QTextOption::Tab(twipsToPixels(stop.position), stop.type, delimiter));
        }
        format.setTabPositions(tabs);
        if (leaders.count(u'0') != leaders.size())
            format.setProperty(kTabLeaders, leaders);
    }
    if (state.pageBreakBefore)
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    if (state.widowControl >= 0)
        format.setProperty(kWidowControl, state.widowControl > 0);
    if (state.keepTogether)
        format.setProperty(kKeepTogether, true);
    if (state.keepWithNext)
        format.setProperty(kKeepWithNext, true);
    if (state.contextualSpacing)
        format.setProperty(kContextualSpacing, true);
    if (state.outlineLevel >= 0)
        format.setProperty(kOutlineLevel, int(state.outlineLevel));
    if (state.style >= 0)
        format.setProperty(kParagraphStyle, state.style);
    keyContents(format); // its tab stops
    return format;
}

} // namespace quillstow::rtf
