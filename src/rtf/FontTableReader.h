#pragma once

#include "rtf/ControlWords.h"
#include "rtf/ReaderState.h"

#include <QByteArray>
#include <QStringView>
#include <QVariant>

namespace quillstow::rtf {

// \fonttbl: the fonts a document names by number, read into its tables, and the table's own
// bytes, which the document keeps (Preserved.h).
class FontTableReader final {
public:
    explicit FontTableReader(DocumentTables& tables) : m_tables(tables) {}

    // A word of a font's entry (\fN, \fcharsetN, \cpgN, a family); false for any other.
    bool word(Word word, int param);
    // A font's name runs to its semicolon; a font's group may also hold several fonts.
    void text(QStringView text);
    // The font read so far goes into the table.
    void commit();
    // The entry being read: its name is in its own character set.
    const FontEntry& entry() const { return m_entry; }
    // Counts the changes of the table, for those that keep what they worked out from it.
    int generation() const { return m_generation; }

    void keepBytes(QByteArray bytes) { m_bytes = std::move(bytes); }
    // The file's table as the document keeps it (kFontTable), null when it had none.
    QVariant kept() const;

private:
    DocumentTables& m_tables;
    int m_number = -1; // \fN of the entry being read
    FontEntry m_entry;
    int m_generation = 0;
    QByteArray m_bytes;
};

} // namespace quillstow::rtf
