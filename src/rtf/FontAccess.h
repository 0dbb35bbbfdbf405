#pragma once

namespace quillstow::rtf {

// Whether the codec may ask this machine's font database, which only a QGuiApplication
// has: to draw the text of metafile pictures, and to describe the fonts a document uses that
// its file did not list (their pitch and PANOSE, so that other readers fall back to a face of
// their kind). Without it, such pictures show without their text and such fonts are written
// by name and family alone. A program with a QGuiApplication passes Installed.
enum class Fonts { NotAvailable, Installed };

} // namespace quillstow::rtf
