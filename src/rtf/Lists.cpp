#include "rtf/Lists.h"

#include "rtf/Limits.h"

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
    if (lists_.size() < limits::kMaxTableEntries)
        lists_.insert(current_.id, current_);
    current_ = List{};
}

void ListTable::beginLevel()
{
    if (current_.levels.size() < limits::kMaxListLevels)
        current_.levels.append(Level{});
}

void ListTable::levelWord(Word word, int param)
{
    if (current_.levels.isEmpty())
        return;
    if (word == Word::Levelnfc || word == Word::Levelnfcn)
        current_.levels.last().numberFormat = param;
}

void ListTable::levelText(QStringView text)
{
    if (current_.levels.isEmpty())
        return;
    QString& target = current_.levels.last().text;
    if (target.size() < limits::kMaxNameLength)
        target += text;
}

void ListTable::overrideWord(Word word, int param)
{
    if (word == Word::Listid)
        overrideList_ = param;
    else if (word == Word::Ls)
        overrideNumber_ = param;
}

void ListTable::endOverride()
{
    if (overrideNumber_ != 0 && overrides_.size() < limits::kMaxTableEntries)
        overrides_.insert(overrideNumber_, overrideList_);
}

QTextListFormat ListTable::format(int override, int level) const
{
    QTextListFormat format;
    format.setIndent(level + 1);
    format.setStyle(QTextListFormat::ListDisc);
    if (override < 0) {
        format.setStyle(oldStyleById_.value(override, QTextListFormat::ListDisc));
        return format;
    }
    const auto list = lists_.constFind(overrides_.value(override, -1));
    if (list == lists_.cend() || list->levels.isEmpty())
        return format;
    const Level& def = list->levels.at(std::min<qsizetype>(level, list->levels.size() - 1));
    // \leveltext starts with its own length; placeholders for the level numbers are the
    // characters below 9, the rest is the text around the number.
    const QStringView text = QStringView(def.text).sliced(std::min<qsizetype>(1, def.text.size()));
    const QStringView body = text.endsWith(u';') ? text.chopped(1) : text;
    const bool markerless = std::all_of(body.begin(), body.end(), [](QChar c) {
        return c.unicode() < 9 || c.isSpace(); // the number it would show, but no style: none
    });
    if (def.numberFormat == 255 && markerless) {
        // A level that shows no marker, as headings in an outline list: no list at all.
        format.setStyle(QTextListFormat::ListStyleUndefined);
        return format;
    }
    if (def.numberFormat == 23 || def.numberFormat == 255) {
        format.setStyle(bulletStyle(body));
        return format;
    }
    format.setStyle(numberStyle(def.numberFormat));
    const qsizetype first = std::find_if(body.begin(), body.end(), [](QChar c) { return c.unicode() < 9; }) - body.begin();
    qsizetype last = body.size();
    while (last > 0 && body.at(last - 1).unicode() >= 9)
        --last;
    if (first < body.size()) {
        format.setNumberPrefix(body.left(first).toString());
        format.setNumberSuffix(body.sliced(last).toString());
    }
    return format;
}

int ListTable::oldStyleList(QTextListFormat::Style style, int level)
{
    const qint64 key = (qint64(-style) << 8) | level;
    const auto it = oldStyle_.constFind(key);
    if (it != oldStyle_.cend())
        return *it;
    const int id = -int(oldStyle_.size()) - 1;
    oldStyle_.insert(key, id);
    oldStyleById_.insert(id, style);
    return id;
}

} // namespace quillstow::rtf
