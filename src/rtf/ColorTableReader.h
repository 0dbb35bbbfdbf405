#pragma once

#include "rtf/ControlWords.h"
#include "rtf/ReaderState.h"

#include <QStringView>

namespace quillstow::rtf {

// \colortbl: the colours a document names by number, read into its tables.
class ColorTableReader final {
public:
    explicit ColorTableReader(DocumentTables& tables) : m_tables(tables) {}

    // The table starts anew.
    void begin();
    // \redN, \greenN, \blueN; false for any other word.
    bool word(Word word, int param);
    // Each semicolon ends a colour: one with no parts given is "automatic".
    void text(QStringView text);

private:
    DocumentTables& m_tables;
    int m_red = -1;
    int m_green = -1;
    int m_blue = -1;
};

} // namespace quillstow::rtf
