#include "Comparison.h"

#include <QSet>

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

namespace fidelity {

namespace {

QString quoted(const QString& text, qsizetype length = 40)
{
    const QString simple = text.simplified();
    if (simple.isEmpty())
        return u"(empty)"_qs;
    return u"\u00ab"_qs + (simple.size() > length ? simple.left(length) + u"\u2026"_qs : simple) + u"\u00bb"_qs;
}

QString paragraphPlace(int index, const Paragraph& paragraph)
{
    return u"paragraph %1 %2"_qs.arg(index + 1).arg(quoted(paragraph.text));
}

void compareFeatures(const Features& a, const Features& b, const QString& where, QList<Difference>& out)
{
    QStringList keys = a.keys() + b.keys();
    keys.removeDuplicates();
    std::sort(keys.begin(), keys.end());
    for (const QString& key : keys) {
        if (a.value(key) != b.value(key))
            out.append({key, where, a.value(key), b.value(key)});
    }
}

} // namespace

std::vector<std::pair<int, int>> align(const QStringList& a, const QStringList& b)
{
    const auto n = a.size();
    const auto m = b.size();
    std::vector<std::vector<int>> common(size_t(n + 1), std::vector<int>(size_t(m + 1), 0));
    for (auto i = n - 1; i >= 0; --i) {
        for (auto j = m - 1; j >= 0; --j) {
            common[size_t(i)][size_t(j)] = a[i] == b[j]
                ? common[size_t(i + 1)][size_t(j + 1)] + 1
                : std::max(common[size_t(i + 1)][size_t(j)], common[size_t(i)][size_t(j + 1)]);
        }
    }
    std::vector<std::pair<int, int>> pairs;
    std::vector<int> onlyA;
    std::vector<int> onlyB;
    const auto flush = [&] {
        size_t k = 0;
        for (; k < onlyA.size() && k < onlyB.size(); ++k)
            pairs.emplace_back(onlyA[k], onlyB[k]);
        for (size_t r = k; r < onlyA.size(); ++r)
            pairs.emplace_back(onlyA[r], -1);
        for (size_t r = k; r < onlyB.size(); ++r)
            pairs.emplace_back(-1, onlyB[r]);
        onlyA.clear();
        onlyB.clear();
    };
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && a[i] == b[j]) {
            flush();
            pairs.emplace_back(int(i++), int(j++));
        } else if (j >= m || (i < n && common[size_t(i + 1)][size_t(j)] >= common[size_t(i)][size_t(j + 1)])) {
            onlyA.push_back(int(i++));
        } else {
            onlyB.push_back(int(j++));
        }
    }
    flush();
    return pairs;
}

namespace {

QStringList paragraphKeys(const Reading& reading)
{
    QStringList keys;
    for (const Paragraph& paragraph : reading.paragraphs)
        keys.append(paragraph.text.simplified());
    return keys;
}

// Characters at the same place in both paragraphs: the common beginning and, when the
// texts differ, the common end.
void compareCharacters(const Reading& a, const Paragraph& pa, const Reading& b, const Paragraph& pb,
                       const QString& where, QList<Difference>& out)
{
    const qsizetype size = std::min(pa.text.size(), pb.text.size());
    qsizetype head = 0;
    while (head < size && pa.text[head] == pb.text[head])
        ++head;
    qsizetype tail = 0;
    while (tail < size - head && pa.text[pa.text.size() - 1 - tail] == pb.text[pb.text.size() - 1 - tail])
        ++tail;
    // A run of characters with one and the same difference is reported once.
    using Key = std::tuple<QString, QString, QString>;
    struct Run {
        qsizetype start;
        qsizetype end;
    };
    std::map<Key, Run> open;
    std::vector<std::pair<Key, Run>> done;
    const auto visit = [&](qsizetype ia, qsizetype ib) {
        const Features& fa = a.formats[pa.characterFormats[ia]];
        const Features& fb = b.formats[pb.characterFormats[ib]];
        QSet<QString> keys(fa.keyBegin(), fa.keyEnd());
        keys.unite(QSet<QString>(fb.keyBegin(), fb.keyEnd()));
        for (const QString& key : keys) {
            if (fa.value(key) == fb.value(key))
                continue;
            const Key k{key, fa.value(key), fb.value(key)};
            auto found = open.find(k);
            if (found != open.end() && found->second.end == ia)
                found->second.end = ia + 1;
            else {
                if (found != open.end())
                    done.emplace_back(*found);
                open[k] = {ia, ia + 1};
            }
        }
    };
    for (qsizetype k = 0; k < head; ++k)
        visit(k, k);
    for (qsizetype k = tail; k > 0; --k)
        visit(pa.text.size() - k, pb.text.size() - k);
    for (const auto& entry : open)
        done.emplace_back(entry);
    std::sort(done.begin(), done.end(), [](const auto& x, const auto& y) {
        return std::tie(x.second.start, std::get<0>(x.first)) < std::tie(y.second.start, std::get<0>(y.first));
    });
    for (const auto& [key, run] : done) {
        out.append({std::get<0>(key), where + u", at "_qs + quoted(pa.text.mid(run.start, run.end - run.start), 30),
                    std::get<1>(key), std::get<2>(key)});
    }
}

} // namespace

QList<Difference> compare(const Reading& original, const Reading& saved)
{
    QList<Difference> out;
    compareFeatures(original.document, saved.document, u"the document"_qs, out);
    if (original.paragraphs.size() != saved.paragraphs.size())
        out.append({u"paragraph count"_qs, u"the document"_qs, QString::number(original.paragraphs.size()),
                    QString::number(saved.paragraphs.size())});
    int previous = -1; // the original's last paragraph seen, for placing extra ones
    for (const auto& [ia, ib] : align(paragraphKeys(original), paragraphKeys(saved))) {
        if (ib < 0) {
            out.append({u"missing paragraph"_qs, paragraphPlace(ia, original.paragraphs[ia]),
                        quoted(original.paragraphs[ia].text, 60), {}});
            previous = ia;
            continue;
        }
        if (ia < 0) {
            const QString where = previous < 0 ? u"before the first paragraph"_qs
                                               : u"after "_qs + paragraphPlace(previous, original.paragraphs[previous]);
            out.append({u"extra paragraph"_qs, where, {}, quoted(saved.paragraphs[ib].text, 60)});
            continue;
        }
        previous = ia;
        const Paragraph& a = original.paragraphs[ia];
        const Paragraph& b = saved.paragraphs[ib];
        const QString where = paragraphPlace(ia, a);
        if (a.text != b.text)
            out.append({u"text"_qs, where, a.text, b.text});
        compareFeatures(a.features, b.features, where, out);
        compareCharacters(original, a, saved, b, where, out);
    }
    return out;
}

} // namespace fidelity
