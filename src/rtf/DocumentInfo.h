#pragma once

#include "rtf/ControlWords.h"
#include "rtf/PageSetup.h"

#include <QString>

namespace quillstow::rtf {

// What a document says of itself: \info's \title, and the page it asks for (\paperw,
// \paperh, \marg* and \landscape).
class DocumentInfo final {
public:
    void beginTitle() { m_title.clear(); }
    void titleText(QStringView text);
    // A page setup word; false for any other.
    bool pageWord(Word word, int param);

    const QString& title() const { return m_title; }
    const PageSetup& pageSetup() const { return m_pageSetup; }

private:
    QString m_title;
    PageSetup m_pageSetup;
};

} // namespace quillstow::rtf
