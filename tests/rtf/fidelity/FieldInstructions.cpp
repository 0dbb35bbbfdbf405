#include "FieldInstructions.h"

#include <cctype>

namespace fidelity {

namespace {

struct ControlWord {
    QByteArray name;
    int parameter = 0;
    qsizetype last = 0; // its last byte, a space that ends it included
};

// The control word whose backslash stands at `at`.
ControlWord controlWordAt(const QByteArray& rtf, qsizetype at)
{
    qsizetype end = at + 1;
    while (end < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[end])))
        ++end;
    qsizetype digits = end;
    if (digits < rtf.size() && rtf[digits] == '-')
        ++digits;
    while (digits < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[digits])))
        ++digits;
    return {rtf.mid(at + 1, end - at - 1), rtf.mid(end, digits - end).toInt(),
            digits < rtf.size() && rtf[digits] == ' ' ? digits : digits - 1};
}

} // namespace

QStringList fieldInstructions(const QByteArray& rtf)
{
    QStringList found;
    QString text;
    int depth = 0;
    int instruction = 0; // the depth of the open instruction group, 0 when none
    int skipped = 0;     // the depth of a destination inside it, which is not its text
    bool starred = false;
    int fallback = 0;    // bytes of a \u's fallback still to skip
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const char c = rtf[i];
        if (c == '{') {
            ++depth;
            continue;
        }
        if (c == '}') {
            if (depth == skipped)
                skipped = 0;
            if (depth == instruction) {
                found.append(text.simplified());
                text.clear();
                instruction = 0;
            }
            --depth;
            starred = false;
            continue;
        }
        if (c == '\\' && i + 1 < rtf.size()) {
            const char next = rtf[i + 1];
            if ((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z')) {
                const ControlWord control = controlWordAt(rtf, i);
                const QByteArray& word = control.name;
                const int parameter = control.parameter;
                i = control.last;
                if (word == "fldinst" && instruction == 0) {
                    instruction = depth;
                } else if (instruction != 0 && skipped == 0 && starred) {
                    skipped = depth; // a destination of its own, such as \datafield
                } else if (instruction != 0 && skipped == 0 && word == "u") {
                    text += QChar(char16_t(parameter < 0 ? parameter + 65536 : parameter));
                    fallback = 1;
                }
                starred = false;
                continue;
            }
            ++i;
            if (next == '\'' && fallback > 0) {
                --fallback;
                i += 2;
            } else if (next == '*') {
                starred = true;
            } else if (instruction != 0 && skipped == 0) {
                if (next == '\'' && i + 2 < rtf.size()) {
                    text += QChar(char16_t(rtf.mid(i + 1, 2).toInt(nullptr, 16)));
                    i += 2;
                } else if (next == '~') {
                    text += u' ';
                } else if (next == '\\' || next == '{' || next == '}') {
                    text += QLatin1Char(next);
                }
            }
            continue;
        }
        if (c == '\r' || c == '\n')
            continue;
        if (fallback > 0) {
            --fallback;
            continue;
        }
        if (instruction != 0 && skipped == 0)
            text += QLatin1Char(c);
    }
    return found;
}

QList<Difference> compareFieldInstructions(const QByteArray& original, const QByteArray& saved)
{
    const QStringList a = fieldInstructions(original);
    const QStringList b = fieldInstructions(saved);
    QList<Difference> out;
    for (const auto& [ia, ib] : align(a, b)) {
        if (ia >= 0 && ib >= 0 && a[ia] == b[ib])
            continue;
        const QString where = ia >= 0 ? u"field %1 of the original"_qs.arg(ia + 1) : u"a field of our save"_qs;
        out.append({u"field instruction"_qs, where, ia >= 0 ? a[ia] : QString(), ib >= 0 ? b[ib] : QString()});
    }
    return out;
}

} // namespace fidelity
