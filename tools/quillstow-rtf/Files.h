#pragma once

#include "CommandLine.h"

#include <QByteArray>
#include <QString>

namespace quillstow::tool {

// Inputs beyond this are refused, as the document windows refuse them: a pipe that never
// ends (or /dev/zero) would otherwise take all memory.
inline constexpr qint64 kMaxInputBytes = qint64(256) << 20;

// "standard input" for "-", the name decoded otherwise: what messages call a file.
QString shownName(const FileName& name);

struct Input {
    QByteArray bytes;
    QString error; // why it could not be read, naming it; empty when it was
};

// The whole of a file, a device or a pipe, or of standard input for "-".
Input readInput(const FileName& name);

// Writes `bytes` to `path`. A regular file is replaced only once its new content is
// complete, keeping its permissions; a device or a named pipe is written in place, as a
// shell's redirection would. The error names the file; empty when it was written.
QString writeOutput(const FileName& path, const QByteArray& bytes);

// Writes `bytes` to standard output; the error, or empty.
QString writeStandardOutput(const QByteArray& bytes);

// The folder and the folders above it that are missing; the error, or empty.
QString makeFolder(const FileName& path);

// The path with every link resolved; empty when it names nothing.
FileName canonicalPath(const FileName& name);

} // namespace quillstow::tool
