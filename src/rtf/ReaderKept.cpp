#include "rtf/Reader.h"

#include "rtf/Limits.h"
#include "rtf/Notes.h"
#include "rtf/Preserved.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>

#include <algorithm>
#include <map>

// What the reader keeps of the file beyond what it shows (Preserved.h): groups as their
// bytes, section words, hidden text, note marks, and the document's own tables.
namespace quillstow::rtf {
namespace {

// Words that describe a section; kept where they stood, so the section keeps its layout.
bool isSectionWord(QByteArrayView name)
{
    static constexpr std::string_view kPrefixes[] = {
        "sect", "sbk", "cols", "colno", "colsr", "colw", "linemod", "linex", "linestart",
        "linerestart", "lineppage", "linecont", "pgn", "titlepg", "headery", "footery",
        "pgwsxn", "pghsxn", "marglsxn", "margrsxn", "margtsxn", "margbsxn", "guttersxn",
        "lndscpsxn", "vertal", "endnhere", "binfsxn", "binsxn", "sftn", "saftn", "stextflow",
        "rtlsect", "ltrsect", "ds"};
    const std::string_view word(name.data(), std::size_t(name.size()));
    if (word.empty())
        return false;
    // Asked of every word the reader does not know, and files are full of those.
    for (const std::string_view prefix : kPrefixes) {
        if (prefix.front() == word.front() && word.starts_with(prefix) && (prefix != "ds" || word == "ds"))
            return true;
    }
    return false;
}

// The number style the document words give notes of one kind ("ftnn" for footnotes,
// "aftnn" for endnotes), at document or section level; `usual` when they give none
// (footnotes 1, 2, 3, endnotes i, ii, iii, as word processors number them).
enum class NoteNumbers { Arabic, LowerRoman, UpperRoman, LowerAlpha, UpperAlpha };

NoteNumbers noteNumbersIn(QByteArrayView words, QByteArrayView kind, NoteNumbers usual)
{
    static constexpr std::pair<std::string_view, NoteNumbers> kStyles[] = {
        {"rlc", NoteNumbers::LowerRoman}, {"ruc", NoteNumbers::UpperRoman},
        {"alc", NoteNumbers::LowerAlpha}, {"auc", NoteNumbers::UpperAlpha}, {"ar", NoteNumbers::Arabic}};
    NoteNumbers found = usual;
    qsizetype last = -1;
    for (const QByteArrayView prefix : {QByteArrayView("\\"), QByteArrayView("\\s")}) {
        for (const auto& [suffix, style] : kStyles) {
            const QByteArray word = prefix.toByteArray() + kind.toByteArray()
                + QByteArray(suffix.data(), qsizetype(suffix.size()));
            // The last one given holds.
            const qsizetype at = words.lastIndexOf(word);
            if (at > last) {
                last = at;
                found = style;
            }
        }
    }
    return found;
}

QString noteNumber(int n, NoteNumbers style)
{
    switch (style) {
    case NoteNumbers::LowerRoman:
    case NoteNumbers::UpperRoman: {
        static constexpr std::pair<int, const char*> kRoman[] = {
            {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"},
            {50, "l"},   {40, "xl"},  {10, "x"},  {9, "ix"},   {5, "v"},   {4, "iv"}, {1, "i"}};
        QString roman;
        int rest = std::clamp(n, 1, 3999);
        for (const auto& [value, letters] : kRoman) {
            for (; rest >= value; rest -= value)
                roman += QLatin1StringView(letters);
        }
        return style == NoteNumbers::UpperRoman ? roman.toUpper() : roman;
    }
    case NoteNumbers::LowerAlpha:
    case NoteNumbers::UpperAlpha: {
        // a ... z, then aa, bb, ...
        const char16_t letter = char16_t((style == NoteNumbers::LowerAlpha ? u'a' : u'A') + (n - 1) % 26);
        return QString((n - 1) / 26 + 1, QChar(letter));
    }
    case NoteNumbers::Arabic: break;
    }
    return QString::number(n);
}

QByteArray wordBytes(const Token& token)
{
    QByteArray bytes;
    bytes.reserve(token.text.size() + 12);
    bytes.append('\\');
    bytes.append(token.text);
    if (token.hasParam)
        bytes.append(QByteArray::number(token.param));
    return bytes;
}

} // namespace

void Reader::keepGroup(GroupState& group, Word word)
{
    if (m_verbatimDepth > 0 || m_overflowDepth > 0 || group.opensVerbatim)
        return;
    flushKept();
    group.opensVerbatim = true;
    group.keptWord = word;
    group.keptFrom = m_builder.position();
    group.keptStart = showedBefore(group.start) ? m_wordStart : 0;
    ++m_verbatimDepth;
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
    --m_verbatimDepth;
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
    const int now = m_builder.position();
    if (now == closing.keptFrom && !m_bodyStarted) {
        // Before the body: a header group (style sheet, generator, page or section setup).
        if (m_wholeDocument)
            m_documentGroups += bytes;
        return;
    }
    if (closing.keptWord == Word::Nonshppict && m_shppictAt >= 0 && now == m_shppictEnd) {
        // The stand-in for readers without shapes stays with its picture.
        m_builder.extendKept(m_shppictAt, bytes);
        m_shppictAt = -1;
        return;
    }
    m_shppictAt = -1;
    if (!m_builder.attachToObject(closing.keptFrom, bytes)) {
        const GroupState& parent = m_stack[m_stack.size() - 2];
        CharState chr = parent.chr;
        chr.shownOnly = false;
        chr.hidden = false;
        QTextCharFormat format = charFormat(chr, m_tables);
        format.setProperty(preserved::kVerbatim, bytes);
        if (closing.keptWord == Word::Footnote) {
            // Endnotes count apart from footnotes, each in their own style; the mark shown
            // before the group was counted as a footnote.
            if (m_markFrom >= 0 && !m_markText.isEmpty() && isEndnoteGroup(bytes)) {
                --m_noteCount;
                if (m_endnoteNumbers < 0)
                    m_endnoteNumbers = int(noteNumbersIn(m_documentGroups, "aftnn", NoteNumbers::LowerRoman));
                const QString number = noteNumber(++m_endnoteCount, NoteNumbers(m_endnoteNumbers));
                m_builder.replaceText(m_markFrom, m_markFrom + int(m_markText.size()), number);
                m_markTo += int(number.size() - m_markText.size());
                m_markText = number;
            }
            if (!m_noteText.trimmed().isEmpty())
                format.setToolTip(m_noteText.trimmed());
            format.setProperty(preserved::kNoteMark, m_markFrom >= 0 ? m_markText : QString());
        }
        m_builder.appendAnchor(format, parent.para);
    }
    m_bodyStarted = true;
    if (closing.keptWord == Word::Shppict) {
        m_shppictAt = m_builder.position() - 1;
        m_shppictEnd = m_shppictAt + 1;
    }
    if (closing.keptWord == Word::Footnote && m_markFrom >= 0) {
        QTextCharFormat tip;
        tip.setToolTip(m_noteText.trimmed());
        m_builder.mergeRange(m_markFrom, m_markTo, tip);
        m_markFrom = -1;
    }
}

void Reader::keepWord(const Token& token)
{
    if (m_verbatimDepth > 0 || m_stack.size() < 2)
        return;
    // How a section starts: \sectd sets it back to a new page, which sections inherit.
    if (token.text.startsWith("sbk") || token.text == "sectd") {
        m_sectionNewPage = token.text != "sbknone" && token.text != "sbkcol";
        m_builder.setSectionNewPage(m_sectionNewPage);
    }
    if (!m_bodyStarted) {
        // Document formatting before the body (\viewkind, \widowctrl, the first section).
        if (m_wholeDocument && m_stack.size() == 2)
            m_documentGroups += wordBytes(token);
        return;
    }
    if (!isSectionWord(token.text))
        return;
    m_pendingWords += wordBytes(token);
    m_keptPending = true;
}

void Reader::keepHidden(QStringView text)
{
    const GroupState& s = state();
    if (m_verbatimDepth > 0)
        return; // the kept group holds it already
    if (!m_hiddenText.isEmpty() && !(m_hiddenChr == s.chr))
        flushKeptNow();
    if (!m_pendingWords.isEmpty())
        flushKeptNow();
    if (m_hiddenText.size() >= limits::kMaxNameLength * 16)
        return;
    m_hiddenText += text;
    m_hiddenChr = s.chr;
    m_hiddenPara = s.para;
    m_keptPending = true;
}

void Reader::flushKeptNow()
{
    m_keptPending = false;
    const ParaState& para = state().para;
    if (!m_pendingWords.isEmpty()) {
        QTextCharFormat format;
        format.setProperty(preserved::kVerbatim, m_pendingWords);
        m_pendingWords.clear();
        m_builder.appendAnchor(format, para);
        m_bodyStarted = true;
    }
    if (!m_hiddenText.isEmpty()) {
        CharState chr = m_hiddenChr;
        chr.hidden = false;
        chr.shownOnly = false;
        QTextCharFormat format = charFormat(chr, m_tables);
        format.setProperty(preserved::kHiddenText, m_hiddenText);
        m_hiddenText.clear();
        m_builder.appendAnchor(format, m_hiddenPara);
        m_bodyStarted = true;
    }
}

void Reader::keepMark(Word word)
{
    GroupState& s = state();
    if (m_verbatimDepth > 0)
        return;
    flushKept();
    m_bodyStarted = true;
    const int from = m_builder.position();
    if (word == Word::Chftn && !s.chr.hidden) {
        // The note's number, shown; its text comes as tool tip with the note.
        CharState shown = s.chr;
        shown.shownOnly = true;
        if (m_footnoteNumbers < 0) // the document's words all come before its first note
            m_footnoteNumbers = int(noteNumbersIn(m_documentGroups, "ftnn", NoteNumbers::Arabic));
        m_markText = noteNumber(++m_noteCount, NoteNumbers(m_footnoteNumbers));
        m_builder.appendText(m_markText, shown, s.para);
    } else {
        m_markText.clear();
    }
    CharState chr = s.chr;
    chr.hidden = false;
    QTextCharFormat format = charFormat(chr, m_tables);
    format.setProperty(preserved::kVerbatim, word == Word::Chftn ? QByteArray("\\chftn") : QByteArray("\\chatn"));
    m_builder.appendAnchor(format, s.para);
    m_markFrom = from;
    m_markTo = m_builder.position();
}

void Reader::finishDocument()
{
    QTextFrame* root = m_cursor.document()->rootFrame();
    QTextFrameFormat format = root->frameFormat();
    if (!m_wholeDocument) {
        // A paste into a document without styles brings it the paste's.
        if (!m_pastedStyles.adoptedGroup().isEmpty()) {
            format.setProperty(preserved::kDocumentGroups,
                               QByteArray(format.property(preserved::kDocumentGroups).toByteArray()
                                          + m_pastedStyles.adoptedGroup()));
            root->setFrameFormat(format);
        }
        return;
    }
    if (!m_documentGroups.isEmpty())
        format.setProperty(preserved::kDocumentGroups, m_documentGroups);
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
