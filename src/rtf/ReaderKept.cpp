#include "rtf/Reader.h"

#include "rtf/Preserved.h"

#include <QTextDocument>
#include <QTextFrame>

// Where the reader hands what it keeps of the file to KeptGroups and NoteReader, and the
// document's own tables it keeps (Preserved.h).
namespace quillstow::rtf {

void Reader::keepGroup(GroupState& group, Word word)
{
    if (m_kept.depth() > 0 || m_stack.overflow() > 0 || group.opensVerbatim)
        return;
    flushKept();
    m_kept.open(group, word, showedBefore(group.start) ? m_wordStart : 0);
}

bool Reader::showedBefore(qsizetype brace)
{
    // Text between the brace and the destination word (a writer's "{*\\generator") is shown
    // already: the kept bytes start at the word, or a save would show it twice.
    const QByteArrayView input = m_tokenizer.input();
    if (m_wordStart <= brace + 1)
        return false;
    if (m_wordStart >= brace + 3 && input.sliced(m_wordStart - 2, 2) == "\\*")
        m_wordStart -= 2;
    Tokenizer before(input.sliced(brace + 1, m_wordStart - brace - 1));
    for (Token token = before.next(); token.kind != Token::Kind::End; token = before.next()) {
        if (token.kind == Token::Kind::Hex || (token.kind == Token::Kind::Text && !token.text.trimmed().isEmpty()))
            return true;
    }
    return false;
}

void Reader::finishKept(GroupState& closing)
{
    const qsizetype end = m_tokenizer.position();
    const qsizetype from = closing.keptStart > closing.start ? closing.keptStart : closing.start;
    QByteArray bytes = m_tokenizer.input().sliced(from, end - from).toByteArray();
    if (from != closing.start)
        bytes.prepend('{');
    if (closing.keptWord == Word::Stylesheet) {
        m_styles = StyleSheet::parse(bytes, m_tables);
        if (!m_wholeDocument)
            m_pastedStyles = PastedStyles(m_styles, bytes, m_tables, *m_cursor.document());
    }
    m_kept.close(closing, m_stack.parent(), bytes);
}

void Reader::keepWord(const Token& token)
{
    if (m_kept.depth() > 0 || m_stack.size() < 2)
        return;
    // How a section starts: \sectd sets it back to a new page, which sections inherit.
    if (token.text.startsWith("sbk") || token.text == "sectd") {
        m_sectionNewPage = token.text != "sbknone" && token.text != "sbkcol";
        m_builder.setSectionNewPage(m_sectionNewPage);
    }
    m_kept.word(token, m_stack.size() == 2);
}

void Reader::keepMark(Word word)
{
    GroupState& s = state();
    if (m_kept.depth() > 0)
        return;
    flushKept();
    m_kept.startBody();
    m_notes.mark(word, s.chr, s.para, m_kept.documentGroups());
}

void Reader::finishDocument()
{
    QTextFrame* root = m_cursor.document()->rootFrame();
    QTextFrameFormat format = root->frameFormat();
    if (!m_wholeDocument) {
        // A paste into a document without styles brings it the paste's; into one with
        // styles, those it has none of.
        const QByteArray groups = format.property(preserved::kDocumentGroups).toByteArray();
        const QByteArray changed = m_pastedStyles.withAddedStyles(groups) + m_pastedStyles.adoptedGroup();
        if (changed != groups) {
            format.setProperty(preserved::kDocumentGroups, changed);
            root->setFrameFormat(format);
        }
        return;
    }
    if (!m_kept.documentGroups().isEmpty())
        format.setProperty(preserved::kDocumentGroups, m_kept.documentGroups());
    if (const QVariant fonts = m_fontTable.kept(); fonts.isValid()) {
        format.setProperty(preserved::kFontTable, fonts);
        format.setProperty(preserved::kDefaultFont, m_tables.defaultFont);
    }
    if (m_bytes.ansiCodePage() != 1252)
        format.setProperty(preserved::kCodePage, m_bytes.ansiCodePage());
    if (m_lists.keepsNumbers()) {
        format.setProperty(preserved::kListTable, m_lists.keptTable());
        format.setProperty(preserved::kListOverrideTable, m_lists.keptOverrideTable());
    }
    if (!m_tables.colors.isEmpty()) {
        QVariantList colors;
        for (const QColor& color : m_tables.colors)
            colors.append(color);
        format.setProperty(preserved::kColorTable, colors);
    }
    root->setFrameFormat(format);
}

} // namespace quillstow::rtf
