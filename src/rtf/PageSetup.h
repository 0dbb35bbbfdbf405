#pragma once

#include "rtf/Limits.h"
#include "rtf/PropertyIds.h"

#include <optional>

class QTextDocument;

namespace quillstow::rtf {

// The page a document asks for: the document-wide \paperw \paperh \margl \margr \margt
// \margb (twips) and \landscape. A value the file does not give stays empty, so a saved
// file names only what it was given.
//
// Kept as properties of the document's root frame format, under kPaperWidthProperty ...
// kLandscapeProperty (PropertyIds.h).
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

// Page sizes beyond the published format's largest page are not pages.
inline constexpr int kMaxPageTwips = limits::kMaxTwips;

PageSetup pageSetupOf(const QTextDocument& document);
void setPageSetup(QTextDocument& document, const PageSetup& setup);

} // namespace quillstow::rtf
