#pragma once

#include "rtf/FontAccess.h"

#include <QByteArray>

#include <QString>

#include <stop_token>

class QTextBlock;
class QTextCharFormat;
class QTextCursor;
class QTextDocument;

namespace quillstow::rtf {

// True when the bytes start like Rich Text Format ("{\rtf" after optional white space).
bool looksLikeRtf(const QByteArray& bytes);

// What the caller tells a read.
struct ReadOptions {
    // Ends the read early when requested, from any thread: the reader looks for it every
    // few thousand tokens of the file, so a read stops within a few milliseconds, and the
    // document is given back as it was before the read began.
    std::stop_token stop;
    Fonts fonts = Fonts::NotAvailable; // FontAccess.h
};

// What the caller tells a write.
struct WriteOptions {
    Fonts fonts = Fonts::NotAvailable;
};

enum class ReadStatus {
    Read,    // the document holds what the bytes say
    Stopped, // a stop was requested; the document is as it was before the read
};

// Replaces the document's content with the RTF, its DocumentTitle meta information with
// the RTF's \info title (empty when it has none), and its page setup (rtf/PageSetup.h)
// with the RTF's. Input that is not RTF is read as plain text (UTF-8 when valid, else the
// system's 8-bit code page). Fails only when stopped.
//
// The read runs on the calling thread, which must be the document's, or the only one that
// touches it: a file is read into a document of its own on a worker thread, say, while
// Cancel in a dialog requests the stop.
ReadStatus read(const QByteArray& bytes, QTextDocument& document, const ReadOptions& options = {});

// Inserts the RTF at the cursor, replacing its selection (a paste). Input that is not RTF
// goes in as plain text.
void insert(const QByteArray& bytes, QTextCursor& cursor, const ReadOptions& options = {});

// The whole document as RTF.
QByteArray write(const QTextDocument& document, const WriteOptions& options = {});

// The cursor's selection as a complete RTF document (empty selection: an empty document),
// written straight from the document: what a copy of the selection would hold.
QByteArray writeSelection(const QTextCursor& cursor, const WriteOptions& options = {});

// The document's text from `start` to `end`, as writeSelection writes a selection of it.
// A range that cuts into a table takes the whole table, as a selection does.
QByteArray writeRange(const QTextDocument& document, int start, int end, const WriteOptions& options = {});

// The format text typed at the cursor takes, without what only marks kept bytes or text
// shown from them (Preserved.h): typing next to a note's mark or a field's result makes
// text of the user's own. False when there was nothing to take away.
bool stripKept(QTextCharFormat& format);

// The text as a person sees it: without the characters that only anchor what the file
// keeps beyond what is shown (Preserved.h). Pictures stay object replacement characters.
QString shownText(const QTextBlock& block);
// All blocks, joined by newlines as QTextDocument::toPlainText joins them.
QString shownText(const QTextDocument& document);

} // namespace quillstow::rtf
