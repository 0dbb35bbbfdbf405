#pragma once

#include "rtf/ReaderState.h"

#include <vector>

namespace quillstow::rtf {

// The groups the reader stands in, each with the state it opened with: the document's own
// group, inside the one below it that stands for what is outside the document. Beyond the
// depth cap groups have no state of their own and are only counted.
class GroupStack final {
public:
    GroupStack();

    GroupState& top() { return m_groups.back(); }
    const GroupState& top() const { return m_groups.back(); }
    // The group the top one stands in; the stack holds two at least.
    GroupState& parent() { return m_groups[m_groups.size() - 2]; }
    // 1 outside the document, 2 in its own group, more inside groups of it.
    std::size_t size() const { return m_groups.size(); }

    // A group opens at the brace at `brace` of the input.
    void open(qsizetype brace);
    // Closes a group past the cap; false when the top group is one of state, for the caller
    // to finish and pop().
    bool closeOverflow();
    void pop();

    // Groups opened beyond the depth cap, still open.
    int overflow() const { return m_overflow; }
    // A destination past the cap is skipped as a whole: from this group on, nothing is read.
    void skipOverflowFromHere()
    {
        if (m_skipFrom == 0)
            m_skipFrom = m_overflow;
    }
    bool skippingOverflow() const { return m_skipFrom != 0; }

    // The paragraph state the document's group closed with, null while it is open: the last
    // paragraph keeps the document group's formatting.
    const ParaState* documentEnd() const { return m_documentEnded ? &m_documentPara : nullptr; }

private:
    std::vector<GroupState> m_groups;
    int m_overflow = 0;
    int m_skipFrom = 0; // the overflow depth of a destination being skipped there
    bool m_documentEnded = false;
    ParaState m_documentPara;
};

} // namespace quillstow::rtf
