#pragma once

// Two readings of one document compared as a person would: paragraph for paragraph, matched
// by their text, and character for character within each, feature by feature.

#include "OdfReading.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace fidelity {

struct Difference {
    QString feature;  // "style", "underline", "extra paragraph", ...
    QString where;    // which paragraph, and which run of it
    QString original; // the value in the original's reading; empty when it has none
    QString saved;    // the value in the other reading
};

QList<Difference> compare(const Reading& original, const Reading& saved);

// Index pairs of the longest common subsequence of `a` and `b`; -1 for an entry only one
// of them has. Entries left over between two matches are paired in order, as changed.
std::vector<std::pair<int, int>> align(const QStringList& a, const QStringList& b);

} // namespace fidelity
