#include "rtf/KeptGroups.h"

#include "rtf/DocumentBuilder.h"
#include "rtf/Limits.h"
#include "rtf/NoteReader.h"
#include "rtf/Preserved.h"

#include <QTextCharFormat>

#include <string_view>

namespace quillstow::rtf {
namespace {

// Words that describe a section; kept where they stood, so the section keeps its layout.
bool isSectionWord(QByteArrayView name)
{
    static constexpr std::string_view kPrefixes[] = {
        "sect", "sbk", "cols", "colno", "colsr", "colw", "linemod", "linex", "linestart",
        "linerestart", "lineppage", "linecont", "pgn", "titlepg", "headery", "footery",
        "pgwsxn", "pghsxn", "marglsxn", "margrsxn", "margtsxn", "margbsxn", "guttersxn",
        "lndscpsxn", "vertal", "endnhere", "binfsxn", "binsxn", "sftn", "saftn", "stextflow",
        "rtlsect", "ltrsect", "ds"};
    const std::string_view word(name.data(), std::size_t(name.size()));
    if (word.empty())
        return false;
    // Asked of every word the reader does not know, and files are full of those.
    for (const std::string_view prefix : kPrefixes) {
        if (prefix.front() == word.front() && word.starts_with(prefix) && (prefix != "ds" || word == "ds"))
            return true;
    }
    return false;
}

QByteArray wordBytes(const Token& token)
{
    QByteArray bytes;
    bytes.reserve(token.text.size() + 12);
    bytes.append('\\');
    bytes.append(token.text);
    if (token.hasParam)
        bytes.append(QByteArray::number(token.param));
    return bytes;
}

} // namespace

void KeptGroups::open(GroupState& group, Word word, qsizetype keptStart)
{
    group.opensVerbatim = true;
    group.keptWord = word;
    group.keptFrom = m_builder.position();
    group.keptStart = keptStart;
    ++m_depth;
}

void KeptGroups::close(const GroupState& closing, const GroupState& parent, const QByteArray& bytes)
{
    --m_depth;
    const int now = m_builder.position();
    if (now == closing.keptFrom && !m_bodyStarted) {
        // Before the body: a header group (style sheet, generator, page or section setup).
        if (m_wholeDocument)
            m_documentGroups += bytes;
        return;
    }
    if (closing.keptWord == Word::Nonshppict && m_shppictAt >= 0 && now == m_shppictEnd) {
        // The stand-in for readers without shapes stays with its picture.
        m_builder.extendKept(m_shppictAt, bytes);
        m_shppictAt = -1;
        return;
    }
    m_shppictAt = -1;
    if (!m_builder.attachToObject(closing.keptFrom, bytes)) {
        CharState chr = parent.chr;
        chr.shownOnly = false;
        chr.hidden = false;
        QTextCharFormat format = charFormat(chr, m_tables);
        format.setProperty(preserved::kVerbatim, bytes);
        if (closing.keptWord == Word::Footnote)
            m_notes.anchor(format, bytes, m_documentGroups);
        m_builder.appendAnchor(format, parent.para);
    }
    m_bodyStarted = true;
    if (closing.keptWord == Word::Shppict) {
        m_shppictAt = m_builder.position() - 1;
        m_shppictEnd = m_shppictAt + 1;
    }
    if (closing.keptWord == Word::Footnote)
        m_notes.finish();
}

void KeptGroups::word(const Token& token, bool documentLevel)
{
    if (!m_bodyStarted) {
        // Document formatting before the body (\viewkind, \widowctrl, the first section).
        if (m_wholeDocument && documentLevel)
            m_documentGroups += wordBytes(token);
        return;
    }
    if (!isSectionWord(token.text))
        return;
    m_pendingWords += wordBytes(token);
    m_pending = true;
}

void KeptGroups::hidden(QStringView text, const CharState& chr, const ParaState& para)
{
    if (m_depth > 0)
        return; // the kept group holds it already
    if (!m_hiddenText.isEmpty() && !(m_hiddenChr == chr))
        flushNow(para);
    if (!m_pendingWords.isEmpty())
        flushNow(para);
    if (m_hiddenText.size() >= limits::kMaxNameLength * 16)
        return;
    m_hiddenText += text;
    m_hiddenChr = chr;
    m_hiddenPara = para;
    m_pending = true;
}

void KeptGroups::flushNow(const ParaState& para)
{
    m_pending = false;
    if (!m_pendingWords.isEmpty()) {
        QTextCharFormat format;
        format.setProperty(preserved::kVerbatim, m_pendingWords);
        m_pendingWords.clear();
        m_builder.appendAnchor(format, para);
        m_bodyStarted = true;
    }
    if (!m_hiddenText.isEmpty()) {
        CharState chr = m_hiddenChr;
        chr.hidden = false;
        chr.shownOnly = false;
        QTextCharFormat format = charFormat(chr, m_tables);
        format.setProperty(preserved::kHiddenText, m_hiddenText);
        m_hiddenText.clear();
        m_builder.appendAnchor(format, m_hiddenPara);
        m_bodyStarted = true;
    }
}

} // namespace quillstow::rtf
