#pragma once

#include <QString>

namespace quillstow::platform::web {

// The longest file name, in bytes of the file system's encoding, that Linux file systems
// take.
constexpr int kLongestFileName = 255;

// The name a server suggests, as one a user can save and find: a plain name inside the
// folder (no path, not hidden), without the characters that make a name read in another
// order than it is written (U+202A to U+202E, U+2066 to U+2069), and cut to
// kLongestFileName bytes with its extension kept.
QString downloadFileName(const QString& suggested);

// `name` with " (n)" before its extension when n > 0, cut again so that it still fits.
QString numberedFileName(const QString& name, int n);

// A name in `folder` claimed for a new download: `name`, else "name (1).ext",
// "name (2).ext" ...: the first that does not exist yet, claimed at once by an empty file,
// so that nothing already there is ever overwritten, not even by another download that
// starts at the same moment.
struct ClaimedName {
    QString name;  // empty when none could be claimed
    QString error; // why not, as the system says it
};
ClaimedName claimFileName(const QString& folder, const QString& name);

} // namespace quillstow::platform::web
