#pragma once

#include "rtf/Lists.h"
#include "rtf/ReaderState.h"

#include <QHash>
#include <QTextBlockFormat>
#include <QTextCharFormat>

#include <array>

namespace quillstow::rtf {

// The formats the builder puts text and blocks in, each made once from the state it comes
// from and then the document's own copy, whose hash Qt has worked out already.
class BuilderFormats final {
public:
    struct Entry {
        CharState state;
        QTextCharFormat format;
        bool settled = false; // the document's own copy
        bool valid = false;
    };

    BuilderFormats(const DocumentTables& tables, const ListTable& lists) : m_tables(tables), m_lists(lists) {}

    Entry& charFormat(const CharState& chr);
    // The document keeps the format with its hash worked out, while the copy made here has
    // none: once text is in, its stored format (`stored`) takes the copy's place.
    void settle(Entry& entry, const QTextCharFormat& stored);
    const QTextBlockFormat& blockFormat(const ParaState& para);

private:
    const DocumentTables& m_tables;
    const ListTable& m_lists;
    std::array<Entry, 64> m_recent; // formats used lately, by a few fields of their state
    QHash<CharState, Entry> m_formats;
    QHash<ParaState, QTextBlockFormat> m_blockFormats; // by the state they come from
    ParaState m_lastBlockState; // the last block format asked for, reused while it fits
    QTextBlockFormat m_lastBlockFormat;
    bool m_lastBlockValid = false;
};

} // namespace quillstow::rtf
