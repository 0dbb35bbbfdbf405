#include "rtf/FieldReader.h"

#include "rtf/Hyperlinks.h"
#include "rtf/Limits.h"

namespace quillstow::rtf {

bool FieldReader::begin()
{
    if (m_instructions.size() >= std::size_t(limits::kMaxGroupDepth))
        return false;
    m_instructions.emplace_back();
    return true;
}

void FieldReader::instructionText(QStringView text)
{
    if (!m_instructions.empty() && m_instructions.back().size() < limits::kMaxNameLength)
        m_instructions.back() += text;
}

QString FieldReader::linkTarget() const
{
    return hyperlinkTarget(m_instructions.back());
}

bool FieldReader::keptWithoutResult() const
{
    return !m_instructions.back().trimmed().isEmpty() && linkTarget().isEmpty();
}

} // namespace quillstow::rtf
