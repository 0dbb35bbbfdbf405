#include "platform/core/SettingsStore.h"

#include "platform/core/FileRead.h"
#include "platform/core/FileWrite.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <charconv>
#include <limits>
#include <cmath>
#include <system_error>

namespace quillstow::platform {
namespace {

// The organization and application name QSettings files the store under.
constexpr QStringView kApplicationName = u"Quillstow";

// Where QSettings keeps the application's native store on this desktop.
QString storePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/'
           + kApplicationName + u'/' + kApplicationName + QStringLiteral(".conf");
}

QByteArrayView trimmed(QByteArrayView text)
{
    return text.trimmed();
}

// A value as QSettings writes plain text: as it stands, or in double quotes with
// backslash escapes when it needs them.
QString decodeValue(QByteArrayView raw)
{
    raw = trimmed(raw);
    if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"') {
        QByteArray plain;
        raw = raw.sliced(1, raw.size() - 2);
        for (qsizetype index = 0; index < raw.size(); ++index) {
            if (raw[index] == '\\' && index + 1 < raw.size())
                ++index;
            plain.append(raw[index]);
        }
        return QString::fromUtf8(plain);
    }
    return QString::fromUtf8(raw);
}

// One pass over the store's lines: where the section is and where each wanted key's line
// is within it. Offsets are into the file's bytes; a line's end includes its line break.
struct SectionScan {
    bool found = false;
    qsizetype insertAt = 0; // after the section's last line that is not blank
    QList<qsizetype> lineBegin;
    QList<qsizetype> lineEnd;
    QList<QByteArrayView> value;
};

SectionScan scan(const QByteArray& bytes, const QString& section, const QStringList& keys)
{
    SectionScan result;
    result.lineBegin.fill(-1, keys.size());
    result.lineEnd.fill(-1, keys.size());
    result.value.resize(keys.size());
    QList<QByteArray> wanted;
    for (const QString& key : keys)
        wanted.append(key.toUtf8());
    const QByteArray header = '[' + section.toUtf8() + ']';
    bool inside = false;
    // An editor may have put a byte order mark before the first section, as QSettings
    // reads past it.
    qsizetype begin = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (begin < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', begin);
        end = end < 0 ? bytes.size() : end + 1;
        const QByteArrayView line = trimmed(QByteArrayView(bytes).sliced(begin, end - begin));
        if (line.startsWith('[') && line.endsWith(']')) {
            if (inside)
                break; // the section has ended; what follows is not ours
            inside = line == QByteArrayView(header);
            if (inside) {
                result.found = true;
                result.insertAt = end;
            }
        } else if (inside && !line.isEmpty()) {
            result.insertAt = end;
            const qsizetype equals = line.indexOf('=');
            if (equals > 0 && !line.startsWith(';') && !line.startsWith('#')) {
                const qsizetype index = wanted.indexOf(trimmed(line.first(equals)).toByteArray());
                if (index >= 0) {
                    result.lineBegin[index] = begin;
                    result.lineEnd[index] = end;
                    result.value[index] = line.sliced(equals + 1);
                }
            }
        }
        begin = end;
    }
    return result;
}

// What is no regular file (a link to /dev/null, a pipe) reads as an empty store, at once.
QByteArray readStore()
{
    return readRegularFile(storePath(), std::numeric_limits<qint64>::max()).bytes;
}

} // namespace

QStringList SettingsStore::readTexts(const QString& section, const QStringList& keys)
{
    const QByteArray bytes = readStore();
    const SectionScan found = scan(bytes, section, keys);
    QStringList texts;
    for (qsizetype index = 0; index < keys.size(); ++index)
        texts.append(found.lineBegin[index] < 0 ? QString() : decodeValue(found.value[index]));
    return texts;
}

void SettingsStore::writeTexts(const QString& section, const QList<std::pair<QString, QString>>& values)
{
    QStringList keys;
    for (const auto& [key, text] : values)
        keys.append(key);
    const QByteArray bytes = readStore();
    const SectionScan found = scan(bytes, section, keys);

    // The lines to replace, in the file's order, and the lines to add at the section's end.
    QList<std::pair<qsizetype, qsizetype>> replaced; // (index into values, line begin)
    QByteArray added;
    bool changed = false;
    for (qsizetype index = 0; index < values.size(); ++index) {
        const QByteArray line = values[index].first.toUtf8() + '=' + values[index].second.toUtf8() + '\n';
        if (found.lineBegin[index] < 0) {
            added += line;
            changed = true;
        } else {
            replaced.append({index, found.lineBegin[index]});
            changed = changed || decodeValue(found.value[index]) != values[index].second;
        }
    }
    if (!changed)
        return;
    std::sort(replaced.begin(), replaced.end(),
              [](const auto& a, const auto& b) { return a.second < b.second; });

    QByteArray out;
    out.reserve(bytes.size() + added.size() + 64 * values.size() + section.size() + 8);
    qsizetype copied = 0;
    const auto copyUpTo = [&](qsizetype offset) {
        out.append(QByteArrayView(bytes).sliced(copied, offset - copied));
        copied = offset;
    };
    const qsizetype insertAt = found.found ? found.insertAt : bytes.size();
    bool inserted = false;
    for (const auto& [index, lineBegin] : replaced) {
        if (!inserted && insertAt <= lineBegin) {
            copyUpTo(insertAt);
            out += added;
            inserted = true;
        }
        copyUpTo(lineBegin);
        out += values[index].first.toUtf8() + '=' + values[index].second.toUtf8() + '\n';
        copied = found.lineEnd[index];
    }
    if (!inserted) {
        copyUpTo(insertAt);
        if (!found.found && !added.isEmpty()) {
            if (!out.isEmpty() && !out.endsWith('\n'))
                out += '\n';
            if (!out.isEmpty())
                out += '\n';
            out += '[' + section.toUtf8() + "]\n";
        } else if (!out.isEmpty() && !out.endsWith('\n') && !added.isEmpty()) {
            out += '\n';
        }
        out += added;
    }
    copyUpTo(bytes.size());

    // Through a link to its target, keeping the file's mode, owner and attributes; a
    // device such as /dev/null takes the bytes in place, a pipe none; never a rename over
    // either. A failure (a full disk) leaves the store as it was; nothing is kept but the
    // window's placement, which the next close writes again.
    const QString path = storePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    writeFileSafely(path, out);
}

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

void SettingsStore::writeText(const QString& section, const QString& key, const QString& value)
{
    writeTexts(section, {{key, value}});
}

float SettingsStore::readFloat(const QString& section, const QString& key, float fallback)
{
    const QString text = readTexts(section, {key}).constFirst();
    if (text.isNull())
        return fallback;
    return textToFloat(text).value_or(fallback);
}

void SettingsStore::writeFloat(const QString& section, const QString& key, float value)
{
    writeText(section, key, floatToText(value));
}

} // namespace quillstow::platform
