#include "rtf/ShapeReader.h"

#include "rtf/Limits.h"
#include "units/Twips.h"

#include <algorithm>

namespace quillstow::rtf {

void ShapeReader::begin(int depth)
{
    m_hasPicture = false;
    m_depth = depth;
    m_left = m_top = m_right = m_bottom = 0;
}

bool ShapeReader::word(Word word, int param)
{
    switch (word) {
    case Word::Shpleft: m_left = param; return true;
    case Word::Shpright: m_right = param; return true;
    case Word::Shptop: m_top = param; return true;
    case Word::Shpbottom: m_bottom = param; return true;
    default: return false;
    }
}

void ShapeReader::propertyNameText(QStringView text)
{
    if (m_property.size() < limits::kMaxNameLength)
        m_property += text;
}

bool ShapeReader::valueShown()
{
    if (m_property.trimmed() != u"pib")
        return false;
    m_hasPicture = true;
    return true;
}

QSizeF ShapeReader::pictureSize(QSizeF size) const
{
    // A shape's picture fills the shape, whatever its own size.
    if (m_depth == 0 || !m_hasPicture || m_right <= m_left || m_bottom <= m_top)
        return size;
    using units::twipsToPixels;
    return QSizeF(std::min(twipsToPixels(m_right - m_left), qreal(limits::kMaxPictureSide)),
                  std::min(twipsToPixels(m_bottom - m_top), qreal(limits::kMaxPictureSide)));
}

} // namespace quillstow::rtf
