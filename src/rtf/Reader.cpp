#include "rtf/Reader.h"

#include "rtf/Limits.h"
#include "rtf/NestedRows.h"
#include "rtf/Preserved.h"

#include <QTextDocument>
#include <QTextFrame>

#include <QTextCursor>

namespace quillstow::rtf {

Reader::Reader(QByteArrayView input, QTextCursor& cursor, bool wholeDocument, const ReadOptions& options)
    : m_tokenizer(input, 0, options.stop), m_cursor(cursor), m_wholeDocument(wholeDocument),
      m_builder(cursor, m_tables, m_lists), m_picture(options.fonts), m_fontTable(m_tables), m_colorTable(m_tables),
      m_notes(m_builder, m_tables), m_kept(m_builder, m_tables, m_notes, wholeDocument)
{
    const std::stop_token stop = options.stop;
    m_builder.tables().setPlanner([this, stop](int cells) {
        return planTable(m_tokenizer.input(), m_scanFrom, m_rows.outer(), cells, state().para.inTable, stop);
    });
    m_builder.tables().setNestedMeasure(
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
            if (!m_bytes.isEmpty()) // most tokens follow no bytes: no call for them
                flushBytes(keepsLeadByte(token));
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

void Reader::groupStart()
{
    m_bytes.endFallback();
    m_starPending = false;
    m_stack.open(m_tokenizer.position() - 1);
}

void Reader::groupEnd()
{
    m_bytes.endFallback();
    m_starPending = false;
    if (m_stack.closeOverflow() || m_stack.size() <= 1)
        return; // a group past the cap, or an extra closer
    GroupState& closing = state();
    if (closing.opensFont)
        m_fontTable.commit();
    if (closing.opensField && m_fields.open())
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
    if (m_stack.overflow() > 0) {
        overflowWord(info, starred, param);
        return;
    }
    if (starred && info.kind != WordKind::Destination) {
        const Destination parent = s.dest;
        s.dest = Destination::Skip; // an optional destination we do not know
        if (parent == Destination::Text)
            keepGroup(s, Word::Unknown);
        return;
    }
    switch (info.kind) {
    case WordKind::Destination: destinationWord(info.word); return;
    case WordKind::Symbol: symbol(info.word); return;
    case WordKind::Flag:
    case WordKind::Toggle:
    case WordKind::Value:
        if (info.word == Word::Unknown) {
            if (s.dest == Destination::Text)
                keepWord(token);
        } else if (!structureWord(info.word, param) && !tableDestinationWord(info.word, param)) {
            textWord(info.word, param);
        }
        return;
    }
}

void Reader::overflowWord(const WordInfo& info, bool starred, int param)
{
    // Beyond the depth cap groups have no state of their own: only characters are read
    // there, so nothing in them can change the state of the group they share, and a
    // destination other than a field's result is skipped as a whole.
    const bool shown = info.word == Word::Field || info.word == Word::Fldrslt || info.word == Word::Shppict;
    if ((starred || info.kind == WordKind::Destination) && !shown)
        m_stack.skipOverflowFromHere();
    if (info.kind == WordKind::Symbol)
        symbol(info.word);
    else if (info.word == Word::U && !m_stack.skippingOverflow())
        unicode(param);
}

bool Reader::tableDestinationWord(Word word, int param)
{
    switch (state().dest) {
    case Destination::FontTable:
        if (word == Word::U)
            unicode(param); // a name in letters of no code page
        else
            m_fontTable.word(word, param);
        return true;
    case Destination::ColorTable: m_colorTable.word(word, param); return true;
    case Destination::LevelText:
    case Destination::OldListBefore:
    case Destination::OldListAfter:
        if (word == Word::U)
            unicode(param); // a marker such as a black square
        return true;
    case Destination::Text:
    case Destination::FieldInstruction:
    case Destination::Title:
    case Destination::Note:
        return false;
    default:
        return true; // a destination that reads no formatting
    }
}

void Reader::textWord(Word word, int param)
{
    GroupState& s = state();
    if ((word == Word::Pard || word == Word::Trowd) && s.dest == Destination::Text)
        m_kept.startBody(); // words after it format the text, not the document
    if (word == Word::U) {
        unicode(param);
        return;
    }
    if (word == Word::Uc) {
        s.unicodeSkip = std::clamp(param, 0, limits::kMaxUnicodeSkip);
        return;
    }
    if (applyCharacterWord(s.chr, word, param, m_tables)) {
        if (word == Word::Cs)
            s.chr.style = m_pastedStyles.character(param);
        return;
    }
    if (applyParagraphWord(s.para, word, param)) {
        if (word == Word::S) {
            m_styles.applyParagraphStyle(param, s.para);
            s.para.style = m_pastedStyles.paragraph(param);
            // Pasted into another document, whose standard style may say otherwise.
            if (!m_wholeDocument && s.para.widowControl < 0)
                s.para.widowControl = std::int8_t(m_styles.inheritedWidowControl(param));
        }
        return;
    }
    documentWord(word, param);
}

void Reader::documentWord(Word word, int param)
{
    // Only characters and formatting stand as a \u fallback: structure ends it.
    m_bytes.endFallback();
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
            m_builder.tables().endCell(s.para, s.chr);
        return;
    case Word::Row:
        if (s.para.tableDepth <= 1)
            m_builder.tables().endRow();
        return;
    case Word::Nestcell: m_builder.tables().endNestedCell(s.para); return;
    case Word::Nestrow: m_builder.tables().endNestedRow(m_rows.nested()); return;
    default: m_rows.word(word, param, s.para.tableDepth); return;
    }
}

} // namespace quillstow::rtf
