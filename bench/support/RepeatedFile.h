#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Huge input files written piece by piece, so that making one costs no more memory than a
// piece and a buffer.
namespace quillstow::bench {

// The start of a one-font Rich Text Format document, its group left open for what follows.
inline const QByteArray kRtfHead("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20\n");
// Plain words that wrap like a paragraph's.
inline const QByteArray kWords("the quick brown fox jumps over the lazy dog and runs away again ");

// Writes `head`, then `count` pieces made by `piece`, then `tail` to `path`.
void writeRepeated(const QString& path, const QByteArray& head, qint64 count,
                   const std::function<QByteArray(qint64)>& piece, const QByteArray& tail);

} // namespace quillstow::bench
