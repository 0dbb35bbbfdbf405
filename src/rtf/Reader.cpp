#include "rtf/Reader.h"

#include "rtf/Limits.h"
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

Reader::Reader(QByteArrayView input, QTextCursor& cursor, bool wholeDocument)
    : tokenizer_(input), cursor_(cursor), wholeDocument_(wholeDocument),
      builder_(cursor, tables_, lists_)
{
    stack_.reserve(64);
    stack_.emplace_back();
    builder_.setTablePlanner([this](int cells) {
        return planTable(tokenizer_.input(), scanFrom_, rowDefinition_, cells, state().para.inTable);
    });
    if (wholeDocument_) {
        // Tab stops every half inch unless \deftab says otherwise, as the format has it.
        QTextDocument* document = cursor_.document();
        QTextOption option = document->defaultTextOption();
        option.setTabStopDistance(twipsToPixels(720));
        document->setDefaultTextOption(option);
    }
}

Reader::~Reader() = default;

void Reader::read()
{
    for (;;) {
        const qsizetype start = tokenizer_.position();
        const Token token = tokenizer_.next();
        if (token.kind == Token::Kind::ControlSymbol && escapedTrailByte(token.symbol)) {
            pendingBytes_.append(token.symbol); // the second byte of a character, not a brace
            continue;
        }
        if (token.kind != Token::Kind::Text && token.kind != Token::Kind::Hex) {
            scanFrom_ = start; // text waiting for this token comes before it
            flushBytes();
        }
        scanFrom_ = tokenizer_.position();
        // Whatever follows the document's closing brace is not part of it.
        const bool atEnd = token.kind == Token::Kind::End
            || (token.kind == Token::Kind::GroupEnd && stack_.size() == 2 && overflowDepth_ == 0);
        switch (atEnd ? Token::Kind::End : token.kind) {
        case Token::Kind::End:
            while (stack_.size() > 1)
                groupEnd(); // close what is still open
            flushKept();
            builder_.finish(documentEnded_ ? lastPara_ : state().para, wholeDocument_);
            finishDocument();
            return;
        case Token::Kind::GroupStart: groupStart(); break;
        case Token::Kind::GroupEnd: groupEnd(); break;
        case Token::Kind::ControlWord: controlWord(token); break;
        case Token::Kind::ControlSymbol: {
            const WordInfo info = lookupSymbol(token.symbol);
            if (info.word == Word::Star)
                starPending_ = true;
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
    if (pendingBytes_.isEmpty() || (symbol != '{' && symbol != '}' && symbol != '\\'))
        return false;
    const int codePage = currentCodePage();
    if (!isMultiByte(codePage) || codePage == kCodePageUtf8)
        return false;
    // The bytes before it must end in a lead byte that waits for its second one.
    int leads = 0;
    for (const char c : pendingBytes_)
        leads = leads > 0 ? 0 : (std::uint8_t(c) >= 0x81 ? 1 : 0);
    return leads > 0;
}

void Reader::groupStart()
{
    fallbackRemaining_ = 0;
    starPending_ = false;
    if (int(stack_.size()) >= limits::kMaxGroupDepth) {
        ++overflowDepth_;
        return;
    }
    GroupState next = state();
    next.opensField = next.opensPicture = next.opensFont = false;
    next.opensList = next.opensOverride = next.opensOldList = false;
    next.opensVerbatim = next.opensFontTable = next.fieldInText = false;
    next.keptWord = Word::Unknown;
    next.start = tokenizer_.position() - 1;
    stack_.push_back(std::move(next));
}

void Reader::groupEnd()
{
    fallbackRemaining_ = 0;
    starPending_ = false;
    if (overflowDepth_ > 0) {
        if (overflowDepth_ == overflowSkipFrom_)
            overflowSkipFrom_ = 0;
        --overflowDepth_;
        return;
    }
    if (stack_.size() <= 1)
        return; // an extra closer
    GroupState& closing = state();
    if (stack_.size() == 2) {
        documentEnded_ = true; // the last paragraph keeps the document group's formatting
        lastPara_ = closing.para;
    }
    if (closing.opensFont)
        commitFont();
    if (closing.opensField && !fieldInstructions_.empty())
        finishField(closing);
    if (closing.opensList)
        lists_.endList();
    if (closing.opensOverride)
        lists_.endOverride();
    if (closing.opensPicture)
        finishPicture();
    if (closing.opensOldList)
        finishOldList();
    if (closing.opensFontTable && wholeDocument_)
        fontTable_ = tokenizer_.input().sliced(closing.start, tokenizer_.position() - closing.start).toByteArray();
    if (closing.opensVerbatim)
        finishKept(closing);
    if (int(stack_.size()) == shapeDepth_)
        shapeDepth_ = 0;
    stack_.pop_back();
}

void Reader::controlWord(const Token& token)
{
    const WordInfo info = lookupWord(token.text);
    const bool starred = std::exchange(starPending_, false);
    const int param = token.hasParam ? token.param : info.defaultParam;
    GroupState& s = state();

    if (info.word == Word::Bin) {
        // Raw bytes follow in every destination; they must never be read as tokens.
        const QByteArrayView bytes = tokenizer_.takeBinary(token.hasParam ? token.param : 0);
        if (s.dest == Destination::Picture)
            picture_.binary(bytes);
        return;
    }
    if (s.dest == Destination::Skip)
        return;
    // Beyond the depth cap groups have no state of their own: only characters are read
    // there, so nothing in them can change the state of the group they share, and a
    // destination other than a field's result is skipped as a whole.
    if (overflowDepth_ > 0) {
        const bool shown = info.word == Word::Field || info.word == Word::Fldrslt || info.word == Word::Shppict;
        if ((starred || info.kind == WordKind::Destination) && !shown && overflowSkipFrom_ == 0)
            overflowSkipFrom_ = overflowDepth_;
        if (info.kind == WordKind::Symbol)
            symbol(info.word);
        else if (info.word == Word::U && overflowSkipFrom_ == 0)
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
        switch (info.word) {
        case Word::F:
            commitFont();
            tableFont_ = param;
            fontEntry_ = FontEntry{};
            return;
        case Word::Fcharset: fontEntry_.charset = param; return;
        case Word::U: unicode(param); return; // a name in letters of no code page
        case Word::Cpg: fontEntry_.codePage = param; return;
        case Word::Fnil: case Word::Froman: case Word::Fswiss: case Word::Fmodern:
        case Word::Fscript: case Word::Fdecor: case Word::Ftech: case Word::Fbidi:
            fontEntry_.family = info.word;
            return;
        default: return;
        }
    case Destination::ColorTable:
        switch (info.word) {
        case Word::Red: red_ = std::clamp(param, 0, 255); return;
        case Word::Green: green_ = std::clamp(param, 0, 255); return;
        case Word::Blue: blue_ = std::clamp(param, 0, 255); return;
        default: return;
        }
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
        bodyStarted_ = true; // words after it format the text, not the document
    if (info.word == Word::U) {
        unicode(param);
        return;
    }
    if (info.word == Word::Uc) {
        s.unicodeSkip = std::clamp(param, 0, limits::kMaxUnicodeSkip);
        return;
    }
    if (applyCharacterWord(s.chr, info.word, param, tables_))
        return;
    if (applyParagraphWord(s.para, info.word, param))
        return;
    documentWord(info.word, param);
}

void Reader::documentWord(Word word, int param)
{
    // Only characters and formatting stand as a \u fallback: structure ends it.
    fallbackRemaining_ = 0;
    GroupState& s = state();
    if (s.dest == Destination::Note && (word == Word::Par || word == Word::Line || word == Word::Cell)) {
        if (noteText_.size() < limits::kMaxNameLength)
            noteText_ += u' ';
        return;
    }
    if (s.dest != Destination::Text)
        return;
    switch (word) {
    case Word::Par:
    case Word::Sect:
    case Word::Page:
    case Word::Line:
    case Word::Cell:
    case Word::Row:
    case Word::Nestcell:
    case Word::Nestrow:
        flushKept();
        bodyStarted_ = true;
        if (verbatimDepth_ > 0)
            s.chr.shownOnly = true;
        break;
    default: break;
    }
    switch (word) {
    case Word::Ansicpg: ansiCodePage_ = isSupportedCodePage(param) ? param : kCodePageDefault; return;
    case Word::Ansi: ansiCodePage_ = 1252; return;
    case Word::Mac: ansiCodePage_ = 10000; return;
    case Word::Pc: ansiCodePage_ = 437; return;
    case Word::Pca: ansiCodePage_ = 850; return;
    case Word::Deff:
        tables_.defaultFont = param;
        if (s.chr.font < 0)
            s.chr.font = param;
        return;
    case Word::Par:
        if (!s.chr.hidden)
            builder_.endParagraph(s.para, s.chr);
        return;
    case Word::Sect:
        builder_.endParagraph(s.para, s.chr, "sect");
        builder_.breakBeforeNext();
        return;
    case Word::Shpleft: shapeBounds_.left = param; return;
    case Word::Shpright: shapeBounds_.right = param; return;
    case Word::Shptop: shapeBounds_.top = param; return;
    case Word::Shpbottom: shapeBounds_.bottom = param; return;
    case Word::Deftab:
        if (wholeDocument_ && param > 0) {
            QTextDocument* document = cursor_.document();
            QTextOption option = document->defaultTextOption();
            option.setTabStopDistance(twipsToPixels(std::min(param, 31680)));
            document->setDefaultTextOption(option);
        }
        return;
    case Word::Chftn:
    case Word::Chatn: keepMark(word); return;
    case Word::Page: builder_.pageBreak(s.para, s.chr); return;
    case Word::Line:
        if (!s.chr.hidden)
            builder_.appendText(QStringView(u"\u2028"), s.chr, s.para);
        return;
    default:
        if (!pageSetupWord(word, param))
            tableWord(word, param);
        return;
    }
}

bool Reader::pageSetupWord(Word word, int param)
{
    // A paper size or margin past the largest page is no page setup: left as not given.
    const auto length = [param](std::optional<int>& field, int least) {
        if (param >= least && param <= kMaxPageTwips)
            field = param;
    };
    switch (word) {
    case Word::Paperw: length(pageSetup_.paperWidth, 1); return true;
    case Word::Paperh: length(pageSetup_.paperHeight, 1); return true;
    case Word::Margl: length(pageSetup_.marginLeft, 0); return true;
    case Word::Margr: length(pageSetup_.marginRight, 0); return true;
    case Word::Margt: length(pageSetup_.marginTop, 0); return true;
    case Word::Margb: length(pageSetup_.marginBottom, 0); return true;
    case Word::Landscape: pageSetup_.landscape = true; return true;
    default: return false;
    }
}

void Reader::tableWord(Word word, int param)
{
    GroupState& s = state();
    switch (word) {
    case Word::Cell:
        if (s.para.tableDepth > 1)
            builder_.appendText(QStringView(u"\t"), s.chr, s.para);
        else
            builder_.endCell(s.para, s.chr);
        return;
    case Word::Row:
        if (s.para.tableDepth <= 1)
            builder_.endRow();
        return;
    case Word::Nestcell: builder_.appendText(QStringView(u"\t"), s.chr, s.para); return;
    case Word::Nestrow: builder_.endParagraph(s.para, s.chr); return;
    default:
        if (s.para.tableDepth <= 1)
            applyRowWord(rowDefinition_, word, param);
        return;
    }
}

void Reader::symbol(Word word)
{
    if (consumeFallback() || overflowSkipFrom_ != 0)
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
    if (fallbackRemaining_ <= 0)
        return false;
    --fallbackRemaining_;
    return true;
}

void Reader::unicode(int value)
{
    fallbackRemaining_ = state().unicodeSkip;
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
    if (fallbackRemaining_ > 0) {
        const qsizetype skipped = std::min<qsizetype>(fallbackRemaining_, bytes.size());
        fallbackRemaining_ -= int(skipped);
        bytes = bytes.sliced(skipped);
    }
    const Destination dest = state().dest;
    if (bytes.isEmpty() || dest == Destination::Skip || overflowSkipFrom_ != 0)
        return;
    if (dest == Destination::Picture) {
        picture_.hexText(bytes);
        return;
    }
    const int codePage = currentCodePage();
    if (pendingBytes_.isEmpty() && isPlainAscii(bytes) && codePage != kCodePageSymbol
        && codePage != kCodePagePrivateSymbols) {
        routeText(QLatin1StringView(bytes.data(), bytes.size()));
        return;
    }
    for (const char c : bytes) {
        if (std::uint8_t(c) >= 0x20 || c == '\t')
            pendingBytes_.append(c);
    }
}

void Reader::hex(std::uint8_t byte)
{
    if (consumeFallback() || state().dest == Destination::Skip || overflowSkipFrom_ != 0)
        return;
    pendingBytes_.append(char(byte));
}

void Reader::flushBytes()
{
    if (pendingBytes_.isEmpty())
        return;
    QString decoded;
    decoder_.decode(currentCodePage(), pendingBytes_, decoded);
    pendingBytes_.resize(0);
    if (state().dest != Destination::LevelText) // its placeholders are control characters
        decoded.removeIf([](QChar c) { return isStructural(c.unicode()); });
    routeText(QStringView(decoded));
}

int Reader::currentCodePage() const
{
    const GroupState& s = stack_.back();
    const int fontIndex = s.dest == Destination::FontTable ? tableFont_ : s.chr.font;
    const FontEntry* font = nullptr;
    if (s.dest == Destination::FontTable)
        font = &fontEntry_;
    else if (const auto it = tables_.fonts.constFind(fontIndex); it != tables_.fonts.cend())
        font = &*it;
    if (font) {
        if (font->codePage != 0 && isSupportedCodePage(font->codePage))
            return font->codePage;
        const int cp = codePageForCharset(font->charset);
        if (cp == kCodePageSymbol) {
            if (s.dest == Destination::FontTable)
                return ansiCodePage_; // the font's name is in letters, not in its symbols
            // Only the Symbol font has a Unicode table here; other symbol fonts keep
            // their bytes as private-use characters of the font itself.
            return font->name.compare(u"Symbol", Qt::CaseInsensitive) == 0 ? kCodePageSymbol : kCodePagePrivateSymbols;
        }
        if (cp != 0)
            return cp;
        // \fcharset0 is the Western Windows set even in an East Asian document.
        if (font->charset == 0 && isMultiByte(ansiCodePage_) && ansiCodePage_ != kCodePageUtf8)
            return kCodePageDefault;
    }
    return ansiCodePage_;
}

void Reader::routeText(QStringView text)
{
    GroupState& s = state();
    switch (s.dest) {
    case Destination::Text:
        if (s.chr.hidden) {
            keepHidden(text);
            return;
        }
        flushKept();
        bodyStarted_ = true;
        if (verbatimDepth_ > 0)
            s.chr.shownOnly = true;
        builder_.appendText(text, s.chr, s.para);
        return;
    case Destination::Note:
        if (noteText_.size() < limits::kMaxNameLength)
            noteText_ += text.left(limits::kMaxNameLength - noteText_.size());
        return;
    case Destination::Title:
        if (title_.size() < limits::kMaxNameLength)
            title_ += text.left(limits::kMaxNameLength - title_.size());
        return;
    case Destination::FieldInstruction:
        if (!fieldInstructions_.empty() && fieldInstructions_.back().size() < limits::kMaxNameLength)
            fieldInstructions_.back() += text;
        return;
    case Destination::FontTable: fontTableText(text); return;
    case Destination::LevelText: lists_.levelText(text); return;
    case Destination::ListText: lists_.appendMarkerText(text); return;
    case Destination::OldListBefore:
        if (oldListBefore_.size() < 32)
            oldListBefore_ += text;
        return;
    case Destination::OldListAfter:
        if (oldListAfter_.size() < 32)
            oldListAfter_ += text;
        return;
    case Destination::ShapePropertyName:
        if (shapeProperty_.size() < limits::kMaxNameLength)
            shapeProperty_ += text;
        return;
    case Destination::ColorTable: colorTableText(text); return;
    default: return;
    }
}

void Reader::routeText(QLatin1StringView text)
{
    GroupState& s = state();
    if (s.dest == Destination::Text && !s.chr.hidden && !keptPending_) {
        bodyStarted_ = true;
        if (verbatimDepth_ > 0)
            s.chr.shownOnly = true;
        builder_.appendText(text, s.chr, s.para);
        return;
    }
    routeText(QStringView(QString(text)));
}

} // namespace quillstow::rtf
