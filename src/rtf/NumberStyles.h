#pragma once

#include <QString>

namespace quillstow::rtf {

// How a note or a page shows its number: 1, 2, 3; i, ii, iii; I, II, III; a, b, c; A, B, C.
enum class NumberStyle { Arabic, LowerRoman, UpperRoman, LowerAlpha, UpperAlpha };

// `n` in lower-case roman numerals, each thousand an m; empty below 1.
QString romanNumber(int n);

// `n` (from 1) in `style`; roman numbers go as far as 3999, letters repeat past z (aa, bb).
QString formatNumber(int n, NumberStyle style);

} // namespace quillstow::rtf
