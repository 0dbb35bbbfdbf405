#pragma once

#include <QString>
#include <QTextBlock>
#include <QTextDocument>

#include "rtf/Codec.h"

// The first block of `document` whose text is exactly `text`; an invalid block if none.
inline QTextBlock blockWith(const QTextDocument& document, const QString& text)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (quillstow::rtf::shownText(block) == text)
            return block;
    }
    return {};
}
