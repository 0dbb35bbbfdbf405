#pragma once

#include <QString>

#include <optional>

namespace quillstow::platform {

// Decimal text of a 32-bit float in the C locale, the shortest that reads back to the same
// value: 1000 -> "1000", 1234.5 -> "1234.5".
QString floatToText(float value);
// The float a text holds, in the C locale; nothing for text that is not wholly a finite
// number (surrounding blanks allowed).
std::optional<float> textToFloat(const QString& text);

// The per-user settings store, addressed by section and key under the application
// "Quillstow". On Linux it is an INI file in the user's XDG config folder.
class SettingsStore final {
public:
    static QString readText(const QString& section, const QString& key, const QString& fallback);
    static void writeText(const QString& section, const QString& key, const QString& value);

    // A missing key, or stored text that is not a number, gives `fallback`.
    static float readFloat(const QString& section, const QString& key, float fallback);
    static void writeFloat(const QString& section, const QString& key, float value);

    SettingsStore() = delete;
};

} // namespace quillstow::platform
