#pragma once

// Field instructions as the files themselves spell them. LibreOffice keeps only part of
// some (a link's tool tip, \o, it does not read at all), so they are compared in the bytes,
// by a scanner of their own that knows nothing of our reader.

#include "Comparison.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace fidelity {

// The text of every {\*\fldinst ...} group, in order, its white space simplified.
QStringList fieldInstructions(const QByteArray& rtf);

QList<Difference> compareFieldInstructions(const QByteArray& original, const QByteArray& saved);

} // namespace fidelity
