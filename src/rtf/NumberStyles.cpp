#include "rtf/NumberStyles.h"

#include <algorithm>
#include <utility>

namespace quillstow::rtf {

QString romanNumber(int n)
{
    static constexpr std::pair<int, const char*> kRoman[] = {
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"},
        {50, "l"},   {40, "xl"},  {10, "x"},  {9, "ix"},   {5, "v"},   {4, "iv"}, {1, "i"}};
    QString roman;
    for (const auto& [value, letters] : kRoman) {
        for (; n >= value; n -= value)
            roman += QLatin1StringView(letters);
    }
    return roman;
}

QString formatNumber(int n, NumberStyle style)
{
    switch (style) {
    case NumberStyle::LowerRoman:
    case NumberStyle::UpperRoman: {
        const QString roman = romanNumber(std::clamp(n, 1, 3999));
        return style == NumberStyle::UpperRoman ? roman.toUpper() : roman;
    }
    case NumberStyle::LowerAlpha:
    case NumberStyle::UpperAlpha: {
        // a ... z, then aa, bb, ...
        const int at = std::max(n, 1);
        const char16_t letter = char16_t((style == NumberStyle::LowerAlpha ? u'a' : u'A') + (at - 1) % 26);
        return QString((at - 1) / 26 + 1, QChar(letter));
    }
    case NumberStyle::Arabic: break;
    }
    return QString::number(n);
}

} // namespace quillstow::rtf
