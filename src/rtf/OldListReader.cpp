#include "rtf/OldListReader.h"

#include "rtf/Limits.h"
#include "rtf/Lists.h"
#include "rtf/ReaderState.h"

#include <algorithm>

namespace quillstow::rtf {

void OldListReader::word(Word word, int param)
{
    switch (word) {
    case Word::Pnlvlblt: m_style = QTextListFormat::ListDisc; return;
    case Word::Pnlvlbody:
        if (m_style == QTextListFormat::ListStyleUndefined)
            m_style = QTextListFormat::ListDecimal;
        return;
    case Word::Pnlvl:
        m_level = std::clamp(param - 1, 0, limits::kMaxListLevels - 1);
        if (m_style == QTextListFormat::ListStyleUndefined)
            m_style = QTextListFormat::ListDecimal;
        return;
    case Word::Pndec: m_style = QTextListFormat::ListDecimal; return;
    case Word::Pnucltr: m_style = QTextListFormat::ListUpperAlpha; return;
    case Word::Pnlcltr: m_style = QTextListFormat::ListLowerAlpha; return;
    case Word::Pnucrm: m_style = QTextListFormat::ListUpperRoman; return;
    case Word::Pnlcrm: m_style = QTextListFormat::ListLowerRoman; return;
    case Word::Pnlvlcont:
        m_style = QTextListFormat::ListStyleUndefined;
        m_continues = true;
        return;
    case Word::Pnstart: m_start = std::max(param, 0); return;
    default: return;
    }
}

void OldListReader::textBefore(QStringView text)
{
    if (m_before.size() < kMaxAround)
        m_before += text;
}

void OldListReader::textAfter(QStringView text)
{
    if (m_after.size() < kMaxAround)
        m_after += text;
}

void OldListReader::finish(ParaState& paragraph, ListTable& lists) const
{
    paragraph.listContinuation = m_continues;
    if (m_style == QTextListFormat::ListStyleUndefined)
        return;
    paragraph.listOverride =
        lists.oldStyleList(m_style, m_level, m_start, m_before, m_after.isEmpty() && m_before.isEmpty() ? u"."_qs : m_after);
    paragraph.listLevel = m_level;
}

} // namespace quillstow::rtf
