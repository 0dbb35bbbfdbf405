#include "rtf/Tokenizer.h"

#include "rtf/Limits.h"

#include <algorithm>
#include <limits>

namespace quillstow::rtf {
namespace {

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

Token Tokenizer::next()
{
    const char* data = input_.data();
    const qsizetype size = input_.size();
    while (pos_ < size) {
        const char c = data[pos_];
        switch (c) {
        case '{':
            ++pos_;
            return Token::of(Token::Kind::GroupStart);
        case '}':
            ++pos_;
            return Token::of(Token::Kind::GroupEnd);
        case '\\':
            return controlWord();
        case '\r':
        case '\n':
            ++pos_;
            continue;
        default: {
            const qsizetype start = pos_;
            while (pos_ < size) {
                const char t = data[pos_];
                if (t == '{' || t == '}' || t == '\\' || t == '\r' || t == '\n')
                    break;
                ++pos_;
            }
            Token token = Token::of(Token::Kind::Text);
            token.text = input_.sliced(start, pos_ - start);
            return token;
        }
        }
    }
    return Token::of(Token::Kind::End);
}

Token Tokenizer::controlWord()
{
    const char* data = input_.data();
    const qsizetype size = input_.size();
    ++pos_; // the backslash
    if (pos_ >= size)
        return Token::of(Token::Kind::End);

    const char first = data[pos_];
    if (!isLetter(first)) {
        ++pos_;
        if (first == '\r' || first == '\n') {
            // A backslash before a line break is an old way of writing \par.
            Token token = Token::of(Token::Kind::ControlWord);
            token.text = "par";
            return token;
        }
        if (first == '\'') {
            int value = 0;
            int digits = 0;
            while (digits < 2 && pos_ < size) {
                const int h = hexDigitValue(data[pos_]);
                if (h < 0)
                    break;
                value = value * 16 + h;
                ++digits;
                ++pos_;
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

    const qsizetype start = pos_;
    while (pos_ < size && isLetter(data[pos_]))
        ++pos_;
    Token token = Token::of(Token::Kind::ControlWord);
    // An over-long word is swallowed whole so none of it leaks as text; its name is cut, so
    // it can match no known word and is ignored.
    token.text = input_.sliced(start, std::min<qsizetype>(pos_ - start, limits::kMaxWordLength + 1));

    bool negative = false;
    if (pos_ + 1 < size && data[pos_] == '-' && isDigit(data[pos_ + 1])) {
        negative = true;
        ++pos_;
    }
    if (pos_ < size && isDigit(data[pos_])) {
        qint64 value = 0;
        int digits = 0;
        while (pos_ < size && isDigit(data[pos_])) {
            if (digits < limits::kMaxParamDigits)
                value = value * 10 + (data[pos_] - '0');
            ++digits;
            ++pos_;
        }
        if (negative)
            value = -value;
        value = std::clamp<qint64>(value, std::numeric_limits<int>::min(),
                                   std::numeric_limits<int>::max());
        token.param = int(value);
        token.hasParam = true;
    }
    if (pos_ < size && data[pos_] == ' ')
        ++pos_; // the delimiting space belongs to the word
    return token;
}

QByteArrayView Tokenizer::takeBinary(qint64 n)
{
    const qsizetype count = qsizetype(std::clamp<qint64>(n, 0, input_.size() - pos_));
    const QByteArrayView bytes = input_.sliced(pos_, count);
    pos_ += count;
    return bytes;
}

} // namespace quillstow::rtf
