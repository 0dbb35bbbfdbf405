#include "rtf/BuilderFormats.h"

#include "rtf/Limits.h"

namespace quillstow::rtf {

BuilderFormats::Entry& BuilderFormats::charFormat(const CharState& chr)
{
    // Formats are asked for run after run: a small table on a few of the state's fields
    // finds most of them without hashing the whole state.
    const std::size_t slotIndex = (std::size_t(unsigned(chr.font)) * 31 + std::size_t(unsigned(chr.halfPoints)) * 7
                                   + std::size_t(unsigned(chr.foreground)) * 3 + std::size_t(unsigned(chr.background)) * 11
                                   + std::size_t(chr.underline) * 5 + std::size_t(chr.bold) + std::size_t(chr.italic) * 2)
        % m_recent.size();
    Entry& slot = m_recent[slotIndex];
    if (slot.valid && slot.state == chr)
        return slot;
    auto it = m_formats.find(chr);
    if (it == m_formats.end()) {
        if (m_formats.size() >= limits::kMaxCachedFormats) {
            m_formats.clear();
            for (Entry& recent : m_recent)
                recent.valid = false;
        }
        it = m_formats.insert(chr, {chr, rtf::charFormat(chr, m_tables), false, true});
    }
    slot = *it;
    return slot;
}

void BuilderFormats::settle(Entry& entry, const QTextCharFormat& stored)
{
    // Each further run inserted with the copy would work its hash out again.
    if (stored == entry.format)
        entry.format = stored;
    entry.settled = true;
    if (const auto it = m_formats.find(entry.state); it != m_formats.end())
        *it = entry;
}

const QTextBlockFormat& BuilderFormats::blockFormat(const ParaState& para)
{
    if (m_lastBlockValid && para == m_lastBlockState)
        return m_lastBlockFormat;
    // Paragraphs take turns among a few states (body text, headings, a first paragraph, list
    // items): each one's format is made once.
    auto it = m_blockFormats.constFind(para);
    if (it == m_blockFormats.cend()) {
        if (m_blockFormats.size() >= limits::kMaxCachedFormats)
            m_blockFormats.clear();
        std::optional<ListPlacement> list;
        if (para.listOverride != 0 && !para.listContinuation)
            list = m_lists.placement(para.listOverride, para.listLevel);
        it = m_blockFormats.insert(para, rtf::blockFormat(para, m_tables, list ? &*list : nullptr));
    }
    m_lastBlockFormat = *it;
    m_lastBlockState = para;
    m_lastBlockValid = true;
    return m_lastBlockFormat;
}

} // namespace quillstow::rtf
