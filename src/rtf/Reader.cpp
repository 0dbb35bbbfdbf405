#include "rtf/Reader.h"

#include "rtf/Limits.h"
#include "rtf/NestedRows.h"
#include "rtf/Preserved.h"

#include <QTextDocument>
#include <QTextFrame>

#include <QTextCursor>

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

Reader::Reader(QByteArrayView input, QTextCursor& cursor, bool wholeDocument, const ReadOptions& options)
    : m_tokenizer(input, 0, options.stop), m_cursor(cursor), m_wholeDocument(wholeDocument),
      m_builder(cursor, m_tables, m_lists), m_picture(options.fonts), m_fontTable(m_tables), m_colorTable(m_tables),
      m_notes(m_builder, m_tables), m_kept(m_builder, m_tables, m_notes, wholeDocument)
{
    const std::stop_token stop = options.stop;
    m_builder.setTablePlanner([this, stop](int cells) {
        return planTable(m_tokenizer.input(), m_scanFrom, m_rowDefinition, cells, state().para.inTable, stop);
    });
    m_builder.setNestedTableMeasure(
        [this, stop](int depth) { return measureNestedTable(m_tokenizer.input(), m_scanFrom, depth, stop); });
    if (m_wholeDocument) {
        // Tab stops every half inch unless \deftab says otherwise, as the format has it.
        QTextDocument* document = m_cursor.document();
        QTextOption option = document->defaultTextOption();
        option.setTabStopDistance(twipsToPixels(720));
        // Paragraphs run left to right unless \rtlpar says otherwise, as the format has it
        // and as they are written back. Said once here, the layout need not look through
        // each paragraph's text for its direction whenever it places it.
        option.setTextDirection(Qt::LeftToRight);
        document->setDefaultTextOption(option);
    }
}

Reader::~Reader() = default;

void Reader::read()
{
    parse();
    const ParaState* documentEnd = m_stack.documentEnd();
    m_builder.finish(documentEnd ? *documentEnd : state().para, m_wholeDocument);
    finishDocument();
}

void Reader::parse()
{
    for (;;) {
        const qsizetype start = m_tokenizer.position();
        const Token token = m_tokenizer.next();
        if (token.kind == Token::Kind::ControlSymbol && escapedTrailByte(token.symbol)) {
            m_bytes.append(token.symbol); // the second byte of a character, not a brace
            continue;
        }
        if (token.kind != Token::Kind::Text && token.kind != Token::Kind::Hex) {
            m_scanFrom = start; // text waiting for this token comes before it
            if (!m_bytes.isEmpty() && !keepsLeadByte(token)) // most tokens follow no bytes
                flushBytes();
        }
        m_scanFrom = m_tokenizer.position();
        // Whatever follows the document's closing brace is not part of it.
        const bool atEnd = token.kind == Token::Kind::End
            || (token.kind == Token::Kind::GroupEnd && m_stack.size() == 2 && m_stack.overflow() == 0);
        switch (atEnd ? Token::Kind::End : token.kind) {
        case Token::Kind::End:
            while (m_stack.size() > 1)
                groupEnd(); // close what is still open
            flushKept();
            return;
        case Token::Kind::GroupStart: groupStart(); break;
        case Token::Kind::GroupEnd: groupEnd(); break;
        case Token::Kind::ControlWord: controlWord(token); break;
        case Token::Kind::ControlSymbol: {
            const WordInfo info = lookupSymbol(token.symbol);
            if (info.word == Word::Star)
                m_starPending = true;
            else if (info.kind == WordKind::Symbol)
                symbol(info.word);
            break;
        }
        case Token::Kind::Hex: hex(token.byte); break;
        case Token::Kind::Text: text(token.text); break;
        }
    }
}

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

void Reader::groupStart()
{
    m_fallbackRemaining = 0;
    m_starPending = false;
    m_stack.open(m_tokenizer.position() - 1);
}

void Reader::groupEnd()
{
    m_fallbackRemaining = 0;
    m_starPending = false;
    if (m_stack.closeOverflow() || m_stack.size() <= 1)
        return; // a group past the cap, or an extra closer
    GroupState& closing = state();
    if (closing.opensFont)
        m_fontTable.commit();
    if (closing.opensField && !m_fieldInstructions.empty())
        finishField(closing);
    if (closing.opensList)
        m_lists.endList();
    if (closing.opensOverride)
        m_lists.endOverride();
    if (closing.opensPicture)
        finishPicture();
    if (closing.opensOldList && m_stack.size() >= 2) // the list goes to the paragraph the group is in
        m_oldList.finish(m_stack.parent().para, m_lists);
    if (m_wholeDocument && (closing.dest == Destination::ListTable || closing.dest == Destination::ListOverrideTable)) {
        QByteArray group = m_tokenizer.input().sliced(closing.start, m_tokenizer.position() - closing.start).toByteArray();
        if (closing.dest == Destination::ListTable)
            m_lists.keepTable(std::move(group));
        else
            m_lists.keepOverrideTable(std::move(group));
    }
    if (closing.opensFontTable && m_wholeDocument)
        m_fontTable.keepBytes(m_tokenizer.input().sliced(closing.start, m_tokenizer.position() - closing.start).toByteArray());
    if (closing.opensVerbatim)
        finishKept(closing);
    m_shape.groupClosed(int(m_stack.size()));
    m_stack.pop();
}

void Reader::controlWord(const Token& token)
{
    m_wordStart = token.text.data() - m_tokenizer.input().data() - 1; // its backslash
    const WordInfo info = lookupWord(token.text, token.nameHash);
    const bool starred = std::exchange(m_starPending, false);
    const int param = token.hasParam ? token.param : info.defaultParam;
    GroupState& s = state();

    if (info.word == Word::Bin) {
        // Raw bytes follow in every destination; they must never be read as tokens.
        const QByteArrayView bytes = m_tokenizer.takeBinary(token.hasParam ? token.param : 0);
        if (s.dest == Destination::Picture)
            m_picture.binary(bytes);
        return;
    }
    if (s.dest == Destination::Skip)
        return;
    // A third of the words of a text in other scripts are \u: read at once.
    if (info.word == Word::U && s.dest == Destination::Text && !starred && m_stack.overflow() == 0) {
        unicode(param);
        return;
    }
    // Beyond the depth cap groups have no state of their own: only characters are read
    // there, so nothing in them can change the state of the group they share, and a
    // destination other than a field's result is skipped as a whole.
    if (m_stack.overflow() > 0) {
        const bool shown = info.word == Word::Field || info.word == Word::Fldrslt || info.word == Word::Shppict;
        if ((starred || info.kind == WordKind::Destination) && !shown)
            m_stack.skipOverflowFromHere();
        if (info.kind == WordKind::Symbol)
            symbol(info.word);
        else if (info.word == Word::U && !m_stack.skippingOverflow())
            unicode(param);
        return;
    }
    if (info.kind == WordKind::Destination) {
        destinationWord(info.word);
        return;
    }
    if (starred || info.word == Word::Unknown) {
        if (starred) {
            const Destination parent = s.dest;
            s.dest = Destination::Skip; // an optional destination we do not know
            if (parent == Destination::Text)
                keepGroup(s, Word::Unknown);
        } else if (s.dest == Destination::Text) {
            keepWord(token);
        }
        return;
    }
    if (info.kind == WordKind::Symbol) {
        symbol(info.word);
        return;
    }
    if (structureWord(info.word, param))
        return;

    switch (s.dest) {
    case Destination::FontTable:
        if (info.word == Word::U)
            unicode(param); // a name in letters of no code page
        else
            m_fontTable.word(info.word, param);
        return;
    case Destination::ColorTable: m_colorTable.word(info.word, param); return;
    case Destination::LevelText:
    case Destination::OldListBefore:
    case Destination::OldListAfter:
        if (info.word == Word::U)
            unicode(param); // a marker such as a black square
        return;
    case Destination::Text:
    case Destination::FieldInstruction:
    case Destination::Title:
    case Destination::Note:
        break;
    default:
        return;
    }

    if ((info.word == Word::Pard || info.word == Word::Trowd) && s.dest == Destination::Text)
        m_kept.startBody(); // words after it format the text, not the document
    if (info.word == Word::U) {
        unicode(param);
        return;
    }
    if (info.word == Word::Uc) {
        s.unicodeSkip = std::clamp(param, 0, limits::kMaxUnicodeSkip);
        return;
    }
    if (applyCharacterWord(s.chr, info.word, param, m_tables)) {
        if (info.word == Word::Cs)
            s.chr.style = m_pastedStyles.character(param);
        return;
    }
    if (applyParagraphWord(s.para, info.word, param)) {
        if (info.word == Word::S) {
            m_styles.applyParagraphStyle(param, s.para);
            s.para.style = m_pastedStyles.paragraph(param);
        }
        return;
    }
    documentWord(info.word, param);
}

void Reader::documentWord(Word word, int param)
{
    // Only characters and formatting stand as a \u fallback: structure ends it.
    m_fallbackRemaining = 0;
    GroupState& s = state();
    if (s.dest == Destination::Note && (word == Word::Par || word == Word::Line || word == Word::Cell)) {
        m_notes.text(u" ");
        return;
    }
    if (s.dest != Destination::Text)
        return;
    switch (word) {
    case Word::Par:
    case Word::Sect:
    case Word::Page:
    case Word::Column:
    case Word::Line:
    case Word::Cell:
    case Word::Row:
    case Word::Nestcell:
    case Word::Nestrow:
        flushKept();
        m_kept.startBody();
        if (m_kept.depth() > 0)
            s.chr.shownOnly = true;
        break;
    default: break;
    }
    switch (word) {
    case Word::Ansicpg: m_bytes.setAnsiCodePage(isSupportedCodePage(param) ? param : kCodePageDefault); return;
    case Word::Ansi: m_bytes.setAnsiCodePage(1252); return;
    case Word::Mac: m_bytes.setAnsiCodePage(10000); return;
    case Word::Pc: m_bytes.setAnsiCodePage(437); return;
    case Word::Pca: m_bytes.setAnsiCodePage(850); return;
    case Word::Deff:
        m_tables.defaultFont = param;
        if (s.chr.font < 0)
            s.chr.font = param;
        return;
    case Word::Par:
        if (s.chr.hidden)
            return;
        // A text box's paragraph ends a line of the paragraph the box stands in, which goes on
        // after the box.
        if (s.inTextBox)
            m_builder.appendText(QStringView(u"\u2028"), s.chr, s.para);
        else
            m_builder.endParagraph(s.para, s.chr);
        return;
    case Word::Sect:
        m_builder.endParagraph(s.para, s.chr, "sect");
        m_builder.sectionStartsNext(m_sectionNewPage);
        return;
    case Word::Column: m_builder.columnBreak(s.para, s.chr); return;
    case Word::Shpleft:
    case Word::Shpright:
    case Word::Shptop:
    case Word::Shpbottom: m_shape.word(word, param); return;
    case Word::Deftab:
        if (m_wholeDocument && param > 0) {
            QTextDocument* document = m_cursor.document();
            QTextOption option = document->defaultTextOption();
            option.setTabStopDistance(twipsToPixels(std::min(param, 31680)));
            document->setDefaultTextOption(option);
        }
        return;
    case Word::Chftn:
    case Word::Chatn: keepMark(word); return;
    case Word::Page: m_builder.pageBreak(s.para, s.chr); return;
    case Word::Line:
        if (!s.chr.hidden)
            m_builder.appendText(QStringView(u"\u2028"), s.chr, s.para);
        return;
    default:
        if (!m_info.pageWord(word, param))
            tableWord(word, param);
        return;
    }
}

void Reader::tableWord(Word word, int param)
{
    GroupState& s = state();
    switch (word) {
    case Word::Cell:
        if (s.para.tableDepth > 1)
            m_builder.appendText(QStringView(u"\t"), s.chr, s.para);
        else
            m_builder.endCell(s.para, s.chr);
        return;
    case Word::Row:
        if (s.para.tableDepth <= 1)
            m_builder.endRow();
        return;
    case Word::Nestcell: m_builder.endNestedCell(s.para, s.chr); return;
    case Word::Nestrow: m_builder.endNestedRow(m_nestedRowDefinition); return;
    default:
        if (s.para.tableDepth <= 1) {
            applyRowWord(m_rowDefinition, word, param);
        } else {
            applyRowWord(m_nestedRowDefinition, word, param);
        }
        return;
    }
}

void Reader::symbol(Word word)
{
    if (consumeFallback() || m_stack.skippingOverflow())
        return;
    const GroupState& s = state();
    if (s.dest != Destination::Text && s.dest != Destination::Title
        && s.dest != Destination::FieldInstruction && s.dest != Destination::Note)
        return;
    const char16_t c = symbolCharacter(word);
    if (c != 0)
        routeText(QStringView(&c, 1));
}

bool Reader::consumeFallback()
{
    if (m_fallbackRemaining <= 0)
        return false;
    --m_fallbackRemaining;
    return true;
}

void Reader::unicode(int value)
{
    m_fallbackRemaining = state().unicodeSkip;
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
    if (m_fallbackRemaining > 0) {
        const qsizetype skipped = std::min<qsizetype>(m_fallbackRemaining, bytes.size());
        m_fallbackRemaining -= int(skipped);
        bytes = bytes.sliced(skipped);
    }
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
    if (consumeFallback() || state().dest == Destination::Skip || m_stack.skippingOverflow())
        return;
    m_bytes.append(char(byte));
}

void Reader::flushBytes()
{
    if (m_bytes.isEmpty())
        return;
    QString decoded = m_bytes.take(currentCodePage());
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
        if (!m_fieldInstructions.empty() && m_fieldInstructions.back().size() < limits::kMaxNameLength)
            m_fieldInstructions.back() += text;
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
