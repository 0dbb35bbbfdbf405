#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

class QStringDecoder;

namespace quillstow::rtf {

// Code page numbers with a meaning of their own besides the Windows ones.
inline constexpr int kCodePageSymbol = 42; // the Symbol font's own encoding
inline constexpr int kCodePageDefault = 1252;
// Other symbol fonts (Wingdings, Webdings, Zapf Dingbats): each byte as the private-use
// character U+F000 plus the byte, which shows that font's own glyph and saves as it came.
inline constexpr int kCodePagePrivateSymbols = 43;
inline constexpr int kCodePageUtf8 = 65001;

// The code page that a font's \fcharset stands for; 0 when the charset means "the
// document's \ansicpg" (ANSI, default) or is unknown.
int codePageForCharset(int charset);

// The character a Symbol-font byte stands for (see CodePages.cpp for why).
char16_t symbolFontCharacter(std::uint8_t byte);

// True when text in this code page can be decoded here (else the reader uses 1252).
bool isSupportedCodePage(int codePage);
// True for the code pages whose characters take more than one byte (the East Asian ones, UTF-8).
bool isMultiByte(int codePage);

// Turns 8-bit text into Unicode. Single-byte code pages go through a 256-entry table,
// double-byte ones through the system's converter; unknown code pages read as 1252.
class CodePageDecoder final {
public:
    CodePageDecoder();
    ~CodePageDecoder();
    CodePageDecoder(const CodePageDecoder&) = delete;
    CodePageDecoder& operator=(const CodePageDecoder&) = delete;

    void decode(int codePage, QByteArrayView bytes, QString& out);

private:
    struct Page;
    Page& page(int codePage);

    QHash<int, std::shared_ptr<Page>> m_pages;
};

} // namespace quillstow::rtf
