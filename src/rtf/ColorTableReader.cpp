#include "rtf/ColorTableReader.h"

#include "rtf/Limits.h"

#include <algorithm>

namespace quillstow::rtf {

void ColorTableReader::begin()
{
    m_tables.colors.clear();
    m_red = m_green = m_blue = -1;
}

bool ColorTableReader::word(Word word, int param)
{
    switch (word) {
    case Word::Red: m_red = std::clamp(param, 0, 255); return true;
    case Word::Green: m_green = std::clamp(param, 0, 255); return true;
    case Word::Blue: m_blue = std::clamp(param, 0, 255); return true;
    default: return false;
    }
}

void ColorTableReader::text(QStringView text)
{
    for (const QChar c : text) {
        if (c != u';')
            continue;
        if (m_tables.colors.size() < limits::kMaxTableEntries) {
            if (m_red < 0 && m_green < 0 && m_blue < 0)
                m_tables.colors.append(QColor());
            else
                m_tables.colors.append(QColor(std::max(m_red, 0), std::max(m_green, 0), std::max(m_blue, 0)));
        }
        m_red = m_green = m_blue = -1;
    }
}

} // namespace quillstow::rtf
