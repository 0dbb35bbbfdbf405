#include "rtf/Codec.h"

namespace quillstow::rtf {

bool looksLikeRtf(const QByteArray& bytes)
{
    return bytes.trimmed().startsWith("{\\rtf");
}

} // namespace quillstow::rtf
