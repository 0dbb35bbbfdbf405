#include "rtf/Tokenizer.h"

#include "rtf/Limits.h"

#include <algorithm>
#include <array>
#include <limits>

namespace quillstow::rtf {
namespace {

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

Token Tokenizer::controlWord()
{
    const char* data = m_input.data();
    const qsizetype size = m_input.size();
    ++m_pos; // the backslash
    if (m_pos >= size)
        return Token::of(Token::Kind::End);

    const char first = data[m_pos];
    if (!isLetter(first)) {
        ++m_pos;
        if (first == '\r' || first == '\n') {
            // A backslash before a line break is an old way of writing \par.
            Token token = Token::of(Token::Kind::ControlWord);
            token.text = "par";
            token.nameHash = nameHash(token.text);
            return token;
        }
        if (first == '\'') {
            int value = 0;
            int digits = 0;
            while (digits < 2 && m_pos < size) {
                const int h = hexDigitValue(data[m_pos]);
                if (h < 0)
                    break;
                value = value * 16 + h;
                ++digits;
                ++m_pos;
            }
            if (digits < 2)
                return Token::of(Token::Kind::Text); // invalid hex: dropped, as an empty run
            Token token = Token::of(Token::Kind::Hex);
            token.byte = std::uint8_t(value);
            return token;
        }
        Token token = Token::of(Token::Kind::ControlSymbol);
        token.symbol = first;
        return token;
    }

    const qsizetype start = m_pos;
    std::uint32_t hash = kNameHashSeed;
    while (m_pos < size && isLetter(data[m_pos]))
        hash = nameHashStep(hash, data[m_pos++]);
    Token token = Token::of(Token::Kind::ControlWord);
    // An over-long word is swallowed whole so none of it leaks as text; its name is cut, so
    // it can match no known word and is ignored.
    const qsizetype length = m_pos - start;
    token.text = m_input.sliced(start, std::min<qsizetype>(length, limits::kMaxWordLength + 1));
    token.nameHash = length > limits::kMaxWordLength + 1 ? nameHash(token.text) : hash;

    bool negative = false;
    if (m_pos + 1 < size && data[m_pos] == '-' && isDigit(data[m_pos + 1])) {
        negative = true;
        ++m_pos;
    }
    if (m_pos < size && isDigit(data[m_pos])) {
        qint64 value = 0;
        int digits = 0;
        while (m_pos < size && isDigit(data[m_pos])) {
            if (digits < limits::kMaxParamDigits)
                value = value * 10 + (data[m_pos] - '0');
            ++digits;
            ++m_pos;
        }
        if (negative)
            value = -value;
        value = std::clamp<qint64>(value, std::numeric_limits<int>::min(),
                                   std::numeric_limits<int>::max());
        token.param = int(value);
        token.hasParam = true;
    }
    if (m_pos < size && data[m_pos] == ' ')
        ++m_pos; // the delimiting space belongs to the word
    return token;
}

bool Tokenizer::stopRequested()
{
    m_untilStopCheck = kTokensPerStopCheck;
    if (!m_stop.stop_requested())
        return false;
    m_pos = m_input.size();
    return true;
}

QByteArrayView Tokenizer::takeBinary(qint64 n)
{
    const qsizetype count = qsizetype(std::clamp<qint64>(n, 0, m_input.size() - m_pos));
    const QByteArrayView bytes = m_input.sliced(m_pos, count);
    m_pos += count;
    return bytes;
}

void SkippedGroup::skipRest(Tokenizer& tokens)
{
    SkippedGroup group;
    group.start();
    while (group.m_depth > 0 && group.take(tokens, tokens.next())) {
    }
}

bool SkippedGroup::take(Tokenizer& tokens, const Token& token)
{
    if (m_depth == 0 || token.kind == Token::Kind::End)
        return false;
    if (token.kind == Token::Kind::GroupStart)
        ++m_depth;
    else if (token.kind == Token::Kind::GroupEnd)
        --m_depth;
    else if (token.kind == Token::Kind::ControlWord && lookupWord(token.text, token.nameHash).word == Word::Bin)
        tokens.takeBinary(token.hasParam ? token.param : 0);
    return true;
}

} // namespace quillstow::rtf
