#include "rtf/ListNumbering.h"

#include "rtf/FormatProperties.h"
#include "rtf/Limits.h"
#include "rtf/Lists.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QSet>
#include <QTextList>

#include <algorithm>
#include <array>
#include <vector>

namespace quillstow::rtf {
namespace {

struct Item {
    int blockNumber = 0;
    const QTextList* list = nullptr;
};

int levelOf(const QTextListFormat& format)
{
    return std::clamp(format.indent() - 1, 0, limits::kMaxListLevels - 1);
}

int startOf(const QTextListFormat& format)
{
    return format.hasProperty(kListStart) ? format.intProperty(kListStart) : 1;
}

// A level text for a list that shows its own number alone, between its prefix and suffix.
QString ownNumberText(const QTextListFormat& format, int level)
{
    const QString suffix = format.hasProperty(QTextFormat::ListNumberSuffix) ? format.numberSuffix() : u"."_qs;
    return format.numberPrefix() + QChar(char16_t(level)) + suffix;
}

// Counts the items of one list (all its levels and pieces), given in document order.
void numberItems(const std::vector<Item>& items, QHash<int, QString>& markers)
{
    constexpr int kLevels = limits::kMaxListLevels;
    std::array<int, kLevels> counts{}; // 0: the level has no item since its parent's
    std::array<int, kLevels> starts;
    std::array<QTextListFormat::Style, kLevels> styles;
    starts.fill(1);
    styles.fill(QTextListFormat::ListDecimal);
    const QTextList* formatOf = nullptr;
    QTextListFormat format;
    for (const Item& item : items) {
        if (item.list != formatOf) {
            formatOf = item.list;
            format = item.list->format();
        }
        const auto level = std::size_t(levelOf(format));
        starts[level] = startOf(format);
        styles[level] = listNumberStyle(format);
        counts[level] = counts[level] > 0 ? counts[level] + 1 : starts[level];
        std::fill(counts.begin() + std::ptrdiff_t(level) + 1, counts.end(), 0);
        if (!isNumberedByUs(format))
            continue;
        if (const QChar bullet = bulletCharacter(styles[level]); !bullet.isNull()) {
            markers.insert(item.blockNumber, QString(bullet));
            continue;
        }
        const QString levelText = format.hasProperty(kListLevelText) ? format.stringProperty(kListLevelText)
                                                                     : ownNumberText(format, int(level));
        QString text;
        for (const QChar c : levelText) {
            const std::size_t at = c.unicode();
            if (at >= std::size_t(kLevels)) {
                text += c;
                continue;
            }
            text += listNumberText(counts[at] > 0 ? counts[at] : starts[at], styles[at]);
        }
        markers.insert(item.blockNumber, text);
    }
}

} // namespace

QChar bulletCharacter(QTextListFormat::Style style)
{
    switch (style) {
    case QTextListFormat::ListDisc: return QChar(0x2022);
    case QTextListFormat::ListCircle: return QChar(0x25E6);
    case QTextListFormat::ListSquare: return QChar(0x25AA);
    default: return {};
    }
}

QTextListFormat::Style listNumberStyle(const QTextListFormat& format)
{
    if (format.hasProperty(kListNumberStyle))
        return QTextListFormat::Style(format.intProperty(kListNumberStyle));
    return format.style();
}

bool isNumberedByUs(const QTextListFormat& format)
{
    return format.hasProperty(kListNumberStyle);
}

QTextListFormat numberedByUs(QTextListFormat format, int identity)
{
    format.setProperty(kListIdentity, identity);
    // Bullets too: Qt draws its own beside the text as shapes, where word processors set
    // the marker as a character at the paragraph's first-line indent.
    if (format.style() == QTextListFormat::ListStyleUndefined)
        return format;
    format.setProperty(kListNumberStyle, int(format.style()));
    format.setStyle(QTextListFormat::ListStyleUndefined);
    return format;
}

ListNumbering::ListNumbering(const QTextDocument& document)
{
    // The format collection tells at once whether any list is ours; only then are the lists
    // found, through the paragraphs' formats, and their items taken from each list: a long
    // document with a few lists is not walked paragraph by paragraph.
    const QList<QTextFormat> formats = document.allFormats();
    if (std::none_of(formats.begin(), formats.end(), [](const QTextFormat& format) {
            return format.isListFormat() && format.hasProperty(kListNumberStyle);
        }))
        return;
    QSet<int> objects;
    for (const QTextFormat& format : formats) {
        if (format.isBlockFormat() && format.objectIndex() >= 0)
            objects.insert(format.objectIndex());
    }
    QHash<int, std::vector<Item>> lists; // by identity
    for (const int index : std::as_const(objects)) {
        const auto* list = qobject_cast<const QTextList*>(document.object(index));
        if (!list)
            continue;
        const QVariant identity = list->format().property(kListIdentity);
        if (!identity.isValid())
            continue;
        std::vector<Item>& items = lists[identity.toInt()];
        for (int i = 0; i < list->count(); ++i)
            items.push_back({list->item(i).blockNumber(), list});
    }
    // Numbers count in document order, across the pieces of a list.
    for (std::vector<Item>& items : lists) {
        std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.blockNumber < b.blockNumber; });
        numberItems(items, m_markers);
    }
}

QString ListNumbering::markerText(const QTextBlock& block) const
{
    if (m_markers.isEmpty())
        return {};
    return m_markers.value(block.blockNumber());
}

} // namespace quillstow::rtf
