#include "rtf/ListBuilder.h"

#include "rtf/FormatProperties.h"
#include "rtf/Limits.h"
#include "rtf/ListNumbering.h"

#include <QTextCursor>

namespace quillstow::rtf {
namespace {

qint64 listKey(const ParaState& para) { return qint64(para.listOverride) * 16 + para.listLevel; }

} // namespace

bool ListBuilder::attach(QTextCursor& cursor, const ParaState& para)
{
    if (para.listContinuation)
        return false; // a paragraph of a list item that shows no number of its own
    if (para.listOverride == 0) {
        // Older \pn lists are defined paragraph by paragraph: a paragraph outside them
        // ends them, and the next one starts its numbering afresh.
        m_oldLists.clear();
        m_oldIdentities.clear();
        return false;
    }
    const bool old = para.listOverride < 0;
    auto& lists = old ? m_oldLists : m_lists;
    // An item ends the runs of the levels below it: their numbering starts again.
    for (int level = para.listLevel + 1; level < limits::kMaxListLevels; ++level) {
        ParaState deeper = para;
        deeper.listLevel = level;
        lists.remove(listKey(deeper));
    }
    QPointer<QTextList>& list = lists[listKey(para)];
    if (list && list->count() < limits::kMaxListItems) {
        list->add(cursor.block());
        return false;
    }
    QTextListFormat format = m_table.format(para.listOverride, para.listLevel);
    const bool keepsNumber = !old && m_table.keepsNumbers();
    if (format.style() == QTextListFormat::ListStyleUndefined) {
        if (keepsNumber) {
            // A level without a marker: in no list of Qt's, but the file's all the same.
            QTextBlockFormat membership;
            membership.setProperty(kListOverride, para.listOverride);
            membership.setProperty(kListLevel, para.listLevel);
            cursor.mergeBlockFormat(membership);
            return true;
        }
        return false;
    }
    if (keepsNumber)
        format.setProperty(kListOverride, para.listOverride);
    // All levels of a list, and the pieces a long one is read in, count as one.
    auto& identities = old ? m_oldIdentities : m_identities;
    auto identity = identities.find(para.listOverride);
    if (identity == identities.end())
        identity = identities.insert(para.listOverride, m_nextIdentity++);
    list = cursor.createList(numberedByUs(format, *identity));
    return false;
}

} // namespace quillstow::rtf
