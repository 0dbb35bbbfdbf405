#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace quillstow::platform {

// Decimal text of a 32-bit float in the C locale, the shortest that reads back to the same
// value: 1000 -> "1000", 1234.5 -> "1234.5".
QString floatToText(float value);
// The float a text holds, in the C locale; nothing for text that is not wholly a finite
// number (surrounding blanks allowed).
std::optional<float> textToFloat(const QString& text);

// The per-user settings store, addressed by section and key under the application
// "Quillstow". On Linux it is an INI file in the user's XDG config folder, as QSettings
// reads and writes it. A few keys are read and written in one pass over the file's lines,
// and a write that changes nothing leaves the file alone: a store that has grown to
// millions of keys costs its bytes once, not a parse of all of them for every key.
// QSettings itself is not used for the file: it renames a new copy over the store, which
// replaces a link's device target (/dev/null) with a regular file and loses the file's
// owner, mode, hard links and attributes, and it waits forever on a store that is a pipe.
class SettingsStore final {
public:
    // The texts stored under `keys`, in order; a null text for a key the store lacks.
    static QStringList readTexts(const QString& section, const QStringList& keys);
    // Stores each (key, text) pair of `values` under `section`, all in one write.
    static void writeTexts(const QString& section, const QList<std::pair<QString, QString>>& values);

    static void writeText(const QString& section, const QString& key, const QString& value);

    // A missing key, or stored text that is not a number, gives `fallback`.
    static float readFloat(const QString& section, const QString& key, float fallback);
    static void writeFloat(const QString& section, const QString& key, float value);

    SettingsStore() = delete;
};

} // namespace quillstow::platform
