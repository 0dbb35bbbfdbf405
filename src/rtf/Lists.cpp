#include "rtf/Lists.h"

#include "rtf/FormatProperties.h"
#include "rtf/Limits.h"
#include "rtf/NumberStyles.h"

#include <QRegularExpression>

#include <algorithm>

namespace quillstow::rtf {
namespace {

QTextListFormat::Style numberStyle(int numberFormat)
{
    switch (numberFormat) {
    case 0: return QTextListFormat::ListDecimal;
    case 1: return QTextListFormat::ListUpperRoman;
    case 2: return QTextListFormat::ListLowerRoman;
    case 3: return QTextListFormat::ListUpperAlpha;
    case 4: return QTextListFormat::ListLowerAlpha;
    default: return QTextListFormat::ListDecimal;
    }
}

// Bullet levels name their marker in \leveltext; the common markers map to Qt's three.
QTextListFormat::Style bulletStyle(QStringView marker)
{
    if (marker.isEmpty())
        return QTextListFormat::ListDisc;
    switch (marker.front().unicode()) {
    case u'o':
    case 0x25E6:
    case 0x25CB:
    case 0xF06F:
        return QTextListFormat::ListCircle;
    case 0x25AA:
    case 0x25A0:
    case 0xF0A7:
    case 0xF06E:
    case u'\u00A7':
        return QTextListFormat::ListSquare;
    default:
        return QTextListFormat::ListDisc;
    }
}

} // namespace

void ListTable::endList()
{
    if (m_lists.size() < limits::kMaxTableEntries) {
        m_lists.insert(m_current.id, m_current);
    }
    m_current = List{};
}

void ListTable::beginLevel()
{
    if (m_current.levels.size() < limits::kMaxListLevels)
        m_current.levels.append(Level{});
}

void ListTable::levelWord(Word word, int param)
{
    if (m_current.levels.isEmpty())
        return;
    if (word == Word::Levelnfc || word == Word::Levelnfcn)
        m_current.levels.last().numberFormat = param;
    else if (word == Word::Levelstartat)
        m_current.levels.last().start = std::max(param, 0);
    else if (word == Word::Li || word == Word::Lin)
        m_current.levels.last().leftIndent = std::clamp(param, -limits::kMaxTwips, limits::kMaxTwips);
    else if (word == Word::Fi)
        m_current.levels.last().firstIndent = std::clamp(param, -limits::kMaxTwips, limits::kMaxTwips);
}

void ListTable::levelText(QStringView text)
{
    if (m_current.levels.isEmpty())
        return;
    QString& target = m_current.levels.last().text;
    if (target.size() < limits::kMaxNameLength)
        target += text;
}

void ListTable::overrideWord(Word word, int param)
{
    switch (word) {
    case Word::Listid: m_overrideList = param; return;
    case Word::Ls: m_overrideNumber = param; return;
    case Word::Listoverridestartat:
        if (m_overrideLevel >= 0)
            m_restarts[std::size_t(m_overrideLevel)] = std::max(m_restarts[std::size_t(m_overrideLevel)], 1);
        return;
    case Word::Levelstartat:
        // Counts only where the level says it starts again.
        if (m_overrideLevel >= 0 && m_restarts[std::size_t(m_overrideLevel)] >= 0)
            m_restarts[std::size_t(m_overrideLevel)] = std::max(param, 0);
        return;
    default: return;
    }
}

void ListTable::endOverride()
{
    if (m_overrideNumber == 0 || m_overrides.size() >= limits::kMaxTableEntries)
        return;
    m_overrides.insert(m_overrideNumber, m_overrideList);
    for (int level = 0; level < limits::kMaxListLevels; ++level) {
        if (m_restarts[std::size_t(level)] >= 0)
            m_startsAt.insert(m_overrideNumber * limits::kMaxListLevels + level, m_restarts[std::size_t(level)]);
    }
}

// A number as a level of this style shows it.
QString listNumberText(int value, QTextListFormat::Style style)
{
    if (style == QTextListFormat::ListLowerAlpha || style == QTextListFormat::ListUpperAlpha) {
        QString text;
        const char16_t base = style == QTextListFormat::ListUpperAlpha ? u'A' : u'a';
        for (int c = value; c > 0; c = (c - 1) / 26)
            text.prepend(QChar(base + (c - 1) % 26));
        return text;
    }
    if ((style == QTextListFormat::ListLowerRoman || style == QTextListFormat::ListUpperRoman) && value > 0
        && value < 5000) {
        const QString text = romanNumber(value);
        return style == QTextListFormat::ListUpperRoman ? text.toUpper() : text;
    }
    return QString::number(value);
}

namespace {

// \leveltext starts with its own length; placeholders for the level numbers are the
// characters below 9, the rest is the text around the number.
QStringView levelBody(const QString& levelText)
{
    const QStringView text = QStringView(levelText).sliced(std::min<qsizetype>(1, levelText.size()));
    return text.endsWith(u';') ? text.chopped(1) : text;
}

// A level that shows no marker, as headings in an outline list: no list at all.
bool isMarkerless(int numberFormat, QStringView body)
{
    return numberFormat == codes::kLevelNoNumber && std::all_of(body.begin(), body.end(), [](QChar c) {
        return c.unicode() < 9 || c.isSpace(); // the number it would show, but no style: none
    });
}

} // namespace

const ListTable::Level* ListTable::definedLevel(int override, int& level) const
{
    if (override < 0)
        return nullptr;
    const auto list = m_lists.constFind(m_overrides.value(override, -1));
    if (list == m_lists.cend() || list->levels.isEmpty())
        return nullptr;
    level = int(std::min<qsizetype>(level, list->levels.size() - 1));
    return &list->levels.at(level);
}

std::optional<ListPlacement> ListTable::placement(int override, int level) const
{
    ListPlacement placement;
    placement.level = level;
    if (const Level* def = definedLevel(override, level)) {
        if (isMarkerless(def->numberFormat, levelBody(def->text)))
            return std::nullopt;
        placement.leftIndent = def->leftIndent;
        placement.firstIndent = def->firstIndent;
    }
    return placement;
}

QTextListFormat ListTable::format(int override, int level) const
{
    QTextListFormat format;
    format.setIndent(level + 1);
    format.setStyle(QTextListFormat::ListDisc);
    if (override < 0) {
        const auto old = m_oldStyleById.constFind(override);
        if (old == m_oldStyleById.cend())
            return format;
        format.setStyle(old->style);
        if (old->style != QTextListFormat::ListDisc) {
            format.setNumberPrefix(old->before);
            format.setNumberSuffix(old->after);
        }
        if (old->start != 1)
            format.setProperty(kListStart, old->start);
        return format;
    }
    int own = level; // the level whose definition holds: the last one for a level past it
    const Level* def = definedLevel(override, own);
    if (!def) {
        // No definition: the list shows what the file's own marker shows, a number in its
        // text around it, or else a bullet.
        static const QRegularExpression numbered(QStringLiteral("^(\\D*?)(\\d{1,6})([^\\d\\t]*)"));
        const QRegularExpressionMatch match = numbered.match(m_marker.trimmed());
        if (match.hasMatch()) {
            format.setStyle(QTextListFormat::ListDecimal);
            format.setNumberPrefix(match.captured(1));
            format.setNumberSuffix(match.captured(3));
            if (const int start = match.captured(2).toInt(); start != 1)
                format.setProperty(kListStart, start);
        }
        return format;
    }
    const QStringView body = levelBody(def->text);
    if (isMarkerless(def->numberFormat, body)) {
        format.setStyle(QTextListFormat::ListStyleUndefined);
        return format;
    }
    if (def->numberFormat == codes::kLevelBullet || def->numberFormat == codes::kLevelNoNumber) {
        format.setStyle(bulletStyle(body));
        return format;
    }
    format.setStyle(numberStyle(def->numberFormat));
    // An override may start the level at a number of its own (\listoverridestartat).
    if (const int start = m_startsAt.value(override * limits::kMaxListLevels + level, def->start); start != 1)
        format.setProperty(kListStart, start);
    // The usual level text shows the level's own number between a prefix and a suffix;
    // any other is kept whole, to show the numbers of the levels above as they stand.
    const qsizetype first = body.indexOf(QChar(char16_t(own)));
    const bool usual = first >= 0 && std::count_if(body.begin(), body.end(), [](QChar c) { return c.unicode() < 9; }) == 1;
    if (usual) {
        format.setNumberPrefix(body.left(first).toString());
        format.setNumberSuffix(body.sliced(first + 1).toString());
    } else {
        format.setProperty(kListLevelText, body.toString());
    }
    return format;
}

int ListTable::oldStyleList(QTextListFormat::Style style, int level, int start, const QString& before,
                            const QString& after)
{
    const QString key = QString::number(style) + u'/' + QString::number(level) + u'/' + QString::number(start)
        + u'/' + before + QChar(0) + after;
    const auto it = m_oldStyle.constFind(key);
    if (it != m_oldStyle.cend())
        return *it;
    if (m_oldStyle.size() >= limits::kMaxTableEntries)
        return -1;
    const int id = -int(m_oldStyle.size()) - 1;
    m_oldStyle.insert(key, id);
    m_oldStyleById.insert(id, {style, start, before, after});
    return id;
}

} // namespace quillstow::rtf
