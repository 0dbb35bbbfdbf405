#pragma once

#include <QtGlobal>

// Caps on what hostile or broken input can make the reader do. Each one is far above what
// real documents need and keeps time and memory in proportion to the input.
namespace quillstow::rtf::limits {

// The published format allows 32 letters in a control word; longer runs are garbage.
inline constexpr int kMaxWordLength = 32;
// A parameter is a signed 32-bit number at most; further digits are swallowed, not parsed.
inline constexpr int kMaxParamDigits = 10;
// Real documents nest a few dozen groups; deeper groups share their parent's state.
inline constexpr int kMaxGroupDepth = 256;
// \ucN counts fallback characters after each \uN; more than this only swallows real text.
inline constexpr int kMaxUnicodeSkip = 8;
// Colours and fonts past this many are ignored: a table grows only from its own text.
inline constexpr int kMaxTableEntries = 16384;
// Font names, titles and field instructions longer than this are cut, not kept whole.
inline constexpr int kMaxNameLength = 4096;
// Tables inside tables: deeper ones go into the innermost table allowed, text kept. Qt lays a
// nested table out again for each level around it.
inline constexpr int kMaxTableDepth = 16;
// The published format allows 63 cells in a row; further \cellx words are ignored.
inline constexpr int kMaxTableColumns = 63;
// Rows of a single table; further rows continue in the last one, text kept.
inline constexpr int kMaxTableRows = 100000;
// Qt marks every item of a list again when one more joins it, so a list object costs the
// square of its length; a longer list goes on in new list objects of the same format, which
// count on as one (kListIdentity in FormatProperties.h), so no number changes.
inline constexpr int kMaxListItems = 64;
// List levels as the published format defines them (0 to 8).
inline constexpr int kMaxListLevels = 9;
// Pixel width or height of a shown picture; larger goals are scaled down to it.
inline constexpr int kMaxPictureSide = 8192;
// A metafile is drawn at most this many pixels a side, whatever its shown size.
inline constexpr int kMaxMetafileSide = 2048;
// Records of one metafile played; the rest of a longer one is left out.
inline constexpr int kMaxMetafileRecords = 100000;
// Pens, brushes and fonts a metafile may hold at once.
inline constexpr int kMaxMetafileObjects = 4096;
// The pixels a metafile may draw, as a multiple of the picture's own: real pictures cover
// theirs a few times, hostile ones would cover it without end.
inline constexpr int kMetafileDrawingBudget = 32;
// Decoded picture data kept in memory; bigger pictures become placeholders.
inline constexpr qsizetype kMaxPictureBytes = 64 * 1024 * 1024;
// \picscalex and \picscaley in percent: past ten times a picture only overflows the page.
inline constexpr int kMinPictureScale = 1;
inline constexpr int kMaxPictureScale = 1000;
// Indents, spacing, tab stops and cell edges beyond 22 inches (the published format's largest
// page) are nonsense that would only break the layout.
inline constexpr int kMaxTwips = 31680;
// Font sizes are half-points; the published format's range is 1 to 1638 points.
inline constexpr int kMinHalfPoints = 2;
inline constexpr int kMaxHalfPoints = 3276;
// \charscalex in percent: word processors offer 1 to 600; wider letters only overflow the line.
inline constexpr int kMaxCharacterScale = 600;
// Tab stops of one paragraph; a real ruler has a few dozen.
inline constexpr int kMaxTabStops = 256;
// A border line's width in twips as the published format allows it (\brdrwN).
inline constexpr int kMaxBorderWidth = 255;
// Word processors keep a border at most 31 points from its text: an inch is plenty.
inline constexpr int kMaxBorderSpacing = 1440;
// A \listtext marker that nothing defines is read for its number; longer text is no marker.
inline constexpr int kMaxMarkerLength = 32;
// Character formats remembered while reading: hostile input could make every run differ,
// so the cache starts again past this many rather than growing with the input.
inline constexpr qsizetype kMaxCachedFormats = 1024;

} // namespace quillstow::rtf::limits

// Codes the published format gives a meaning of their own.
namespace quillstow::rtf::codes {

// \levelnfc: a level that shows a bullet, and one that shows no number at all.
inline constexpr int kLevelBullet = 23;
inline constexpr int kLevelNoNumber = 255;
// \leveltext starts with its length in one byte.
inline constexpr int kMaxLevelTextLength = 255;

} // namespace quillstow::rtf::limits
