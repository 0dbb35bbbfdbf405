#pragma once

#include "rtf/PropertyIds.h"

// What a document read from RTF keeps of the file beyond what it shows, so that a save
// writes it back where it stood. Everything rides on format properties, so it moves with
// the text it belongs to: deleting the text around an anchor deletes the anchor, and
// copy and paste (QTextDocumentFragment, then writeSelection) carry it.
//
// Verbatim groups. A group the reader does not turn into content (a header, a footnote, a
// shape, an object, a bookmark, a field's instruction, ...) is kept as its bytes, braces
// included, in the kVerbatim property of an anchor character:
//  - an object replacement character (U+FFFC) with a plain character format: shows
//    nothing, takes no room; or
//  - the one character the group showed, when it showed exactly one object (a picture
//    inside a shape, say): that image character carries the group's bytes itself.
// The writer writes a character carrying kVerbatim as those bytes and nothing else (the
// character's own format around them when it has one), never as what it shows.
//
// Shown only. What the reader shows from inside a kept group (a shape's picture, an
// object's result, a field's result, the list of notes at the end) is marked kShownOnly,
// on character formats and, for paragraph marks made inside such a group, on the block
// format: the writer leaves those characters and marks out, since the kept bytes already
// hold them. To show more of a kept group, route what it shows through the reader while
// the group is open (Reader::m_verbatimDepth > 0): it is marked shown only on its own.
//
// Document level. The root frame's format carries what belongs to no place in the text:
//  - kDocumentGroups: header groups the writer does not make itself (the style sheet,
//    \*\generator, ...) and document formatting words, written after its own tables;
//  - kFontTable (QVariantList{the table's bytes, QVariantList of numbers, QStringList of
//    names}), kColorTable, kDefaultFont, kCodePage: the file's font and colour tables,
//    written again as they came, so that kept groups that name a font or colour by number
//    still name the same one, and fonts keep their families, pitch and panose.
// Words the reader knows are never kept: whoever reads one into the document writes it.
// A paragraph that ended in something other than \par keeps that word in kParagraphEnd
// (\sect). The file's list and override tables are written back as they came, and the
// lists read from them keep their \ls number (kListOverride); lists made since are
// written after them, under numbers of their own. A note's anchor carries its text as tool tip and, in kNoteMark, the mark the
// text shows for it (empty when it shows none), so that the notes can be listed (Notes.h).
// The ids of these properties are in PropertyIds.h, with the type each holds.
