#include "rtf/CodePages.h"

#include <QStringDecoder>

namespace quillstow::rtf {
namespace {

// Names the system's converter (ICU) knows these code pages by.
const char* converterName(int codePage)
{
    switch (codePage) {
    case 437: return "IBM437";
    case 850: return "IBM850";
    case 874: return "windows-874";
    case 932: return "windows-31j";
    case 936: return "GBK";
    case 949: return "windows-949";
    case 950: return "windows-950";
    case 1250: return "windows-1250";
    case 1251: return "windows-1251";
    case 1252: return "windows-1252";
    case 1253: return "windows-1253";
    case 1254: return "windows-1254";
    case 1255: return "windows-1255";
    case 1256: return "windows-1256";
    case 1257: return "windows-1257";
    case 1258: return "windows-1258";
    case 10000: return "macintosh";
    case 10001: return "Shift_JIS";
    case 10002: return "Big5";
    case 10003: return "EUC-KR";
    case 10006: return "x-mac-greek";
    case 10007: return "x-mac-cyrillic";
    case 10008: return "GB2312";
    case 10029: return "x-mac-centraleurroman";
    case 10081: return "x-mac-turkish";
    case kCodePageUtf8: return "UTF-8";
    default: return nullptr;
    }
}

bool isDoubleByte(int codePage)
{
    switch (codePage) {
    case 932: case 936: case 949: case 950: case 10001: case 10002: case 10003: case 10008:
    case kCodePageUtf8:
        return true;
    default:
        return false;
    }
}

// The Symbol font's characters from 0x20, as Unicode. Documents that set Greek letters
// and mathematical signs in that font mean these characters, not the Latin letters that
// share their byte values, and few systems still have the font to show them.
constexpr char16_t kSymbolTable[224] = {
    u' ',    u'!',    u'\u2200', u'#',    u'\u2203', u'%',    u'&',    u'\u220B',
    u'(',    u')',    u'\u2217', u'+',    u',',    u'\u2212', u'.',    u'/',
    u'0',    u'1',    u'2',    u'3',    u'4',    u'5',    u'6',    u'7',
    u'8',    u'9',    u':',    u';',    u'<',    u'=',    u'>',    u'?',
    u'\u2245', u'\u0391', u'\u0392', u'\u03A7', u'\u0394', u'\u0395', u'\u03A6', u'\u0393',
    u'\u0397', u'\u0399', u'\u03D1', u'\u039A', u'\u039B', u'\u039C', u'\u039D', u'\u039F',
    u'\u03A0', u'\u0398', u'\u03A1', u'\u03A3', u'\u03A4', u'\u03A5', u'\u03C2', u'\u03A9',
    u'\u039E', u'\u03A8', u'\u0396', u'[',    u'\u2234', u']',    u'\u22A5', u'_',
    u'\uF8E5', u'\u03B1', u'\u03B2', u'\u03C7', u'\u03B4', u'\u03B5', u'\u03C6', u'\u03B3',
    u'\u03B7', u'\u03B9', u'\u03D5', u'\u03BA', u'\u03BB', u'\u03BC', u'\u03BD', u'\u03BF',
    u'\u03C0', u'\u03B8', u'\u03C1', u'\u03C3', u'\u03C4', u'\u03C5', u'\u03D6', u'\u03C9',
    u'\u03BE', u'\u03C8', u'\u03B6', u'{',    u'|',    u'}',    u'\u223C', u'\uF07F',
    u'\uF080', u'\uF081', u'\uF082', u'\uF083', u'\uF084', u'\uF085', u'\uF086', u'\uF087',
    u'\uF088', u'\uF089', u'\uF08A', u'\uF08B', u'\uF08C', u'\uF08D', u'\uF08E', u'\uF08F',
    u'\uF090', u'\uF091', u'\uF092', u'\uF093', u'\uF094', u'\uF095', u'\uF096', u'\uF097',
    u'\uF098', u'\uF099', u'\uF09A', u'\uF09B', u'\uF09C', u'\uF09D', u'\uF09E', u'\uF09F',
    u'\u20AC', u'\u03D2', u'\u2032', u'\u2264', u'\u2044', u'\u221E', u'\u0192', u'\u2663',
    u'\u2666', u'\u2665', u'\u2660', u'\u2194', u'\u2190', u'\u2191', u'\u2192', u'\u2193',
    u'\u00B0', u'\u00B1', u'\u2033', u'\u2265', u'\u00D7', u'\u221D', u'\u2202', u'\u2022',
    u'\u00F7', u'\u2260', u'\u2261', u'\u2248', u'\u2026', u'\u23D0', u'\u23AF', u'\u21B5',
    u'\u2135', u'\u2111', u'\u211C', u'\u2118', u'\u2297', u'\u2295', u'\u2205', u'\u2229',
    u'\u222A', u'\u2283', u'\u2287', u'\u2284', u'\u2282', u'\u2286', u'\u2208', u'\u2209',
    u'\u2220', u'\u2207', u'\u00AE', u'\u00A9', u'\u2122', u'\u220F', u'\u221A', u'\u22C5',
    u'\u00AC', u'\u2227', u'\u2228', u'\u21D4', u'\u21D0', u'\u21D1', u'\u21D2', u'\u21D3',
    u'\u25CA', u'\u2329', u'\u00AE', u'\u00A9', u'\u2122', u'\u2211', u'\u239B', u'\u239C',
    u'\u239D', u'\u23A1', u'\u23A2', u'\u23A3', u'\u23A7', u'\u23A8', u'\u23A9', u'\u23AA',
    u'\uF0F0', u'\u232A', u'\u222B', u'\u2320', u'\u23AE', u'\u2321', u'\u239E', u'\u239F',
    u'\u23A0', u'\u23A4', u'\u23A5', u'\u23A6', u'\u23AB', u'\u23AC', u'\u23AD', u'\uF0FF',
};

} // namespace

struct CodePageDecoder::Page {
    std::array<char16_t, 256> table{};
    std::unique_ptr<QStringDecoder> converter; // double-byte pages only
};

int codePageForCharset(int charset)
{
    switch (charset) {
    case 2: return kCodePageSymbol;
    case 77: return 10000;
    case 78: return 10001; // the Mac charsets, as their Mac code pages
    case 79: return 10003;
    case 80: return 10008;
    case 81: return 10002;
    case 85: return 10006;
    case 86: return 10081;
    case 88: return 10029;
    case 89: return 10007;
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    case 255: return 850;
    default: return 0;
    }
}

char16_t symbolFontCharacter(std::uint8_t byte)
{
    return byte < 0x20 ? char16_t(byte) : kSymbolTable[byte - 0x20];
}

bool isSupportedCodePage(int codePage)
{
    return codePage == kCodePageSymbol || codePage == kCodePagePrivateSymbols || converterName(codePage) != nullptr;
}

bool isMultiByte(int codePage) { return isDoubleByte(codePage); }

CodePageDecoder::CodePageDecoder() = default;
CodePageDecoder::~CodePageDecoder() = default;

CodePageDecoder::Page& CodePageDecoder::page(int codePage)
{
    if (!isSupportedCodePage(codePage))
        codePage = kCodePageDefault;
    auto& slot = m_pages[codePage];
    if (slot)
        return *slot;
    slot = std::make_shared<Page>();
    Page& page = *slot;
    for (int b = 0; b < 0x80; ++b)
        page.table[std::size_t(b)] = char16_t(b);
    if (codePage == kCodePageSymbol) {
        for (int b = 0x20; b < 0x100; ++b)
            page.table[std::size_t(b)] = kSymbolTable[b - 0x20];
        return page;
    }
    if (codePage == kCodePagePrivateSymbols) {
        for (int b = 0x20; b < 0x100; ++b)
            page.table[std::size_t(b)] = char16_t(0xF000 + b);
        return page;
    }
    if (isDoubleByte(codePage)) {
        page.converter = std::make_unique<QStringDecoder>(converterName(codePage));
        if (page.converter->isValid())
            return page;
        page.converter.reset();
        codePage = kCodePageDefault; // a Qt without ICU: read as 1252 rather than lose it
    }
    QStringDecoder converter(converterName(codePage), QStringDecoder::Flag::Stateless);
    if (!converter.isValid())
        converter = QStringDecoder("windows-1252", QStringDecoder::Flag::Stateless);
    for (int b = 0x80; b < 0x100; ++b) {
        const char byte = char(b);
        const QString decoded = converter(QByteArrayView(&byte, 1));
        page.table[std::size_t(b)] = decoded.size() == 1 ? decoded.at(0).unicode() : u'\uFFFD';
    }
    return page;
}

void CodePageDecoder::decode(int codePage, QByteArrayView bytes, QString& out)
{
    Page& p = page(codePage);
    if (p.converter) {
        out += (*p.converter)(bytes);
        p.converter->resetState();
        return;
    }
    const qsizetype start = out.size();
    out.resize(start + bytes.size());
    QChar* target = out.data() + start;
    for (qsizetype i = 0; i < bytes.size(); ++i)
        target[i] = QChar(p.table[std::uint8_t(bytes[i])]);
}

} // namespace quillstow::rtf
