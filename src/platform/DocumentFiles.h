#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <stop_token>

class QFont;
class QTextDocument;

namespace quillstow::platform {

struct OpenedDocument {
    std::unique_ptr<QTextDocument> document; // null when it failed or was stopped
    QString error;
};

// Reads the file at `path` into a new document, unmodified and with nothing to undo:
// Rich Text Format as rich text, text in its own encoding with each line's own end;
// whatever else it is (a picture, an archive, a pipe, a folder) is refused, saying what
// it is. Gives up, with no document, once `stop` is asked. Needs no window.
OpenedDocument readDocument(const QString& path, const QFont& defaultFont, std::stop_token stop = {});

// What becomes of characters a text file's encoding has no bytes for.
enum class Unencodable {
    Refuse,     // nothing is made; the caller asks the user
    SaveAsUtf8, // the file becomes UTF-8, with a byte order mark so readers know it
};

// The bytes a save of `document` under `path` writes.
struct DocumentBytes {
    QByteArray bytes;
    // When refused: the characters the file's encoding lacks, and that encoding's name.
    QString unencodable;
    QString encodingName;
    // Saved as text: the encoding the document keeps from then on; empty for RTF.
    QByteArray textEncoding;
};

// Rich Text Format, or, for a document read from a text file and saved under a name that
// does not end in ".rtf", its text in its encoding and with each line's end as it was read.
DocumentBytes documentBytes(const QTextDocument& document, const QString& path, Unencodable unencodable);

// Once `saved` is on disk: a text document saved as RTF is rich text from then on, and
// one saved as UTF-8 stays UTF-8.
void noteSaved(QTextDocument& document, const DocumentBytes& saved);

} // namespace quillstow::platform
