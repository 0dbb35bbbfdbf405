#include "rtf/DocumentInfo.h"

#include "rtf/Limits.h"

namespace quillstow::rtf {

void DocumentInfo::titleText(QStringView text)
{
    if (m_title.size() < limits::kMaxNameLength)
        m_title += text.left(limits::kMaxNameLength - m_title.size());
}

bool DocumentInfo::pageWord(Word word, int param)
{
    // A paper size or margin past the largest page is no page setup: left as not given.
    const auto length = [param](std::optional<int>& field, int least) {
        if (param >= least && param <= kMaxPageTwips)
            field = param;
    };
    switch (word) {
    case Word::Paperw: length(m_pageSetup.paperWidth, 1); return true;
    case Word::Paperh: length(m_pageSetup.paperHeight, 1); return true;
    case Word::Margl: length(m_pageSetup.marginLeft, 0); return true;
    case Word::Margr: length(m_pageSetup.marginRight, 0); return true;
    case Word::Margt: length(m_pageSetup.marginTop, 0); return true;
    case Word::Margb: length(m_pageSetup.marginBottom, 0); return true;
    case Word::Landscape: m_pageSetup.landscape = true; return true;
    default: return false;
    }
}

} // namespace quillstow::rtf
