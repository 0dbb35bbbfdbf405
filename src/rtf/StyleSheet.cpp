#include "rtf/StyleSheet.h"

#include "rtf/Limits.h"
#include "rtf/Tokenizer.h"

namespace quillstow::rtf {
namespace {

struct Entry {
    enum class Kind { Paragraph, Character, Other } kind = Kind::Paragraph;
    int number = 0; // an entry that names no number is style 0
    QString name;
    ParaState para;
    int basedOn = -1;
};

// One style's group, after its opening brace: its words and its name up to the semicolon.
Entry readEntry(Tokenizer& tokens, const DocumentTables& tables)
{
    Entry entry;
    CharState chr; // read past: a style's character words show only where the text repeats them
    bool named = false;
    for (;;) {
        const Token token = tokens.next();
        switch (token.kind) {
        case Token::Kind::End:
        case Token::Kind::GroupEnd: return entry;
        case Token::Kind::GroupStart: SkippedGroup::skipRest(tokens); break;
        case Token::Kind::ControlSymbol:
            if (token.symbol == '*' || named)
                break;
            entry.name += QLatin1Char(token.symbol);
            break;
        case Token::Kind::Hex:
            if (!named && entry.name.size() < limits::kMaxNameLength)
                entry.name += QChar(char16_t(token.byte)); // Latin-1: names are told apart, not shown
            break;
        case Token::Kind::Text: {
            const qsizetype end = token.text.indexOf(';');
            if (!named && entry.name.size() < limits::kMaxNameLength)
                entry.name += QString::fromLatin1(end < 0 ? token.text : token.text.first(end));
            named = named || end >= 0;
            break;
        }
        case Token::Kind::ControlWord: {
            const WordInfo info = lookupWord(token.text, token.nameHash);
            const int param = token.hasParam ? token.param : info.defaultParam;
            if (info.word == Word::S) {
                entry.number = param;
            } else if (info.word == Word::Cs) {
                entry.kind = Entry::Kind::Character;
                entry.number = param;
            } else if (token.text == "sbasedon") {
                entry.basedOn = param;
            } else if (token.text == "ds" || token.text == "ts") {
                entry.kind = Entry::Kind::Other;
                entry.number = param;
            } else if (info.word == Word::Bin) {
                tokens.takeBinary(param);
            } else if (info.word == Word::U && !named) {
                entry.name += QChar(char16_t(param < 0 ? param + 65536 : param));
            } else if (!applyParagraphWord(entry.para, info.word, param)) {
                applyCharacterWord(chr, info.word, param, tables);
            }
            break;
        }
        }
    }
}

} // namespace

StyleSheet StyleSheet::parse(QByteArrayView group, const DocumentTables& tables)
{
    StyleSheet sheet;
    Tokenizer tokens(group);
    if (tokens.next().kind != Token::Kind::GroupStart)
        return sheet;
    for (;;) {
        const Token token = tokens.next();
        if (token.kind == Token::Kind::End || token.kind == Token::Kind::GroupEnd)
            break;
        if (token.kind != Token::Kind::GroupStart)
            continue;
        Entry entry = readEntry(tokens, tables);
        if (sheet.m_paragraphs.size() + sheet.m_characters.size() >= limits::kMaxTableEntries)
            continue;
        entry.name = entry.name.trimmed();
        if (entry.kind == Entry::Kind::Paragraph) {
            entry.para.style = entry.number;
            sheet.m_paragraphs.insert(entry.number, {entry.name, entry.para, entry.basedOn});
        } else if (entry.kind == Entry::Kind::Character) {
            sheet.m_characters.insert(entry.number, entry.name);
        }
    }
    return sheet;
}

QByteArrayView StyleSheet::groupIn(QByteArrayView headerGroups)
{
    Tokenizer tokens(headerGroups);
    for (;;) {
        const qsizetype start = tokens.position();
        Token token = tokens.next();
        if (token.kind == Token::Kind::End)
            return {};
        if (token.kind != Token::Kind::GroupStart)
            continue;
        token = tokens.next();
        if (token.kind == Token::Kind::ControlSymbol && token.symbol == '*')
            token = tokens.next();
        const bool found = token.kind == Token::Kind::ControlWord && token.text == "stylesheet";
        if (token.kind != Token::Kind::GroupEnd)
            SkippedGroup::skipRest(tokens);
        if (found)
            return headerGroups.sliced(start, tokens.position() - start);
    }
}

const StyleSheet::ParagraphStyle* StyleSheet::paragraphStyle(int number) const
{
    const auto it = m_paragraphs.constFind(number);
    return it == m_paragraphs.cend() ? nullptr : &*it;
}

void StyleSheet::applyParagraphStyle(int number, ParaState& para) const
{
    const ParagraphStyle* style = paragraphStyle(number);
    if (!style)
        return;
    const ParaState& from = style->para;
    para.alignment = from.alignment;
    para.lineSpacing = from.lineSpacing;
    para.lineMultiple = from.lineMultiple;
    para.pageBreakBefore = from.pageBreakBefore;
    para.widowControl = from.widowControl;
    para.keepTogether = from.keepTogether;
    para.keepWithNext = from.keepWithNext;
    para.outlineLevel = from.outlineLevel;
    para.tabs = from.tabs;
    if (from.listOverride != 0) {
        para.listOverride = from.listOverride;
        para.listLevel = from.listLevel;
    }
}

int StyleSheet::inheritedWidowControl(int number) const
{
    // Counted, since a sheet may base its styles on each other in a circle.
    for (qsizetype steps = 0; steps <= m_paragraphs.size(); ++steps) {
        const ParagraphStyle* style = paragraphStyle(number);
        if (!style)
            return -1;
        if (style->para.widowControl >= 0)
            return style->para.widowControl;
        if (number == 0)
            return -1;
        number = style->basedOn >= 0 ? style->basedOn : 0;
    }
    return -1;
}

} // namespace quillstow::rtf
