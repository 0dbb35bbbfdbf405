#pragma once

#include "rtf/CodePages.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <array>

namespace quillstow::rtf {

struct DocumentTables;
struct FontEntry;

// The bytes of text in a code page, gathered until something else comes and then decoded
// together (a character may take two bytes, and a word may stand between them), and the code
// page text takes in each font.
class TextBytes final {
public:
    // \ansicpgN and its kin: the document's own code page.
    void setAnsiCodePage(int codePage) { m_ansiCodePage = codePage; }
    int ansiCodePage() const { return m_ansiCodePage; }

    // The code page of text in the font table's entry `font` (its name), or in the document's
    // font numbered `font`; `fonts` counts the changes of the font table.
    int codePageOfName(const FontEntry& font) const { return codePageOf(&font, true); }
    int codePageOfFont(int font, const DocumentTables& tables, int fonts) const;

    bool isEmpty() const { return m_pending.isEmpty(); }
    void append(char byte)
    {
        m_pending.append(byte);
        m_endsInLead = !m_endsInLead && std::uint8_t(byte) >= 0x81;
    }
    // The bytes so far end in a double-byte character's first byte.
    bool waitsForTrailByte(int codePage) const;
    // The bytes so far as text, and none left.
    QString take(int codePage);
    // The same but for the last byte, which waits for the rest of its character (a word
    // stands between a character's two bytes): the characters before it are whole.
    QString takeBeforeLead(int codePage);

    // A \u character's fallback: the next `count` characters stand for it and are not read.
    void startFallback(int count) { m_fallback = count; }
    // Structure or a group's edge ends the fallback.
    void endFallback() { m_fallback = 0; }
    // True when the character that came is one of the fallback's, which it takes.
    bool takeFallback()
    {
        if (m_fallback <= 0)
            return false;
        --m_fallback;
        return true;
    }
    // `bytes` past the fallback's characters among them.
    QByteArrayView afterFallback(QByteArrayView bytes)
    {
        const qsizetype skipped = std::clamp<qsizetype>(m_fallback, 0, bytes.size());
        m_fallback -= int(skipped);
        return bytes.sliced(skipped);
    }

private:
    int codePageOf(const FontEntry* font, bool name) const;

    struct Cached {
        bool valid = false;
        int font = 0;
        int ansi = 0;
        int fonts = 0;
        int codePage = 0;
    };

    QByteArray m_pending;
    // The bytes so far end in a lead byte, known as each comes: a scan of them all at every
    // escaped trail byte would make a long run of such characters quadratic.
    bool m_endsInLead = false;
    int m_ansiCodePage = kCodePageDefault;
    CodePageDecoder m_decoder;
    int m_fallback = 0; // characters of a \u fallback still to come
    // Text comes run after run in a few fonts: each one's code page is worked out once.
    mutable std::array<Cached, 8> m_cache;
};

} // namespace quillstow::rtf
