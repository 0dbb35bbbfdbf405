#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

namespace quillstow::rtf {

// Appends RTF tokens to a byte array: control words with their delimiters, groups, and
// text escaped for the format. Lines are wrapped only where a line break cannot change
// the meaning: before a control word or brace, or inside text.
class WriterStream final {
public:
    explicit WriterStream(QByteArray& out) : m_out(out) {}

    void word(const char* name);
    void word(const char* name, int value);
    // Control words already written out ("\b\fs20"), kept on one line.
    void words(QByteArrayView words);
    // Control words already written out, each wrapped as word() would wrap it.
    void wordSequence(QByteArrayView words);
    void open() { token("{", 1); }
    void close() { token("}", 1); }
    // "{\*\name": a destination readers may skip.
    void destination(const char* name);
    void text(QStringView text);
    // "\'hh": one byte, as list level texts count them.
    void byte(int value);
    // Hexadecimal picture data, wrapped in lines of its own.
    void hex(QByteArrayView data);
    void newline();
    // Bytes kept from the file, written as they came.
    void raw(QByteArrayView bytes);

private:
    void token(const char* bytes, qsizetype length);
    void plainText(const char16_t* from, const char16_t* to);
    void unicode(char16_t unit);

    QByteArray& m_out;
    int m_lineLength = 0;
    // The last control word still needs a space before text that follows it.
    bool m_pendingDelimiter = false;
};

} // namespace quillstow::rtf
