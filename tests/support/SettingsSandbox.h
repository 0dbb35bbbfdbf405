#pragma once

#include <QSettings>
#include <QTemporaryDir>

namespace quillstow::testing {

// Points the settings store at a folder of its own for the whole test run. Call from a
// test's initMain(), before anything has read a setting: the store's folder is looked up
// once per process.
inline void sandboxSettingsStore()
{
    static QTemporaryDir folder;
    qputenv("XDG_CONFIG_HOME", folder.path().toLocal8Bit());
}

inline QSettings openQuillstowStore()
{
    return QSettings(QStringLiteral("Quillstow"), QStringLiteral("Quillstow"));
}

// Empties the store, so every test starts as on a first run.
inline void clearSettingsStore()
{
    openQuillstowStore().clear();
}

} // namespace quillstow::testing
