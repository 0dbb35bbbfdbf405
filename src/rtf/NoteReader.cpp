#include "rtf/NoteReader.h"

#include "rtf/DocumentBuilder.h"
#include "rtf/Limits.h"
#include "rtf/Notes.h"
#include "rtf/NumberStyles.h"
#include "rtf/Preserved.h"

#include <QTextCharFormat>

#include <algorithm>

namespace quillstow::rtf {
namespace {

// The number style the document words give notes of one kind ("ftnn" for footnotes,
// "aftnn" for endnotes), at document or section level; `usual` when they give none
// (footnotes 1, 2, 3, endnotes i, ii, iii, as word processors number them).

NumberStyle noteNumbersIn(QByteArrayView words, QByteArrayView kind, NumberStyle usual)
{
    static constexpr std::pair<std::string_view, NumberStyle> kStyles[] = {
        {"rlc", NumberStyle::LowerRoman}, {"ruc", NumberStyle::UpperRoman},
        {"alc", NumberStyle::LowerAlpha}, {"auc", NumberStyle::UpperAlpha}, {"ar", NumberStyle::Arabic}};
    NumberStyle found = usual;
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
            m_footnoteStyle = int(noteNumbersIn(words, "ftnn", NumberStyle::Arabic));
        m_markText = formatNumber(++m_footnotes, NumberStyle(m_footnoteStyle));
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
            m_endnoteStyle = int(noteNumbersIn(words, "aftnn", NumberStyle::LowerRoman));
        const QString number = formatNumber(++m_endnotes, NumberStyle(m_endnoteStyle));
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
