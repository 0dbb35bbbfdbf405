#pragma once

class QTextFormat;

namespace quillstow::rtf {

// Qt's format collection finds a format by a hash that, for a property holding a list or
// bytes (font families, tab stops, column widths, a kept group's bytes), takes only its type
// or its length. Formats told apart only by such properties all meet in one bucket, where
// each new one is compared with every one before it, and reading grows with their square.
// This sets the format's kContentsKey to a hash of what those properties hold, or clears it
// when the format has none. Call it whenever such a property is set or changed.
void keyContents(QTextFormat& format);

} // namespace quillstow::rtf
