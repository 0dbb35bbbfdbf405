#include "KnownDifferences.h"

#include <map>
#include <tuple>

namespace fidelity {

namespace {

const QString kNone = u"(none)"_qs;

// A value as it stands in one field of a line: on one line, without the separator.
QString field(const QString& value)
{
    if (value.isEmpty())
        return kNone;
    QString text = value;
    text.replace(u'\\', u"\\\\"_qs).replace(u'\n', u"\\n"_qs).replace(u'\t', u"\\t"_qs).replace(u'|', u"\\/"_qs);
    // Space at either end would be lost to the line's trimming.
    if (text.startsWith(u' '))
        text.replace(0, 1, u"\\s"_qs);
    if (text.endsWith(u' '))
        text.replace(text.size() - 1, 1, u"\\s"_qs);
    return text;
}

QString unfield(const QString& text)
{
    if (text == kNone)
        return {};
    QString value;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\\' || i + 1 == text.size()) {
            value += text[i];
            continue;
        }
        const QChar next = text[++i];
        value += next == u'n' ? u'\n' : next == u't' ? u'\t' : next == u'/' ? u'|' : next == u's' ? u' ' : next;
    }
    return value;
}

using Key = std::tuple<QString, QString, QString>;

Key keyOf(const QString& feature, const QString& original, const QString& saved)
{
    return {feature, original, saved};
}

QString describe(const QString& feature, const QString& original, const QString& saved)
{
    const auto shown = [](const QString& value) { return value.isEmpty() ? kNone : u'"' + field(value) + u'"'; };
    return u"%1: original %2, our save %3"_qs.arg(feature, shown(original), shown(saved));
}

} // namespace

QList<KnownDifference> parseKnownDifferences(const QByteArray& text, QStringList& errors)
{
    QList<KnownDifference> entries;
    int number = 0;
    for (const QString& raw : QString::fromUtf8(text).split(u'\n')) {
        ++number;
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList fields = line.split(u" | "_qs);
        bool counted = false;
        const int count = fields.size() == 5 ? fields[4].trimmed().toInt(&counted) : 0;
        if (!counted || count < 1) {
            errors.append(u"line %1 is not \"file | feature | original | saved | count\": %2"_qs.arg(number).arg(line));
            continue;
        }
        entries.append({fields[0].trimmed(), fields[1].trimmed(), unfield(fields[2].trimmed()),
                        unfield(fields[3].trimmed()), count});
    }
    return entries;
}

QList<KnownDifference> group(const QString& file, const QList<Difference>& differences)
{
    std::map<Key, int> counts;
    QList<KnownDifference> entries;
    for (const Difference& d : differences) {
        // Only what a line can hold tells two entries apart.
        const QString original = unfield(field(d.original));
        const QString saved = unfield(field(d.saved));
        const auto [at, inserted] = counts.try_emplace(keyOf(d.feature, original, saved), int(entries.size()));
        if (inserted)
            entries.append({file, d.feature, original, saved, 0});
        ++entries[at->second].count;
    }
    return entries;
}

QStringList checkAgainstList(const QString& file, const QList<Difference>& found, const QList<KnownDifference>& known)
{
    std::map<Key, int> listed;
    for (const KnownDifference& entry : known) {
        if (entry.file == file)
            listed[keyOf(entry.feature, entry.original, entry.saved)] += entry.count;
    }
    QStringList messages;
    for (const KnownDifference& entry : group(file, found)) {
        const Key key = keyOf(entry.feature, entry.original, entry.saved);
        const int expected = listed.count(key) ? listed[key] : 0;
        listed.erase(key);
        if (entry.count == expected)
            continue;
        QString message = entry.count > expected
            ? u"%1: new difference (%2 places, %3 listed): %4"_qs
            : u"%1: difference found in fewer places (%2, %3 listed), update the list: %4"_qs;
        message = message.arg(file).arg(entry.count).arg(expected).arg(describe(entry.feature, entry.original, entry.saved));
        for (const Difference& d : found) {
            if (d.feature == entry.feature && unfield(field(d.original)) == entry.original
                && unfield(field(d.saved)) == entry.saved)
                message += u"\n    at "_qs + d.where;
        }
        messages.append(message);
    }
    for (const auto& [key, count] : listed) {
        messages.append(u"%1: listed difference no longer occurs (%2 places listed), take it off the list: %3"_qs.arg(file)
                            .arg(count)
                            .arg(describe(std::get<0>(key), std::get<1>(key), std::get<2>(key))));
    }
    return messages;
}

QByteArray formatKnownDifferences(const QList<KnownDifference>& entries)
{
    QByteArray out;
    QString file;
    for (const KnownDifference& e : entries) {
        if (!out.isEmpty() && e.file != file)
            out += '\n'; // a blank line between files
        file = e.file;
        out += (QStringList{e.file, e.feature, field(e.original), field(e.saved), QString::number(e.count)}.join(u" | "_qs)
                + u'\n')
                   .toUtf8();
    }
    return out;
}

} // namespace fidelity
