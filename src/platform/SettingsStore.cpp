#include "platform/SettingsStore.h"

#include "platform/MessageBox.h"

#include <QSettings>

#include <charconv>
#include <cmath>
#include <system_error>

namespace quillstow::platform {
namespace {

QSettings openStore()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, kApplicationTitle,
                     kApplicationTitle);
}

QString sectionKey(const QString& section, const QString& key)
{
    return section + u'/' + key;
}

} // namespace

QString floatToText(float value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

std::optional<float> textToFloat(const QString& text)
{
    const QByteArray latin = text.trimmed().toLatin1();
    if (latin.isEmpty())
        return std::nullopt;
    const char* begin = latin.constData();
    const char* end = begin + latin.size();
    // from_chars takes no leading plus, which a hand-edited file may well have.
    if (*begin == '+')
        ++begin;
    float value = 0.0f;
    const auto result = std::from_chars(begin, end, value);
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString SettingsStore::readText(const QString& section, const QString& key, const QString& fallback)
{
    return openStore().value(sectionKey(section, key), fallback).toString();
}

void SettingsStore::writeText(const QString& section, const QString& key, const QString& value)
{
    openStore().setValue(sectionKey(section, key), value);
}

float SettingsStore::readFloat(const QString& section, const QString& key, float fallback)
{
    const QVariant stored = openStore().value(sectionKey(section, key));
    if (!stored.isValid())
        return fallback;
    return textToFloat(stored.toString()).value_or(fallback);
}

void SettingsStore::writeFloat(const QString& section, const QString& key, float value)
{
    writeText(section, key, floatToText(value));
}

} // namespace quillstow::platform
