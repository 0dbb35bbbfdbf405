#include "platform/core/PlainText.h"

#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>

#include <array>
#include <langinfo.h>

namespace quillstow::platform {
namespace {

struct ByteOrderMark {
    QByteArrayView bytes;
    const char* encoding;
};

// UTF-32 LE before UTF-16 LE, whose mark begins the same way.
constexpr std::array kByteOrderMarks{
    ByteOrderMark{QByteArrayView("\xFF\xFE\x00\x00", 4), "UTF-32LE"},
    ByteOrderMark{QByteArrayView("\x00\x00\xFE\xFF", 4), "UTF-32BE"},
    ByteOrderMark{QByteArrayView("\xEF\xBB\xBF", 3), "UTF-8"},
    ByteOrderMark{QByteArrayView("\xFF\xFE", 2), "UTF-16LE"},
    ByteOrderMark{QByteArrayView("\xFE\xFF", 2), "UTF-16BE"},
};

constexpr QStringView kBomSuffix = u"-BOM";

const ByteOrderMark* markOf(const QByteArray& bytes)
{
    for (const ByteOrderMark& mark : kByteOrderMarks) {
        if (QByteArrayView(bytes).startsWith(mark.bytes))
            return &mark;
    }
    return nullptr;
}

// The text, if `bytes` are exactly what `encoding` writes for it.
std::optional<QString> decodeExactly(QByteArrayView bytes, const QByteArray& encoding)
{
    QStringDecoder decoder(encoding.constData(), QStringDecoder::Flag::Stateless);
    if (!decoder.isValid())
        return std::nullopt;
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    QStringEncoder encoder(encoding.constData(), QStringEncoder::Flag::Stateless);
    const QByteArray again = encoder(text);
    if (encoder.hasError() || QByteArrayView(again) != bytes)
        return std::nullopt;
    return text;
}

// The locale's character set when it is an 8-bit one Qt can convert; empty for UTF-8
// and plain ASCII, which are no help with bytes that are not UTF-8.
QByteArray systemCodePage()
{
    const QByteArray codeset(nl_langinfo(CODESET));
    const QByteArray upper = codeset.toUpper();
    if (upper.isEmpty() || upper == "UTF-8" || upper == "UTF8" || upper == "ANSI_X3.4-1968"
        || upper == "ASCII" || upper == "US-ASCII")
        return {};
    return QStringDecoder(codeset.constData()).isValid() ? codeset : QByteArray();
}

// Characters a document takes as the end of a paragraph, or shows as one, besides the
// line ends: the paragraph and line separators, and the two that Qt keeps for frames.
// Each ends a line of its own kind, so that it is written back as itself.
bool isSeparator(char16_t c)
{
    return c == 0x2028 || c == 0x2029 || c == 0xFDD0 || c == 0xFDD1;
}

// Splits off the line ends: the text with '\n' after each line, the most common end, and
// where the others stand.
void takeLineEnds(const QString& raw, PlainText& result)
{
    QString& text = result.text;
    text.reserve(raw.size());
    QList<std::pair<qsizetype, QByteArray>> ends;
    qsizetype counts[3] = {0, 0, 0}; // "\n", "\r\n", "\r"
    static const QByteArray kinds[3] = {"\n", "\r\n", "\r"};
    qsizetype line = 0;
    qsizetype copied = 0;
    const qsizetype size = raw.size();
    const QChar* data = raw.constData();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = data[i].unicode();
        if (c != u'\n' && c != u'\r' && !isSeparator(c))
            continue;
        text.append(QStringView(data + copied, i - copied));
        text.append(u'\n');
        copied = i + 1;
        if (isSeparator(c)) { // never the common end, which new lines take
            ends.append({line++, QString(QChar(c)).toUtf8()});
            continue;
        }
        int kind = 0;
        if (c == u'\r')
            kind = i + 1 < size && data[i + 1] == u'\n' ? 1 : 2;
        if (kind == 1)
            copied = ++i + 1;
        ++counts[kind];
        ends.append({line++, kinds[kind]});
    }
    text.append(QStringView(data + copied, size - copied));
    int common = 0;
    for (int kind = 1; kind < 3; ++kind) {
        if (counts[kind] > counts[common])
            common = kind;
    }
    result.lineEnd = kinds[common];
    for (const auto& end : ends) {
        if (end.second != result.lineEnd)
            result.otherLineEnds.append(end);
    }
}

} // namespace

QByteArray TextEncoding::key() const
{
    return byteOrderMark ? name + kBomSuffix.toLatin1() : name;
}

TextEncoding TextEncoding::fromKey(const QByteArray& key)
{
    const QByteArray suffix = kBomSuffix.toLatin1();
    if (key.endsWith(suffix))
        return {key.chopped(suffix.size()), true};
    return {key.isEmpty() ? QByteArray("UTF-8") : key, false};
}

QString TextEncoding::displayName() const
{
    QString shown = QString::fromLatin1(name);
    if (shown.startsWith(u"UTF-") && (shown.endsWith(u"LE") || shown.endsWith(u"BE")))
        shown.insert(shown.size() - 2, u' ');
    else if (shown.startsWith(u"windows-", Qt::CaseInsensitive))
        shown[0] = u'W';
    return shown;
}

bool TextEncoding::isUnicode() const
{
    return name.startsWith("UTF-");
}

std::optional<TextEncoding> byteOrderMarkOf(const QByteArray& bytes)
{
    if (const ByteOrderMark* mark = markOf(bytes))
        return TextEncoding{mark->encoding, true};
    return std::nullopt;
}

std::optional<PlainText> decodePlainText(const QByteArray& bytes)
{
    PlainText result;
    std::optional<QString> raw;
    if (const ByteOrderMark* mark = markOf(bytes)) {
        result.encoding = {mark->encoding, true};
        raw = decodeExactly(QByteArrayView(bytes).sliced(mark->bytes.size()), result.encoding.name);
        if (!raw)
            return std::nullopt;
    } else {
        QList<QByteArray> candidates{"UTF-8"};
        if (const QByteArray system = systemCodePage(); !system.isEmpty())
            candidates.append(system);
        candidates.append("windows-1252");
        for (const QByteArray& candidate : candidates) {
            if ((raw = decodeExactly(bytes, candidate))) {
                result.encoding = {candidate, false};
                break;
            }
        }
        if (!raw) { // every byte of ISO-8859-1 stands for one character of its own
            result.encoding = {"ISO-8859-1", false};
            raw = QString::fromLatin1(bytes);
        }
    }
    if (raw->contains(QChar(u'\0')))
        return std::nullopt;
    takeLineEnds(*raw, result);
    return result;
}

EncodedText encodePlainText(const QString& text, const TextEncoding& encoding)
{
    QStringEncoder encoder(encoding.name.constData(), QStringEncoder::Flag::Stateless);
    if (!encoder.isValid()) // a name this system no longer knows: nothing is lost in UTF-8
        encoder = QStringEncoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    QByteArray bytes = encoder(encoding.byteOrderMark ? u"\uFEFF" + text : text);
    if (!encoder.hasError())
        return {bytes, {}};

    // Which characters, for the question; looked for only once something is missing.
    EncodedText result;
    QSet<QStringView> seen;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QStringView character = QStringView(text).sliced(i, length);
        i += length;
        if (seen.contains(character))
            continue;
        seen.insert(character);
        QStringEncoder single(encoding.name.constData(), QStringEncoder::Flag::Stateless);
        [[maybe_unused]] const QByteArray ignored = single(character);
        if (single.hasError())
            result.unencodable += character;
    }
    if (result.unencodable.isEmpty()) // each character alone fits: what the encoder made stands
        result.bytes = bytes;
    return result;
}

} // namespace quillstow::platform
