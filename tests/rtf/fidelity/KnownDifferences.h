#pragma once

// The differences known today between LibreOffice's reading of a file and of our save of
// it, one line each: file, feature, the original's value, our save's value and how many
// places show it. A check against the list fails both ways: on a difference it does not
// hold, and on one it holds that no longer occurs, so the list can only shrink.

#include "Comparison.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace fidelity {

struct KnownDifference {
    QString file;
    QString feature;
    QString original;
    QString saved;
    int count = 1;
};

// Lines of "file | feature | original | saved | count"; '#' starts a comment. Lines that do
// not parse are returned in `errors`.
QList<KnownDifference> parseKnownDifferences(const QByteArray& text, QStringList& errors);

// The differences grouped as the list holds them.
QList<KnownDifference> group(const QString& file, const QList<Difference>& differences);

// One message per disagreement between what was found and what the list holds for `file`:
// each new difference with every place it shows, each listed one that is gone.
QStringList checkAgainstList(const QString& file, const QList<Difference>& found, const QList<KnownDifference>& known);

// The list's lines for these entries, as parseKnownDifferences reads them.
QByteArray formatKnownDifferences(const QList<KnownDifference>& entries);

} // namespace fidelity
