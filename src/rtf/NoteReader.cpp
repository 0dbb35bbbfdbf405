#include "rtf/NoteReader.h"

#include "rtf/DocumentBuilder.h"
#include "rtf/Limits.h"
#include "rtf/Notes.h"
#include "rtf/Preserved.h"

#include <QTextCharFormat>

#include <algorithm>

namespace quillstow::rtf {
namespace {

// The number style the document words give notes of one kind ("ftnn" for footnotes,
// "aftnn" for endnotes), at document or section level; `usual` when they give none
// (footnotes 1, 2, 3, endnotes i, ii, iii, as word processors number them).
enum class NoteNumbers { Arabic, LowerRoman, UpperRoman, LowerAlpha, UpperAlpha };

NoteNumbers noteNumbersIn(QByteArrayView words, QByteArrayView kind, NoteNumbers usual)
{
    static constexpr std::pair<std::string_view, NoteNumbers> kStyles[] = {
        {"rlc", NoteNumbers::LowerRoman}, {"ruc", NoteNumbers::UpperRoman},
        {"alc", NoteNumbers::LowerAlpha}, {"auc", NoteNumbers::UpperAlpha}, {"ar", NoteNumbers::Arabic}};
    NoteNumbers found = usual;
    qsizetype last = -1;
    for (const QByteArrayView prefix : {QByteArrayView("\\"), QByteArrayView("\\s")}) {
        for (const auto& [suffix, style] : kStyles) {
            const QByteArray word = prefix.toByteArray() + kind.toByteArray()
                + QByteArray(suffix.data(), qsizetype(suffix.size()));
            // The last one given holds.
            const qsizetype at = words.lastIndexOf(word);
            if (at > last) {
                last = at;
                found = style;
            }
        }
    }
    return found;
}

QString noteNumber(int n, NoteNumbers style)
{
    switch (style) {
    case NoteNumbers::LowerRoman:
    case NoteNumbers::UpperRoman: {
        static constexpr std::pair<int, const char*> kRoman[] = {
            {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"},
            {50, "l"},   {40, "xl"},  {10, "x"},  {9, "ix"},   {5, "v"},   {4, "iv"}, {1, "i"}};
        QString roman;
        int rest = std::clamp(n, 1, 3999);
        for (const auto& [value, letters] : kRoman) {
            for (; rest >= value; rest -= value)
                roman += QLatin1StringView(letters);
        }
        return style == NoteNumbers::UpperRoman ? roman.toUpper() : roman;
    }
    case NoteNumbers::LowerAlpha:
    case NoteNumbers::UpperAlpha: {
        // a ... z, then aa, bb, ...
        const char16_t letter = char16_t((style == NoteNumbers::LowerAlpha ? u'a' : u'A') + (n - 1) % 26);
        return QString((n - 1) / 26 + 1, QChar(letter));
    }
    case NoteNumbers::Arabic: break;
    }
    return QString::number(n);
}

} // namespace

void NoteReader::text(QStringView text)
{
    if (m_text.size() < limits::kMaxNameLength)
        m_text += text.left(limits::kMaxNameLength - m_text.size());
}

void NoteReader::mark(Word word, const CharState& chr, const ParaState& para, QByteArrayView words)
{
    const int from = m_builder.position();
    if (word == Word::Chftn && !chr.hidden) {
        // The note's number, shown; its text comes as tool tip with the note.
        CharState shown = chr;
        shown.shownOnly = true;
        if (m_footnoteStyle < 0) // the document's words all come before its first note
            m_footnoteStyle = int(noteNumbersIn(words, "ftnn", NoteNumbers::Arabic));
        m_markText = noteNumber(++m_footnotes, NoteNumbers(m_footnoteStyle));
        m_builder.appendText(m_markText, shown, para);
    } else {
        m_markText.clear();
    }
    CharState plain = chr;
    plain.hidden = false;
    QTextCharFormat format = charFormat(plain, m_tables);
    format.setProperty(preserved::kVerbatim, word == Word::Chftn ? QByteArray("\\chftn") : QByteArray("\\chatn"));
    m_builder.appendAnchor(format, para);
    m_markFrom = from;
    m_markTo = m_builder.position();
}

void NoteReader::anchor(QTextCharFormat& format, QByteArrayView group, QByteArrayView words)
{
    // Endnotes count apart from footnotes, each in their own style; the mark shown before the
    // group was counted as a footnote.
    if (m_markFrom >= 0 && !m_markText.isEmpty() && isEndnoteGroup(group)) {
        --m_footnotes;
        if (m_endnoteStyle < 0)
            m_endnoteStyle = int(noteNumbersIn(words, "aftnn", NoteNumbers::LowerRoman));
        const QString number = noteNumber(++m_endnotes, NoteNumbers(m_endnoteStyle));
        m_builder.replaceText(m_markFrom, m_markFrom + int(m_markText.size()), number);
        m_markTo += int(number.size() - m_markText.size());
        m_markText = number;
    }
    if (!m_text.trimmed().isEmpty())
        format.setToolTip(m_text.trimmed());
    format.setProperty(preserved::kNoteMark, m_markFrom >= 0 ? m_markText : QString());
}

void NoteReader::finish()
{
    if (m_markFrom < 0)
        return;
    QTextCharFormat tip;
    tip.setToolTip(m_text.trimmed());
    m_builder.mergeRange(m_markFrom, m_markTo, tip);
    m_markFrom = -1;
}

} // namespace quillstow::rtf
