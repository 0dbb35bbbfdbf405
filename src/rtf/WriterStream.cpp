#include "rtf/WriterStream.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

namespace quillstow::rtf {

namespace {

// Readers accept any line length; short lines keep files readable in editors and
// mail, and diffable.
constexpr int kWrapColumn = 78;
// Text without spaces is still broken somewhere, so a line never grows without bound.
constexpr int kHardColumn = 120;
constexpr int kHexBytesPerLine = 39; // 78 columns, like the rest

// Windows-1252 bytes 0x80-0x9f for the characters that have them; 0 where the code
// page has a hole. Bytes 0xa0-0xff equal their Latin-1 code points.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20ac, 0, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021,
    0x02c6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017d, 0,
    0, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014,
    0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0, 0x017e, 0x0178};

int cp1252Byte(char16_t unit)
{
    if (unit >= 0xa0 && unit <= 0xff)
        return unit;
    // Most other characters (Greek, Cyrillic, East Asian) lie outside the few ranges the
    // table holds: no need to look through it for them.
    if (unit < 0x0152 || (unit > 0x0192 && unit < 0x02c6) || (unit > 0x02dc && unit < 0x2013) || unit > 0x2122)
        return -1;
    for (std::size_t i = 0; i < kCp1252High.size(); ++i) {
        if (kCp1252High[i] == unit)
            return int(0x80 + i);
    }
    return -1;
}

// The characters the format has a control symbol or word for.
const char* symbolFor(char16_t unit)
{
    switch (unit) {
    case u'\\': return "\\\\";
    case u'{': return "\\{";
    case u'}': return "\\}";
    case u'\t': return "\\tab";
    case 0x2028: return "\\line";
    case 0x00a0: return "\\~";
    case 0x00ad: return "\\-";
    case 0x2011: return "\\_";
    case 0x2014: return "\\emdash";
    case 0x2013: return "\\endash";
    case 0x2022: return "\\bullet";
    case 0x2018: return "\\lquote";
    case 0x2019: return "\\rquote";
    case 0x201c: return "\\ldblquote";
    case 0x201d: return "\\rdblquote";
    default: return nullptr;
    }
}

bool isControlWord(const char* symbol)
{
    const char c = symbol[1];
    return (c >= 'a' && c <= 'z');
}

} // namespace

void WriterStream::token(const char* bytes, qsizetype length)
{
    if (m_lineLength > 0 && m_lineLength + length > kWrapColumn)
        newline();
    m_out.append(bytes, length);
    m_lineLength += int(length);
    m_pendingDelimiter = false;
}

void WriterStream::raw(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return;
    m_out.append(bytes);
    const qsizetype newline = bytes.lastIndexOf('\n');
    m_lineLength = int(newline < 0 ? m_lineLength + bytes.size() : bytes.size() - newline - 1);
    // Kept words ("\\sectd") still need their delimiter before text.
    const char last = bytes.back();
    m_pendingDelimiter = last != '}' && last != ' ' && last != '\n' && last != '\r';
}

void WriterStream::word(const char* name)
{
    const auto length = qsizetype(std::strlen(name));
    if (m_lineLength > 0 && m_lineLength + length + 1 > kWrapColumn)
        newline();
    m_out.append('\\');
    m_out.append(name, length);
    m_lineLength += int(length + 1);
    m_pendingDelimiter = true;
}

void WriterStream::word(const char* name, int value)
{
    std::array<char, 48> buffer{};
    buffer[0] = '\\';
    const auto length = qsizetype(std::strlen(name));
    Q_ASSERT(length < 32);
    std::memcpy(buffer.data() + 1, name, std::size_t(length));
    auto [end, error] = std::to_chars(buffer.data() + 1 + length, buffer.data() + buffer.size(), value);
    Q_UNUSED(error);
    const auto total = qsizetype(end - buffer.data());
    if (m_lineLength > 0 && m_lineLength + total + 1 > kWrapColumn)
        newline();
    m_out.append(buffer.data(), total);
    m_lineLength += int(total);
    m_pendingDelimiter = true;
}

void WriterStream::words(QByteArrayView words)
{
    if (words.isEmpty())
        return;
    token(words.data(), words.size());
    m_pendingDelimiter = true;
}

void WriterStream::wordSequence(QByteArrayView words)
{
    qsizetype at = 0;
    while (at < words.size()) {
        qsizetype next = words.indexOf('\\', at + 1);
        if (next < 0)
            next = words.size();
        const QByteArrayView one = words.sliced(at, next - at);
        // A word with a number keeps room for its delimiter, as word(name, value) does.
        const qsizetype room = one.back() >= '0' && one.back() <= '9' ? 1 : 0;
        if (m_lineLength > 0 && m_lineLength + one.size() + room > kWrapColumn)
            newline();
        m_out.append(one);
        m_lineLength += int(one.size());
        m_pendingDelimiter = true;
        at = next;
    }
}

void WriterStream::destination(const char* name)
{
    open();
    token("\\*", 2);
    word(name);
}

void WriterStream::byte(int value)
{
    static constexpr char kHex[] = "0123456789abcdef";
    const char bytes[4] = {'\\', '\'', kHex[(value >> 4) & 0xf], kHex[value & 0xf]};
    token(bytes, 4);
}

void WriterStream::newline()
{
    // A line break ends a control word as a space would, but some readers keep the
    // space that follows; writing it first keeps the meaning identical for all.
    if (m_pendingDelimiter) {
        m_out.append(' ');
        m_pendingDelimiter = false;
    }
    m_out.append('\n');
    m_lineLength = 0;
}

void WriterStream::unicode(char16_t unit)
{
    std::array<char, 16> buffer{};
    buffer[0] = '\\';
    buffer[1] = 'u';
    const int value = unit > 0x7fff ? int(unit) - 0x10000 : int(unit);
    auto [end, error] = std::to_chars(buffer.data() + 2, buffer.data() + 10, value);
    Q_UNUSED(error);
    // The fallback that readers without Unicode show: the Windows-1252 byte when the
    // character has one, else a question mark. \uc1 in the header says it is one byte.
    const int fallback = cp1252Byte(unit);
    if (fallback >= 0) {
        static constexpr char kHex[] = "0123456789abcdef";
        *end++ = '\\';
        *end++ = '\'';
        *end++ = kHex[fallback >> 4];
        *end++ = kHex[fallback & 0xf];
    } else {
        // The space ends the control word; without it some readers drop the space
        // that may follow the question mark.
        *end++ = ' ';
        *end++ = '?';
    }
    token(buffer.data(), qsizetype(end - buffer.data()));
}

void WriterStream::plainText(const char16_t* from, const char16_t* to)
{
    if (m_pendingDelimiter) {
        m_out.append(' ');
        ++m_lineLength;
        m_pendingDelimiter = false;
    }
    // Lines break after a space past the wrap column, or anywhere past the hard one.
    // Room is made once: each character takes at most itself and one line break.
    const qsizetype start = m_out.size();
    m_out.resize(start + 2 * (to - from));
    char* out = m_out.data() + start;
    while (from != to) {
        // No line can break until a character reaches the wrap column: those before it are
        // copied as they are.
        if (m_lineLength < kWrapColumn - 1) {
            const auto count = std::min<qsizetype>(to - from, kWrapColumn - 1 - m_lineLength);
            for (qsizetype i = 0; i < count; ++i)
                out[i] = char(from[i]);
            out += count;
            from += count;
            m_lineLength += int(count);
            continue;
        }
        if (m_lineLength >= kHardColumn) {
            *out++ = '\n';
            m_lineLength = 0;
        }
        const char c = char(*from++);
        *out++ = c;
        ++m_lineLength;
        if (c == ' ' && m_lineLength >= kWrapColumn) {
            *out++ = '\n';
            m_lineLength = 0;
        }
    }
    m_out.resize(out - m_out.constData());
}

void WriterStream::text(QStringView text)
{
    const auto plain = [](char16_t unit) {
        return unit >= 0x20 && unit < 0x7f && unit != u'\\' && unit != u'{' && unit != u'}';
    };
    const char16_t* const end = text.utf16() + text.size();
    for (const char16_t* at = text.utf16(); at != end; ++at) {
        const char16_t unit = *at;
        if (plain(unit)) {
            const char16_t* runEnd = at + 1;
            while (runEnd != end && plain(*runEnd))
                ++runEnd;
            plainText(at, runEnd);
            at = runEnd - 1;
        } else if (const char* symbol = symbolFor(unit)) {
            if (isControlWord(symbol))
                word(symbol + 1);
            else
                token(symbol, qsizetype(std::strlen(symbol)));
        } else if (unit >= 0x80) {
            unicode(unit);
        }
        // Other control characters have no meaning in text and are dropped.
    }
}

void WriterStream::hex(QByteArrayView data)
{
    static constexpr char kHex[] = "0123456789abcdef";
    newline();
    for (qsizetype i = 0; i < data.size(); ++i) {
        const auto byte = static_cast<unsigned char>(data[i]);
        m_out.append(kHex[byte >> 4]);
        m_out.append(kHex[byte & 0xf]);
        if ((i + 1) % kHexBytesPerLine == 0 && i + 1 < data.size())
            m_out.append('\n');
    }
    m_out.append('\n');
    m_lineLength = 0;
    m_pendingDelimiter = false;
}

} // namespace quillstow::rtf
