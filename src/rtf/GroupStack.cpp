#include "rtf/GroupStack.h"

#include "rtf/Limits.h"

namespace quillstow::rtf {

GroupStack::GroupStack()
{
    m_groups.reserve(64);
    m_groups.emplace_back();
}

void GroupStack::open(qsizetype brace)
{
    if (int(m_groups.size()) >= limits::kMaxGroupDepth) {
        ++m_overflow;
        return;
    }
    // Copied in place: a group opens for every few words, and a second copy of the
    // state (its strings and lists counted in and out again) is a fair share of the cost.
    m_groups.push_back(m_groups.back());
    GroupState& next = m_groups.back();
    next.opensField = next.opensPicture = next.opensFont = false;
    next.opensList = next.opensOverride = next.opensOldList = false;
    next.opensVerbatim = next.opensFontTable = next.fieldInText = false;
    next.keptWord = Word::Unknown;
    next.start = brace;
    next.keptStart = 0;
}

bool GroupStack::closeOverflow()
{
    if (m_overflow == 0)
        return false;
    if (m_overflow == m_skipFrom)
        m_skipFrom = 0;
    --m_overflow;
    return true;
}

void GroupStack::pop()
{
    if (m_groups.size() == 2) {
        m_documentEnded = true;
        m_documentPara = m_groups.back().para;
    }
    m_groups.pop_back();
}

} // namespace quillstow::rtf
