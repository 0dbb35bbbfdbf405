#pragma once

#include "rtf/Tables.h"

namespace quillstow::rtf {

// The row definitions in force (\trowd, \cellx and the words of a row's cells): the outer
// table's, and that of a table inside a cell, which the file gives in \nesttableprops.
class TableRows final {
public:
    // A row definition word for a table at `depth` (\itapN); false when the word is none.
    bool word(Word word, int param, int depth)
    {
        return applyRowWord(depth <= 1 ? m_outer : m_nested, word, param);
    }
    const RowDefinition& outer() const { return m_outer; }
    const RowDefinition& nested() const { return m_nested; }

private:
    RowDefinition m_outer;
    RowDefinition m_nested;
};

} // namespace quillstow::rtf
