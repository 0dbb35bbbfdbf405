#pragma once

#include <QString>

namespace quillstow::rtf {

// The target of a HYPERLINK field instruction: its address, with "#name" for \l; empty for an
// instruction that is no link.
QString hyperlinkTarget(const QString& instruction);

} // namespace quillstow::rtf
