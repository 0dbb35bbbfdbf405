#pragma once

#include "rtf/Lists.h"
#include "rtf/ReaderState.h"

#include <QHash>
#include <QPointer>
#include <QTextList>

class QTextCursor;

namespace quillstow::rtf {

// The lists the builder puts paragraphs in: one list object for each list and level of the
// file while it runs (or each piece of a long one), all counting under one identity.
class ListBuilder final {
public:
    explicit ListBuilder(const ListTable& table) : m_table(table) {}

    // Puts the block at the cursor into the list the paragraph names, or ends the older
    // lists it is outside of. True when the block's format changed.
    bool attach(QTextCursor& cursor, const ParaState& para);

private:
    const ListTable& m_table;
    QHash<qint64, QPointer<QTextList>> m_lists;
    QHash<qint64, QPointer<QTextList>> m_oldLists; // \pn lists, which end at a paragraph outside them
    QHash<int, int> m_identities;    // \ls to the identity its lists count under (kListIdentity)
    QHash<int, int> m_oldIdentities; // the same for \pn lists, while they run
    int m_nextIdentity = 1;
};

} // namespace quillstow::rtf
