#pragma once

#include "documents/frmDocument.h"
#include "platform/RichTextBox.h"

#include <QTextCursor>

namespace quillstow::testing {

// Selects from `anchor` to `position` in the document's text, as a drag would.
inline void select(documents::frmDocument& document, int anchor, int position)
{
    QTextCursor cursor(document.rtfText().document());
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    document.rtfText().setTextCursor(cursor);
}

} // namespace quillstow::testing
