#pragma once

#include <QTextCharFormat>

#include <cstdint>

// The kinds of underline and strike a file can ask for, of which Qt draws only some: each
// kind is shown as the nearest line Qt has and written back as the file's own word, while
// the text still shows that line (CharState, FormatProperties.h kUnderlineKind).
namespace quillstow::rtf {

enum class UnderlineKind : std::uint8_t {
    None,
    Single,          // \ul
    Double,          // \uldb
    Dotted,          // \uld
    Dash,            // \uldash
    DashDot,         // \uldashd
    DashDotDot,      // \uldashdd
    Wave,            // \ulwave
    Words,           // \ulw: under the words, not the spaces between them
    Thick,           // \ulth
    ThickDotted,     // \ulthd
    ThickDash,       // \ulthdash
    ThickDashDot,    // \ulthdashd
    ThickDashDotDot, // \ulthdashdd
    LongDash,        // \ulldash
    ThickLongDash,   // \ulthldash
    HeavyWave,       // \ulhwave
    DoubleWave,      // \ululdbwave
};

// The control word of a kind ("ulth"), empty for None.
const char* underlineWord(UnderlineKind kind);
// The line Qt draws for it.
QTextCharFormat::UnderlineStyle qtUnderline(UnderlineKind kind);
// The kind the writer names Qt's own line with; a kind is kept on a format only where it
// is not this one.
UnderlineKind kindOfQtUnderline(QTextCharFormat::UnderlineStyle style);

} // namespace quillstow::rtf
