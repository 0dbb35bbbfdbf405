#include "rtf/TextBytes.h"

#include "rtf/ReaderState.h"

namespace quillstow::rtf {

int TextBytes::codePageOfFont(int font, const DocumentTables& tables, int fonts) const
{
    Cached& cached = m_cache[std::size_t(font) % m_cache.size()];
    if (!cached.valid || cached.font != font || cached.ansi != m_ansiCodePage || cached.fonts != fonts) {
        const auto it = tables.fonts.constFind(font);
        cached = {true, font, m_ansiCodePage, fonts, codePageOf(it == tables.fonts.cend() ? nullptr : &*it, false)};
    }
    return cached.codePage;
}

int TextBytes::codePageOf(const FontEntry* font, bool name) const
{
    if (font) {
        if (font->codePage != 0 && isSupportedCodePage(font->codePage))
            return font->codePage;
        const int cp = codePageForCharset(font->charset);
        if (cp == kCodePageSymbol) {
            if (name)
                return m_ansiCodePage; // the font's name is in letters, not in its symbols
            // Only the Symbol font has a Unicode table here; other symbol fonts keep
            // their bytes as private-use characters of the font itself.
            return font->name.compare(u"Symbol", Qt::CaseInsensitive) == 0 ? kCodePageSymbol : kCodePagePrivateSymbols;
        }
        if (cp != 0)
            return cp;
        // \fcharset0 is the Western Windows set even in an East Asian document.
        if (font->charset == 0 && isMultiByte(m_ansiCodePage) && m_ansiCodePage != kCodePageUtf8)
            return kCodePageDefault;
    }
    return m_ansiCodePage;
}

bool TextBytes::waitsForTrailByte(int codePage) const
{
    return m_endsInLead && isMultiByte(codePage) && codePage != kCodePageUtf8;
}

QString TextBytes::takeBeforeLead(int codePage)
{
    const char lead = m_pending.back();
    m_pending.chop(1);
    QString decoded = take(codePage);
    m_pending.append(lead);
    return decoded;
}

QString TextBytes::take(int codePage)
{
    QString decoded;
    m_decoder.decode(codePage, m_pending, decoded);
    m_pending.resize(0);
    m_endsInLead = false;
    return decoded;
}

} // namespace quillstow::rtf
