#pragma once

#include <QByteArrayView>

#include <stop_token>

namespace quillstow::rtf {

// The size of a table inside a cell, as read ahead: its rows are the \nestrow words at its
// depth (\itapN), its columns the most \nestcell words of one of them.
struct NestedTableSize {
    int rows = 0;
    int columns = 0;
};

// The size of the table inside a cell whose first content was read just before `from`, up to
// the first content outside it. The file gives an inner row's definition only at the row's
// end, and Qt's tables cost their whole size at each change of it, so the table is made at
// this size at once. A requested `stop` ends the look ahead where it stands.
NestedTableSize measureNestedTable(QByteArrayView input, qsizetype from, int depth, std::stop_token stop = {});

} // namespace quillstow::rtf
