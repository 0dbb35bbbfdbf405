#pragma once

#include "rtf/Limits.h"

#include <optional>

class QTextDocument;

namespace quillstow::rtf {

// The page a document asks for: the document-wide \paperw \paperh \margl \margr \margt
// \margb (twips) and \landscape. A value the file does not give stays empty, so a saved
// file names only what it was given.
//
// Kept as properties of the document's root frame format, under these keys:
//   kPaperWidthProperty ... kMarginBottomProperty   int, twips (absent: not given)
//   kLandscapeProperty                               bool (absent: portrait)
// The reader sets them for a whole document (never for a paste), the writer writes them
// after the header's tables, and printing lays pages out by them.
struct PageSetup {
    std::optional<int> paperWidth;
    std::optional<int> paperHeight;
    std::optional<int> marginLeft;
    std::optional<int> marginRight;
    std::optional<int> marginTop;
    std::optional<int> marginBottom;
    bool landscape = false;

    bool operator==(const PageSetup&) const = default;
};

// QTextFormat::UserProperty + 0x5100 onwards, a block no other part of the codec uses.
inline constexpr int kPaperWidthProperty = 0x100000 + 0x5100;
inline constexpr int kPaperHeightProperty = kPaperWidthProperty + 1;
inline constexpr int kMarginLeftProperty = kPaperWidthProperty + 2;
inline constexpr int kMarginRightProperty = kPaperWidthProperty + 3;
inline constexpr int kMarginTopProperty = kPaperWidthProperty + 4;
inline constexpr int kMarginBottomProperty = kPaperWidthProperty + 5;
inline constexpr int kLandscapeProperty = kPaperWidthProperty + 6;

// Page sizes beyond the published format's largest page are not pages.
inline constexpr int kMaxPageTwips = limits::kMaxTwips;

PageSetup pageSetupOf(const QTextDocument& document);
void setPageSetup(QTextDocument& document, const PageSetup& setup);

} // namespace quillstow::rtf
