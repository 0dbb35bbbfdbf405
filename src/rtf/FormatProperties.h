#pragma once

#include <QTextFormat>

#include <cstdint>

// Properties the reader adds to Qt's formats for what Qt does not show itself, and that
// the writer writes back.
namespace quillstow::rtf {

// What fills the space before a tab stop: Qt draws none, so they are kept for the writer in
// the block format's kTabLeaders, one character per stop ('0' none, '1' dots, ...).
enum TabLeader : std::uint8_t { NoLeader, DotLeader, HyphenLeader, UnderlineLeader, ThickLeader, EqualLeader };
inline constexpr int kTabLeaders = QTextFormat::UserProperty + 0x5155;
// Double underlines show as single ones (Qt draws no double line); this char format
// property keeps them double for the writer.
inline constexpr int kDoubleUnderline = QTextFormat::UserProperty + 0x5156;
// An underline value of CharState that stands for a double one.
inline constexpr std::uint8_t kUnderlineDouble = 0x40;

// The number a list's first item shows (\levelstartat, \pnstart) when it is not 1, on the
// list format: Qt numbers every list from 1, so the writer takes its numbers from here.
inline constexpr int kListStart = QTextFormat::UserProperty + 0x5157;

// A key that the reader gives formats with list-valued properties (tab stops, column widths):
// Qt's format collection hashes such lists by their length alone, so formats that differ only
// in them would all be compared with each other, and reading would grow with their square.
inline constexpr int kListValuesKey = QTextFormat::UserProperty + 0x5154;

} // namespace quillstow::rtf
