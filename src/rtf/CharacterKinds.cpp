#include "rtf/CharacterKinds.h"

#include <array>
#include <utility>

namespace quillstow::rtf {
namespace {

using US = QTextCharFormat::UnderlineStyle;

constexpr std::array<std::pair<const char*, US>, 18> kKinds{{
    {"", US::NoUnderline},
    {"ul", US::SingleUnderline},
    {"uldb", US::SingleUnderline},
    {"uld", US::DotLine},
    {"uldash", US::DashUnderline},
    {"uldashd", US::DashDotLine},
    {"uldashdd", US::DashDotDotLine},
    {"ulwave", US::WaveUnderline},
    {"ulw", US::SingleUnderline},
    {"ulth", US::SingleUnderline},
    {"ulthd", US::DotLine},
    {"ulthdash", US::DashUnderline},
    {"ulthdashd", US::DashDotLine},
    {"ulthdashdd", US::DashDotDotLine},
    {"ulldash", US::DashUnderline},
    {"ulthldash", US::DashUnderline},
    {"ulhwave", US::WaveUnderline},
    {"ululdbwave", US::WaveUnderline},
}};
static_assert(kKinds.size() == std::size_t(UnderlineKind::DoubleWave) + 1, "a kind without its word");

} // namespace

const char* underlineWord(UnderlineKind kind)
{
    return kKinds[std::size_t(kind)].first;
}

QTextCharFormat::UnderlineStyle qtUnderline(UnderlineKind kind)
{
    return kKinds[std::size_t(kind)].second;
}

UnderlineKind kindOfQtUnderline(QTextCharFormat::UnderlineStyle style)
{
    switch (style) {
    case US::NoUnderline: return UnderlineKind::None;
    case US::DashUnderline: return UnderlineKind::Dash;
    case US::DotLine: return UnderlineKind::Dotted;
    case US::DashDotLine: return UnderlineKind::DashDot;
    case US::DashDotDotLine: return UnderlineKind::DashDotDot;
    case US::WaveUnderline: return UnderlineKind::Wave;
    case US::SpellCheckUnderline: return UnderlineKind::None; // the editor's mark, not the text's
    default: return UnderlineKind::Single;
    }
}

} // namespace quillstow::rtf
