#include "rtf/Reader.h"

#include "rtf/Limits.h"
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
    for (const std::string_view prefix : kPrefixes) {
        if (word.starts_with(prefix) && (prefix != "ds" || word == "ds"))
            return true;
    }
    return false;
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
    if (verbatimDepth_ > 0 || overflowDepth_ > 0 || group.opensVerbatim)
        return;
    flushKept();
    group.opensVerbatim = true;
    group.keptWord = word;
    group.keptFrom = builder_.position();
    ++verbatimDepth_;
}

void Reader::finishKept(GroupState& closing)
{
    --verbatimDepth_;
    const qsizetype end = tokenizer_.position();
    const QByteArray bytes = tokenizer_.input().sliced(closing.start, end - closing.start).toByteArray();
    const int now = builder_.position();
    if (now == closing.keptFrom && !bodyStarted_) {
        // Before the body: a header group (style sheet, generator, page or section setup).
        if (wholeDocument_)
            documentGroups_ += bytes;
        return;
    }
    if (closing.keptWord == Word::Nonshppict && shppictAt_ >= 0 && now == shppictEnd_) {
        // The stand-in for readers without shapes stays with its picture.
        builder_.extendKept(shppictAt_, bytes);
        shppictAt_ = -1;
        return;
    }
    shppictAt_ = -1;
    if (!builder_.attachToObject(closing.keptFrom, bytes)) {
        const GroupState& parent = stack_[stack_.size() - 2];
        CharState chr = parent.chr;
        chr.shownOnly = false;
        chr.hidden = false;
        QTextCharFormat format = charFormat(chr, tables_);
        format.setProperty(preserved::kVerbatim, bytes);
        if (closing.keptWord == Word::Footnote && !noteText_.trimmed().isEmpty())
            format.setToolTip(noteText_.trimmed());
        builder_.appendAnchor(format, parent.para);
    }
    bodyStarted_ = true;
    if (closing.keptWord == Word::Shppict) {
        shppictAt_ = builder_.position() - 1;
        shppictEnd_ = shppictAt_ + 1;
    }
    if (closing.keptWord == Word::Footnote && markFrom_ >= 0) {
        QTextCharFormat tip;
        tip.setToolTip(noteText_.trimmed());
        builder_.mergeRange(markFrom_, markTo_, tip);
        markFrom_ = -1;
    }
}

void Reader::keepWord(const Token& token)
{
    if (verbatimDepth_ > 0 || stack_.size() < 2)
        return;
    if (!bodyStarted_) {
        // Document formatting before the body (\viewkind, \widowctrl, the first section).
        if (wholeDocument_ && stack_.size() == 2)
            documentGroups_ += wordBytes(token);
        return;
    }
    if (!isSectionWord(token.text))
        return;
    pendingWords_ += wordBytes(token);
    keptPending_ = true;
}

void Reader::keepHidden(QStringView text)
{
    const GroupState& s = state();
    if (verbatimDepth_ > 0)
        return; // the kept group holds it already
    if (!hiddenText_.isEmpty() && !(hiddenChr_ == s.chr))
        flushKeptNow();
    if (!pendingWords_.isEmpty())
        flushKeptNow();
    if (hiddenText_.size() >= limits::kMaxNameLength * 16)
        return;
    hiddenText_ += text;
    hiddenChr_ = s.chr;
    hiddenPara_ = s.para;
    keptPending_ = true;
}

void Reader::flushKeptNow()
{
    keptPending_ = false;
    const ParaState& para = state().para;
    if (!pendingWords_.isEmpty()) {
        QTextCharFormat format;
        format.setProperty(preserved::kVerbatim, pendingWords_);
        pendingWords_.clear();
        builder_.appendAnchor(format, para);
        bodyStarted_ = true;
    }
    if (!hiddenText_.isEmpty()) {
        CharState chr = hiddenChr_;
        chr.hidden = false;
        chr.shownOnly = false;
        QTextCharFormat format = charFormat(chr, tables_);
        format.setProperty(preserved::kHiddenText, hiddenText_);
        hiddenText_.clear();
        builder_.appendAnchor(format, hiddenPara_);
        bodyStarted_ = true;
    }
}

void Reader::keepMark(Word word)
{
    GroupState& s = state();
    if (verbatimDepth_ > 0)
        return;
    flushKept();
    bodyStarted_ = true;
    const int from = builder_.position();
    if (word == Word::Chftn && !s.chr.hidden) {
        // The note's number, shown; its text comes as tool tip with the note.
        CharState shown = s.chr;
        shown.shownOnly = true;
        builder_.appendText(QString::number(++noteCount_), shown, s.para);
    }
    CharState chr = s.chr;
    chr.hidden = false;
    QTextCharFormat format = charFormat(chr, tables_);
    format.setProperty(preserved::kVerbatim, word == Word::Chftn ? QByteArray("\\chftn") : QByteArray("\\chatn"));
    builder_.appendAnchor(format, s.para);
    markFrom_ = from;
    markTo_ = builder_.position();
}

void Reader::finishDocument()
{
    if (!wholeDocument_)
        return;
    QTextFrame* root = cursor_.document()->rootFrame();
    QTextFrameFormat format = root->frameFormat();
    if (!documentGroups_.isEmpty())
        format.setProperty(preserved::kDocumentGroups, documentGroups_);
    if (!fontTable_.isEmpty()) {
        std::map<int, QString> fonts;
        for (auto it = tables_.fonts.cbegin(); it != tables_.fonts.cend(); ++it)
            fonts.emplace(it.key(), it->name);
        QVariantList numbers;
        QStringList names;
        for (const auto& [number, name] : fonts) {
            numbers.append(number);
            names.append(name);
        }
        format.setProperty(preserved::kFontTable, QVariantList{fontTable_, numbers, names});
        format.setProperty(preserved::kDefaultFont, tables_.defaultFont);
    }
    if (ansiCodePage_ != 1252)
        format.setProperty(preserved::kCodePage, ansiCodePage_);
    if (!tables_.colors.isEmpty()) {
        QVariantList colors;
        for (const QColor& color : tables_.colors)
            colors.append(color);
        format.setProperty(preserved::kColorTable, colors);
    }
    root->setFrameFormat(format);
}

} // namespace quillstow::rtf
