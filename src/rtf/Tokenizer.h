#pragma once

#include "rtf/ControlWords.h"

#include <QByteArrayView>

#include <array>
#include <cstdint>
#include <stop_token>

namespace quillstow::rtf {

struct Token {
    enum class Kind : std::uint8_t {
        End,
        GroupStart,
        GroupEnd,
        ControlWord,   // name and optional parameter (\fs24)
        ControlSymbol, // a backslash and one non-letter (\~, \{)
        Hex,           // \'hh: one byte of text in the current code page
        Text,          // a run of plain bytes, line breaks removed
    };
    Kind kind = Kind::End;
    QByteArrayView text; // the word's name, or the text run
    std::uint32_t nameHash = 0; // nameHash() of a word's name
    int param = 0;
    bool hasParam = false;
    char symbol = 0;
    std::uint8_t byte = 0;

    static Token of(Kind kind)
    {
        Token token;
        token.kind = kind;
        return token;
    }
};

// The value of a hexadecimal digit, -1 for any other character.
constexpr int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

namespace detail {
// The bytes that end a run of text.
inline constexpr auto kEndsText = [] {
    std::array<bool, 256> ends{};
    for (const char c : {'{', '}', '\\', '\r', '\n'})
        ends[std::uint8_t(c)] = true;
    return ends;
}();
} // namespace detail

// Splits RTF bytes into groups, control words and text; knows nothing of their meaning.
// The input must outlive the tokenizer: tokens point into it. Once `stop` is requested the
// input ends, as if it had no more bytes.
class Tokenizer final {
public:
    explicit Tokenizer(QByteArrayView input, qsizetype from = 0, std::stop_token stop = {})
        : m_input(input), m_pos(from), m_stop(std::move(stop))
    {
    }

    // Inline: the reader asks for every token of a document in turn.
    Token next()
    {
        if (--m_untilStopCheck <= 0 && stopRequested())
            return Token::of(Token::Kind::End);
        const char* data = m_input.data();
        const qsizetype size = m_input.size();
        while (m_pos < size) {
            switch (data[m_pos]) {
            case '{':
                ++m_pos;
                return Token::of(Token::Kind::GroupStart);
            case '}':
                ++m_pos;
                return Token::of(Token::Kind::GroupEnd);
            case '\\':
                return controlWord();
            case '\r':
            case '\n':
                ++m_pos;
                continue;
            default: {
                const qsizetype start = m_pos;
                while (m_pos < size && !detail::kEndsText[std::uint8_t(data[m_pos])])
                    ++m_pos;
                Token token = Token::of(Token::Kind::Text);
                token.text = m_input.sliced(start, m_pos - start);
                return token;
            }
            }
        }
        return Token::of(Token::Kind::End);
    }
    // The next n raw bytes after \binN, or what is left when the input is shorter.
    QByteArrayView takeBinary(qint64 n);
    bool atEnd() const { return m_pos >= m_input.size(); }
    // Where the next token starts: the offset of the byte after the last one read.
    qsizetype position() const { return m_pos; }
    QByteArrayView input() const { return m_input; }

private:
    // A stop is looked for once in so many tokens: a few thousand tokens take well under a
    // millisecond, and a look at every one would cost the reader a share of its time.
    static constexpr int kTokensPerStopCheck = 4096;

    Token controlWord();
    bool stopRequested();

    QByteArrayView m_input;
    qsizetype m_pos = 0;
    std::stop_token m_stop;
    int m_untilStopCheck = kTokensPerStopCheck;
};

// A group that a look ahead passes over whole, its nested groups and binary data included.
class SkippedGroup final {
public:
    // The group just opened is to be skipped.
    void start() { m_depth = 1; }
    // Takes the token when it lies in the skipped group, true then; the input's end never.
    bool take(Tokenizer& tokens, const Token& token);
    // Passes over the rest of the group just opened, up to the input's end at most.
    static void skipRest(Tokenizer& tokens);

private:
    int m_depth = 0;
};

} // namespace quillstow::rtf
