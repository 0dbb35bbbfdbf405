#include "rtf/Reader.h"

#include <QTextCursor>

// The reader's text: bytes in code pages, \u characters and their fallbacks, symbols, and
// where each destination's text goes.
namespace quillstow::rtf {
namespace {

bool isPlainAscii(QByteArrayView bytes)
{
    for (const char c : bytes) {
        const auto u = std::uint8_t(c);
        if (u >= 0x80 || u < 0x20)
            return false;
    }
    return true;
}

// Characters that would change the document's structure if they came in as text.
bool isStructural(char16_t c)
{
    return (c < 0x20 && c != u'\t') || c == 0x2029 || c == 0xFDD0 || c == 0xFDD1 || c == 0xFFFC;
}

char16_t symbolCharacter(Word word)
{
    switch (word) {
    case Word::Tab: return u'\t';
    case Word::Emdash: return u'\u2014';
    case Word::Endash: return u'\u2013';
    case Word::Bullet: return u'\u2022';
    case Word::Lquote: return u'\u2018';
    case Word::Rquote: return u'\u2019';
    case Word::Ldblquote: return u'\u201C';
    case Word::Rdblquote: return u'\u201D';
    case Word::Emspace: return u'\u2003';
    case Word::Enspace: return u'\u2002';
    case Word::Qmspace: return u'\u2005';
    case Word::Zwj: return u'\u200D';
    case Word::Zwnj: return u'\u200C';
    case Word::Ltrmark: return u'\u200E';
    case Word::Rtlmark: return u'\u200F';
    case Word::Nbsp: return u'\u00A0';
    case Word::OptionalHyphen: return u'\u00AD';
    case Word::NbHyphen: return u'\u2011';
    case Word::OpenBrace: return u'{';
    case Word::CloseBrace: return u'}';
    case Word::Backslash: return u'\\';
    default: return 0;
    }
}

} // namespace

bool Reader::escapedTrailByte(char symbol) const
{
    // A double-byte character whose second byte is a brace or backslash comes escaped.
    return (symbol == '{' || symbol == '}' || symbol == '\\') && waitsForTrailByte();
}

bool Reader::keepsLeadByte(const Token& token) const
{
    // Some writers put a formatting word between a character's two bytes: the character is
    // whole after it, in the new format.
    if (token.kind != Token::Kind::ControlWord || !waitsForTrailByte())
        return false;
    switch (lookupWord(token.text, token.nameHash).word) {
    case Word::F: case Word::Plain: case Word::Par: case Word::Pard: case Word::Sect: case Word::Page:
    case Word::Column: case Word::Line: case Word::Cell: case Word::Row: case Word::U: case Word::Tab:
    case Word::Bin:
        return false; // they change the code page, or stand for something of their own
    default: return lookupWord(token.text, token.nameHash).kind != WordKind::Destination;
    }
}

bool Reader::waitsForTrailByte() const
{
    return !m_bytes.isEmpty() && m_bytes.waitsForTrailByte(currentCodePage());
}

void Reader::symbol(Word word)
{
    if (m_bytes.takeFallback() || m_stack.skippingOverflow())
        return;
    const GroupState& s = state();
    if (s.dest != Destination::Text && s.dest != Destination::Title
        && s.dest != Destination::FieldInstruction && s.dest != Destination::Note)
        return;
    const char16_t c = symbolCharacter(word);
    if (c != 0)
        routeText(QStringView(&c, 1));
}

void Reader::unicode(int value)
{
    m_bytes.startFallback(state().unicodeSkip);
    if (value < 0)
        value += 65536;
    if (value < 0 || value > 0xFFFF || isStructural(char16_t(value)))
        return;
    char16_t c = char16_t(value);
    // Symbol-font characters also come as U+F020 to U+F0FF, the private codes some
    // writers give that font's bytes; they are read like the bytes themselves.
    if (c >= 0xF020 && c <= 0xF0FF && currentCodePage() == kCodePageSymbol) // (other symbol fonts keep them)
        c = symbolFontCharacter(std::uint8_t(c - 0xF000));
    routeText(QStringView(&c, 1));
}

void Reader::text(QByteArrayView bytes)
{
    bytes = m_bytes.afterFallback(bytes);
    const Destination dest = state().dest;
    if (bytes.isEmpty() || dest == Destination::Skip || m_stack.skippingOverflow())
        return;
    if (dest == Destination::Picture) {
        m_picture.hexText(bytes);
        return;
    }
    const int codePage = currentCodePage();
    if (m_bytes.isEmpty() && isPlainAscii(bytes) && codePage != kCodePageSymbol
        && codePage != kCodePagePrivateSymbols) {
        routeText(QLatin1StringView(bytes.data(), bytes.size()));
        return;
    }
    for (const char c : bytes) {
        if (std::uint8_t(c) >= 0x20 || c == '\t')
            m_bytes.append(c);
    }
}

void Reader::hex(std::uint8_t byte)
{
    if (m_bytes.takeFallback() || state().dest == Destination::Skip || m_stack.skippingOverflow())
        return;
    m_bytes.append(char(byte));
}

void Reader::flushBytes(bool keepLead)
{
    if (m_bytes.isEmpty())
        return;
    QString decoded = keepLead ? m_bytes.takeBeforeLead(currentCodePage()) : m_bytes.take(currentCodePage());
    if (state().dest != Destination::LevelText) // its placeholders are control characters
        decoded.removeIf([](QChar c) { return isStructural(c.unicode()); });
    routeText(QStringView(decoded));
}

int Reader::currentCodePage() const
{
    const GroupState& s = m_stack.top();
    if (s.dest == Destination::FontTable)
        return m_bytes.codePageOfName(m_fontTable.entry());
    return m_bytes.codePageOfFont(s.chr.font, m_tables, m_fontTable.generation());
}

void Reader::routeText(QStringView text)
{
    GroupState& s = state();
    switch (s.dest) {
    case Destination::Text:
        if (s.chr.hidden) {
            m_kept.hidden(text, s.chr, s.para);
            return;
        }
        flushKept();
        m_kept.startBody();
        if (m_kept.depth() > 0)
            s.chr.shownOnly = true;
        m_builder.appendText(text, s.chr, s.para);
        return;
    case Destination::Note:
        m_notes.text(text);
        return;
    case Destination::Title:
        m_info.titleText(text);
        return;
    case Destination::FieldInstruction:
        m_fields.instructionText(text);
        return;
    case Destination::FontTable:
        state().opensFont = true;
        m_fontTable.text(text);
        return;
    case Destination::LevelText: m_lists.levelText(text); return;
    case Destination::ListText: m_lists.appendMarkerText(text); return;
    case Destination::OldListBefore:
        m_oldList.textBefore(text);
        return;
    case Destination::OldListAfter:
        m_oldList.textAfter(text);
        return;
    case Destination::ShapePropertyName:
        m_shape.propertyNameText(text);
        return;
    case Destination::ColorTable: m_colorTable.text(text); return;
    default: return;
    }
}

void Reader::routeText(QLatin1StringView text)
{
    GroupState& s = state();
    if (s.dest == Destination::Text && !s.chr.hidden && !m_kept.pending()) {
        m_kept.startBody();
        if (m_kept.depth() > 0)
            s.chr.shownOnly = true;
        m_builder.appendText(text, s.chr, s.para);
        return;
    }
    routeText(QStringView(QString(text)));
}

} // namespace quillstow::rtf
