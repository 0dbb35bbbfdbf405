#include "rtf/FormatKey.h"

#include "rtf/FormatProperties.h"

#include <QBrush>
#include <QColor>
#include <QHash>
#include <QStringList>
#include <QTextFormat>
#include <QTextLength>
#include <QTextOption>

namespace quillstow::rtf {
namespace {

// The types Qt's own format hash tells apart by their values.
bool hashedByQt(int type)
{
    switch (type) {
    case QMetaType::QString:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::Bool:
    case QMetaType::QBrush:
    case QMetaType::QPen:
    case QMetaType::QColor:
    case QMetaType::QTextLength:
        return true;
    default:
        return false;
    }
}

size_t contentsHash(const QVariant& value, size_t seed)
{
    const int type = value.userType();
    switch (type) {
    case QMetaType::QByteArray: return qHash(value.toByteArray(), seed);
    case QMetaType::QString: return qHash(value.toString(), seed);
    case QMetaType::QStringList: return qHash(value.toStringList(), seed);
    case QMetaType::Int: return qHash(value.toInt(), seed);
    case QMetaType::Bool: return qHash(value.toBool(), seed);
    case QMetaType::Double: return qHash(value.toDouble(), seed);
    case QMetaType::QColor: return qHash(value.value<QColor>().rgba64().toArgb32(), seed);
    case QMetaType::QTextLength: {
        const QTextLength length = value.value<QTextLength>();
        return qHashMulti(seed, int(length.type()), length.rawValue());
    }
    case QMetaType::QVariantList:
        for (const QVariant& item : value.toList())
            seed = contentsHash(item, seed);
        return seed;
    default: break;
    }
    if (type == qMetaTypeId<QTextOption::Tab>()) {
        const QTextOption::Tab tab = value.value<QTextOption::Tab>();
        return qHashMulti(seed, tab.position, int(tab.type), tab.delimiter);
    }
    return qHash(QByteArrayView(value.typeName()), seed);
}

} // namespace

void keyContents(QTextFormat& format)
{
    size_t key = 0;
    bool keyed = false;
    const QMap<int, QVariant> properties = format.properties();
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        if (it.key() == kContentsKey || hashedByQt(it.value().userType()))
            continue;
        key = contentsHash(it.value(), qHash(it.key(), key));
        keyed = true;
    }
    if (keyed)
        format.setProperty(kContentsKey, int(uint(key)));
    else
        format.clearProperty(kContentsKey);
}

} // namespace quillstow::rtf
