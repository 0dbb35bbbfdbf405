#include "platform/PageFurniture.h"

#include "rtf/Codec.h"
#include "rtf/Limits.h"
#include "rtf/Preserved.h"
#include "rtf/Tokenizer.h"

#include <QColor>
#include <QTextBlock>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>
#include <utility>

namespace quillstow::platform {
namespace {

namespace preserved = rtf::preserved;
using rtf::Token;

struct Destination {
    const char* name;
    PageFurniture::Slot slot;
};
constexpr Destination kFurniture[] = {
    {"header", PageFurniture::Header},         {"headerf", PageFurniture::HeaderFirst},
    {"headerl", PageFurniture::HeaderLeft},    {"headerr", PageFurniture::HeaderRight},
    {"footer", PageFurniture::Footer},         {"footerf", PageFurniture::FooterFirst},
    {"footerl", PageFurniture::FooterLeft},    {"footerr", PageFurniture::FooterRight},
};

QByteArray rootBytes(const QTextDocument& document, int property)
{
    return document.rootFrame()->frameFormat().property(property).toByteArray();
}

// Far past any page count, short of what adding the pages to it could overflow.
constexpr int kMaxPageNumber = 1'000'000;

int clampedTwips(const Token& token)
{
    return std::clamp(token.param, 0, rtf::kMaxPageTwips);
}

std::optional<rtf::NumberStyle> pageNumberStyle(QByteArrayView word)
{
    using rtf::NumberStyle;
    static constexpr std::pair<std::string_view, NumberStyle> kStyles[] = {
        {"pgndec", NumberStyle::Arabic},      {"pgnlcrm", NumberStyle::LowerRoman}, {"pgnucrm", NumberStyle::UpperRoman},
        {"pgnlcltr", NumberStyle::LowerAlpha}, {"pgnucltr", NumberStyle::UpperAlpha}};
    for (const auto& [name, style] : kStyles) {
        if (word == QByteArrayView(name.data(), qsizetype(name.size())))
            return style;
    }
    return std::nullopt;
}

void applySectionWord(PageFurniture& furniture, const Token& token)
{
    const QByteArrayView name = token.text;
    rtf::PageSetup& page = furniture.section;
    if (name == "titlepg")
        furniture.titlePage = !token.hasParam || token.param != 0;
    else if (name == "facingp")
        furniture.facingPages = true;
    else if (name == "sectd") // a section's words start over from the defaults
        furniture.section = {}, furniture.titlePage = false, furniture.restartNumbers = false, furniture.firstNumber = 1,
        furniture.numberStyle = rtf::NumberStyle::Arabic, furniture.startsOn = PageFurniture::Start::AnyPage;
    else if (name == "sbkodd" || name == "sbkeven" || name == "sbkpage" || name == "sbknone" || name == "sbkcol")
        furniture.startsOn = name == "sbkodd"    ? PageFurniture::Start::OddPage
                             : name == "sbkeven" ? PageFurniture::Start::EvenPage
                                                 : PageFurniture::Start::AnyPage;
    else if (name == "pgnrestart")
        furniture.restartNumbers = true;
    else if (name == "pgncont")
        furniture.restartNumbers = false;
    else if (const std::optional<rtf::NumberStyle> style = pageNumberStyle(name))
        furniture.numberStyle = *style;
    else if (name == "pgnstarts" || name == "pgnstart")
        furniture.firstNumber = std::clamp(token.hasParam ? token.param : 1, 0, kMaxPageNumber);
    else if (!token.hasParam)
        page.landscape = page.landscape || name == "lndscpsxn";
    else if (name == "headery")
        furniture.headerTop = clampedTwips(token);
    else if (name == "footery")
        furniture.footerBottom = clampedTwips(token);
    else if (name == "pgwsxn")
        page.paperWidth = clampedTwips(token);
    else if (name == "pghsxn")
        page.paperHeight = clampedTwips(token);
    else if (name == "marglsxn")
        page.marginLeft = clampedTwips(token);
    else if (name == "margrsxn")
        page.marginRight = clampedTwips(token);
    else if (name == "margtsxn")
        page.marginTop = clampedTwips(token);
    else if (name == "margbsxn")
        page.marginBottom = clampedTwips(token);
}

// The name of the group's destination: its first word, after \* when it has one.
QByteArrayView destinationOf(rtf::Tokenizer& tokens)
{
    Token token = tokens.next();
    if (token.kind == Token::Kind::ControlSymbol && token.symbol == '*')
        token = tokens.next();
    return token.kind == Token::Kind::ControlWord ? token.text : QByteArrayView();
}

// Steps over the rest of a group whose start has been read; false when the bytes end first.
bool skipGroup(rtf::Tokenizer& tokens)
{
    for (int depth = 1; depth > 0;) {
        const Token token = tokens.next();
        switch (token.kind) {
        case Token::Kind::End: return false;
        case Token::Kind::GroupStart: ++depth; break;
        case Token::Kind::GroupEnd: --depth; break;
        case Token::Kind::ControlWord:
            if (token.text == "bin")
                tokens.takeBinary(token.hasParam ? token.param : 0);
            break;
        default: break;
        }
    }
    return true;
}

QByteArray colorTable(const QTextDocument& document)
{
    const QVariantList colors = document.rootFrame()->frameFormat().property(preserved::kColorTable).toList();
    if (colors.isEmpty())
        return {};
    QByteArray table = "{\\colortbl";
    for (const QVariant& entry : colors) {
        const QColor color = entry.value<QColor>();
        if (color.isValid())
            table += "\\red" + QByteArray::number(color.red()) + "\\green" + QByteArray::number(color.green())
                + "\\blue" + QByteArray::number(color.blue());
        table += ';';
    }
    return table + '}';
}

// The style sheet among the document's kept header groups, so that paragraphs of a kept
// group that name a style get its formatting.
QByteArray styleSheetOf(const QByteArray& groups)
{
    rtf::Tokenizer tokens(groups);
    for (;;) {
        const qsizetype start = tokens.position();
        const Token token = tokens.next();
        if (token.kind == Token::Kind::End)
            return {};
        if (token.kind != Token::Kind::GroupStart)
            continue;
        const bool styles = destinationOf(tokens) == "stylesheet";
        if (!skipGroup(tokens))
            return {};
        if (styles)
            return groups.sliced(start, tokens.position() - start);
    }
}

// The group's content without its braces and destination, nor the note numbers in it.
QByteArray contentOf(const QByteArray& group)
{
    rtf::Tokenizer tokens(group);
    if (tokens.next().kind != Token::Kind::GroupStart || destinationOf(tokens).isEmpty())
        return {};
    const qsizetype from = tokens.position();
    QByteArray content;
    qsizetype copied = from;
    for (int depth = 1; depth > 0;) {
        const qsizetype start = tokens.position();
        const Token token = tokens.next();
        if (token.kind == Token::Kind::End)
            break;
        if (token.kind == Token::Kind::GroupStart)
            ++depth;
        else if (token.kind == Token::Kind::GroupEnd && --depth == 0)
            return content + group.sliced(copied, start - copied);
        else if (token.kind == Token::Kind::ControlWord && token.text == "bin")
            tokens.takeBinary(token.hasParam ? token.param : 0);
        else if (token.kind == Token::Kind::ControlWord && token.text == "chftn") {
            content += group.sliced(copied, start - copied);
            copied = tokens.position();
        }
    }
    return content + group.sliced(copied);
}

// The kind of page field a field's kept bytes hold, or nothing, and the number style its
// instruction's format switch asks for.
enum class PageField { None, Page, Pages, SectionPages };
struct PageFieldUse {
    PageField kind = PageField::None;
    std::optional<rtf::NumberStyle> style;
};

// The style a field's format switch (\* roman, written \\* in the file) asks for, if any.
std::optional<rtf::NumberStyle> fieldNumberStyle(const QByteArray& bytes, qsizetype from)
{
    const qsizetype star = bytes.indexOf("\\\\*", from);
    const qsizetype end = bytes.indexOf('}', from);
    if (star < 0 || (end >= 0 && star > end))
        return std::nullopt;
    qsizetype word = star + 3;
    while (word < bytes.size() && bytes[word] == ' ')
        ++word;
    qsizetype stop = word;
    while (stop < bytes.size() && std::isalpha(static_cast<unsigned char>(bytes[stop])))
        ++stop;
    const QByteArray name = bytes.sliced(word, stop - word);
    const bool lower = !name.isEmpty() && std::islower(static_cast<unsigned char>(name[0]));
    if (name.compare("roman", Qt::CaseInsensitive) == 0)
        return lower ? rtf::NumberStyle::LowerRoman : rtf::NumberStyle::UpperRoman;
    if (name.compare("alphabetic", Qt::CaseInsensitive) == 0)
        return lower ? rtf::NumberStyle::LowerAlpha : rtf::NumberStyle::UpperAlpha;
    if (name.compare("arabic", Qt::CaseInsensitive) == 0)
        return rtf::NumberStyle::Arabic;
    return std::nullopt;
}

PageFieldUse pageFieldOf(const QByteArray& bytes)
{
    const qsizetype at = bytes.indexOf("\\fldinst");
    if (at < 0)
        return {};
    qsizetype word = at + 8;
    while (word < bytes.size() && (bytes[word] == ' ' || bytes[word] == '{' || bytes[word] == '\r'
                                   || bytes[word] == '\n' || bytes[word] == '\\')) {
        if (bytes[word] == '\\') // a formatting word before the instruction's text
            while (++word < bytes.size() && std::isalnum(static_cast<unsigned char>(bytes[word]))) {
            }
        else
            ++word;
    }
    qsizetype end = word;
    while (end < bytes.size() && std::isalpha(static_cast<unsigned char>(bytes[end])))
        ++end;
    const QByteArray name = bytes.sliced(word, end - word).toUpper();
    const PageField kind = name == "PAGE"           ? PageField::Page
                           : name == "NUMPAGES"     ? PageField::Pages
                           : name == "SECTIONPAGES" ? PageField::SectionPages
                                                    : PageField::None;
    if (kind == PageField::None)
        return {};
    return {kind, fieldNumberStyle(bytes, end)};
}

} // namespace

int PageFurniture::pick(int page, Slot all) const
{
    const auto given = [&](Slot variant) {
        const int slot = all + (variant - Header);
        return groups[std::size_t(slot)].isEmpty() ? -1 : slot;
    };
    if (titlePage && page == 1)
        return given(HeaderFirst);
    const int every = given(Header);
    if (facingPages) {
        const int own = given(page % 2 == 0 ? HeaderLeft : HeaderRight);
        return own < 0 ? every : own;
    }
    return every < 0 ? given(HeaderRight) : every;
}

namespace {

// Reads a section's words and its header and footer groups into `furniture`.
void applyFurniture(PageFurniture& furniture, const QByteArray& groups)
{
    rtf::Tokenizer tokens(groups);
    for (;;) {
        const qsizetype start = tokens.position();
        const Token token = tokens.next();
        if (token.kind == Token::Kind::End)
            break;
        if (token.kind == Token::Kind::ControlWord) {
            applySectionWord(furniture, token);
            continue;
        }
        if (token.kind != Token::Kind::GroupStart)
            continue;
        const QByteArrayView name = destinationOf(tokens);
        if (!skipGroup(tokens))
            break;
        for (const Destination& destination : kFurniture) {
            if (name == destination.name)
                furniture.groups[destination.slot] = groups.sliced(start, tokens.position() - start);
        }
    }
}

// The kept bytes of the anchors a paragraph opens with, before its first text: where the
// words of the section the paragraph starts are kept.
QByteArray openingKeptBytes(const QTextBlock& block)
{
    QByteArray bytes;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QTextCharFormat format = fragment.charFormat();
        if (!format.hasProperty(preserved::kVerbatim))
            break;
        bytes += format.property(preserved::kVerbatim).toByteArray();
    }
    return bytes;
}

} // namespace

PageFurniture pageFurnitureOf(const QTextDocument& document)
{
    PageFurniture furniture;
    applyFurniture(furniture, rootBytes(document, preserved::kDocumentGroups));
    return furniture;
}

std::vector<SectionFurniture> sectionFurnitureOf(const QTextDocument& text, const PageFurniture& first)
{
    std::vector<SectionFurniture> sections{{0, first}};
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        const QTextBlock next = block.next();
        if (!next.isValid() || block.blockFormat().property(preserved::kParagraphEnd).toByteArray() != "sect")
            continue;
        PageFurniture furniture = sections.back().furniture;
        applyFurniture(furniture, openingKeptBytes(next));
        sections.push_back({next.position(), std::move(furniture)});
    }
    return sections;
}

bool documentSays(const QTextDocument& document, QByteArrayView word)
{
    rtf::Tokenizer tokens(rootBytes(document, preserved::kDocumentGroups));
    for (;;) {
        const Token token = tokens.next();
        if (token.kind == Token::Kind::End)
            return false;
        if (token.kind == Token::Kind::GroupStart && !skipGroup(tokens))
            return false;
        if (token.kind == Token::Kind::ControlWord && token.text == word)
            return true;
    }
}

rtf::PageSetup printedPageOf(const QTextDocument& document, const PageFurniture& furniture)
{
    rtf::PageSetup page = rtf::pageSetupOf(document);
    const rtf::PageSetup& section = furniture.section;
    for (auto field : {&rtf::PageSetup::paperWidth, &rtf::PageSetup::paperHeight, &rtf::PageSetup::marginLeft,
                       &rtf::PageSetup::marginRight, &rtf::PageSetup::marginTop, &rtf::PageSetup::marginBottom}) {
        if (section.*field)
            page.*field = section.*field;
    }
    page.landscape = page.landscape || section.landscape;
    return page;
}

namespace {

// A group's \intbl words, when it holds no \cell: a note written in a table cell says it is
// in the table too (as converters such as pandoc write it), though its text is the note's.
QByteArray withoutStrayTableWords(const QByteArray& content)
{
    static const QRegularExpression cell(QStringLiteral("\\\\(cell|nestcell|row)(?![a-z])"));
    static const QRegularExpression inTable(QStringLiteral("\\\\intbl(?![a-z])"));
    const QString text = QString::fromLatin1(content);
    if (text.contains(cell))
        return content;
    return QString(text).replace(inTable, QString()).toLatin1();
}

} // namespace

std::unique_ptr<QTextDocument> keptGroupDocument(const QTextDocument& owner, const QByteArray& group,
                                                 const QString& mark)
{
    const QTextFrameFormat root = owner.rootFrame()->frameFormat();
    const int codePage = root.hasProperty(preserved::kCodePage) ? root.intProperty(preserved::kCodePage) : 1252;
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg" + QByteArray::number(codePage);
    const QVariantList fonts = root.property(preserved::kFontTable).toList();
    if (!fonts.isEmpty()) {
        rtf += "\\deff" + QByteArray::number(root.intProperty(preserved::kDefaultFont));
        rtf += fonts.first().toByteArray();
    }
    rtf += colorTable(owner) + styleSheetOf(rootBytes(owner, preserved::kDocumentGroups));
    rtf += "\\pard\\plain " + withoutStrayTableWords(contentOf(group)) + '}';
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(owner.defaultFont());
    document->setUndoRedoEnabled(false);
    rtf::read(rtf, *document, {{}, rtf::Fonts::Installed});
    // The paragraph mark that ends a kept group's last paragraph opens none after it.
    QTextBlock last = document->lastBlock();
    if (document->blockCount() > 1 && last.length() == 1) {
        QTextCursor cursor(last);
        cursor.deletePreviousChar();
    }
    // The number opens the note's text, in the text's own format, as word processors show it.
    if (!mark.isEmpty()) {
        QTextCursor start(document.get());
        start.movePosition(QTextCursor::NextCharacter);
        QTextCharFormat format = start.charFormat();
        start.movePosition(QTextCursor::Start);
        start.insertText(mark, format);
    }
    return document;
}

void fillPageFields(QTextDocument& document, const PageNumbers& numbers)
{
    struct Field {
        int anchor;
        PageFieldUse use;
    };
    std::vector<Field> fields;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!format.hasProperty(preserved::kVerbatim))
                continue;
            const PageFieldUse use = pageFieldOf(format.property(preserved::kVerbatim).toByteArray());
            if (use.kind != PageField::None)
                fields.push_back({fragment.position() + fragment.length() - 1, use});
        }
    }
    // From the end, so that the positions before stay where they were. A cursor's format
    // is that of the character before it.
    QTextCursor probe(&document);
    const auto formatAt = [&probe](int position) {
        probe.setPosition(position + 1);
        return probe.charFormat();
    };
    for (auto field = fields.rbegin(); field != fields.rend(); ++field) {
        int from = field->anchor;
        while (from > 0 && document.characterAt(from - 1) != QChar::ParagraphSeparator) {
            const QTextCharFormat before = formatAt(from - 1);
            if (!before.boolProperty(preserved::kShownOnly) || before.hasProperty(preserved::kVerbatim))
                break;
            --from;
        }
        QTextCharFormat format = formatAt(from);
        format.clearProperty(preserved::kVerbatim);
        QTextCursor cursor(&document);
        cursor.setPosition(from);
        cursor.setPosition(field->anchor, QTextCursor::KeepAnchor);
        const PageField kind = field->use.kind;
        const int number = kind == PageField::Page ? numbers.page : kind == PageField::Pages ? numbers.pages : numbers.sectionPages;
        const rtf::NumberStyle style
            = field->use.style.value_or(kind == PageField::Page ? numbers.style : rtf::NumberStyle::Arabic);
        cursor.insertText(rtf::formatNumber(number, style), format);
    }
}

} // namespace quillstow::platform
