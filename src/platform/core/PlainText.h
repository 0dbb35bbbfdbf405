#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace quillstow::platform {

// The encoding of a text file, kept with the document read from it so that Save writes
// the same bytes for what the user did not change.
struct TextEncoding {
    QByteArray name = "UTF-8"; // as QStringConverter knows it: "UTF-16LE", "windows-1252"
    bool byteOrderMark = false;

    // How it is kept with a document: the name, and "-BOM" after it when it has one.
    QByteArray key() const;
    static TextEncoding fromKey(const QByteArray& key);
    // For messages: "UTF-16 LE", "Windows-1252".
    QString displayName() const;
    bool isUnicode() const;
    bool operator==(const TextEncoding&) const = default;
};

// A text file's text, with what it takes to write it back byte for byte.
struct PlainText {
    QString text; // the lines, each but the last followed by '\n'
    TextEncoding encoding;
    QByteArray lineEnd = "\n"; // the file's most common line end
    // The lines (counted from 0) that end otherwise, and how, in UTF-8: a file may mix
    // them, and a Unicode line or paragraph separator ends a line too.
    QList<std::pair<qsizetype, QByteArray>> otherLineEnds;
};

// The text of a file's bytes in the encoding its byte order mark names; without one, in
// UTF-8 when the bytes are UTF-8, else in the system's 8-bit code page, else in
// Windows-1252. The encoding chosen always gives the same bytes back for the same text.
// Nothing when the bytes do not follow the encoding their byte order mark names, or the
// text holds a NUL, which no text file does.
std::optional<PlainText> decodePlainText(const QByteArray& bytes);

// The encoding the bytes' byte order mark names, if they begin with one.
std::optional<TextEncoding> byteOrderMarkOf(const QByteArray& bytes);

// `text`, line ends included, in `encoding` (after its byte order mark when it has one).
// When the encoding cannot hold all of it, nothing is written: `unencodable` lists the
// characters it lacks, each once, in the order they come.
struct EncodedText {
    QByteArray bytes;
    QString unencodable;
};
EncodedText encodePlainText(const QString& text, const TextEncoding& encoding);

} // namespace quillstow::platform
