#include "rtf/PastedStyles.h"

#include "rtf/Preserved.h"
#include "rtf/StyleSheet.h"
#include "rtf/Tokenizer.h"

#include <QColor>
#include <QSet>
#include <QTextDocument>
#include <QTextFrame>

#include <algorithm>
#include <limits>

namespace quillstow::rtf {
namespace {

// Word processors tell styles apart by name, letter case aside ("heading 1", "Heading 1").
QString nameKey(const QString& name)
{
    return name.trimmed().toCaseFolded();
}

template <typename Styles, typename NameOf>
QHash<QString, int> numbersByName(const Styles& styles, NameOf nameOf)
{
    QHash<QString, int> numbers;
    for (auto it = styles.cbegin(); it != styles.cend(); ++it)
        numbers.insert(nameKey(nameOf(*it)), it.key());
    return numbers;
}

// The fonts and colours of the document pasted into, as its kept tables number them.
struct TargetTables {
    QHash<QString, int> fonts;  // by name
    QHash<QRgb, int> colors;    // by value
};

TargetTables targetTables(const QTextFrameFormat& root)
{
    TargetTables tables;
    const QVariantList fonts = root.property(preserved::kFontTable).toList();
    if (fonts.size() == 3) {
        const QVariantList numbers = fonts[1].toList();
        const QStringList names = fonts[2].toStringList();
        for (qsizetype i = 0; i < numbers.size() && i < names.size(); ++i)
            tables.fonts.insert(nameKey(names[i]), numbers[i].toInt());
    }
    const QVariantList colors = root.property(preserved::kColorTable).toList();
    for (qsizetype i = 1; i < colors.size(); ++i) {
        const QColor color = colors[i].value<QColor>();
        if (color.isValid() && !tables.colors.contains(color.rgb()))
            tables.colors.insert(color.rgb(), int(i));
    }
    return tables;
}

bool namesColor(QByteArrayView word)
{
    for (const char* name : {"cf", "cb", "highlight", "chcbpat", "cbpat", "cfpat", "brdrcf", "ulc"}) {
        if (word == name)
            return true;
    }
    return false;
}

// Style numbers of the paste as the target gives them, and the paste's styles it takes in.
struct Renumbering {
    const QHash<int, int>* paragraphs = nullptr; // none: the numbers as they are
    const QHash<int, int>* characters = nullptr;
    QSet<int> taken; // the paste's numbers of the entries copied
};

// A style number word of an entry as the target numbers it; empty when it has no such style.
QByteArray renumbered(QByteArrayView word, int number, const Renumbering& renumbering, bool characterEntry,
                      const QByteArray& delimiter)
{
    // \sbasedon and \snext name a style of the entry's own kind, \slink one of the other.
    const bool character = word == "cs" || (word != "s" && (word == "slink") != characterEntry);
    const QHash<int, int>& numbers = character ? *renumbering.characters : *renumbering.paragraphs;
    const int mapped = numbers.value(number, -1);
    if (mapped < 0)
        return {};
    return '\\' + word.toByteArray() + QByteArray::number(mapped) + delimiter;
}

// The paste's style sheet as the target's own: without the standard style's entry (or, when
// renumbered, only the entries taken, without the sheet's braces), its fonts and colours
// named as the target names them, or left out where the target has none.
QByteArray adopted(QByteArrayView group, const DocumentTables& pasted, const TargetTables& target,
                   const Renumbering& renumbering = {})
{
    QByteArray out;
    out.reserve(group.size());
    Tokenizer tokens(group);
    int depth = 0;
    qsizetype entryStart = -1; // where the style being copied starts in `out`
    bool dropped = true;       // that style is one the target does not take
    bool characterEntry = false;
    for (;;) {
        const qsizetype from = tokens.position();
        const Token token = tokens.next();
        if (token.kind == Token::Kind::End)
            break;
        if (token.kind == Token::Kind::ControlWord && token.text == "bin")
            tokens.takeBinary(token.hasParam ? token.param : 0);
        const QByteArrayView bytes = group.sliced(from, tokens.position() - from);
        if (token.kind == Token::Kind::GroupStart && ++depth == 2) {
            entryStart = out.size();
            dropped = true; // an entry without a number word is the standard style's
            characterEntry = false;
        }
        if (token.kind == Token::Kind::GroupEnd && depth-- == 2) {
            out.append(bytes);
            if (dropped && entryStart >= 0)
                out.truncate(entryStart);
            entryStart = -1;
            continue;
        }
        if (token.kind != Token::Kind::ControlWord || depth != 2) {
            // Renumbered entries go into the target's sheet: its own braces stay its own.
            if (!renumbering.paragraphs || depth >= 2)
                out.append(bytes);
            continue;
        }
        const QByteArrayView word = token.text;
        const QByteArray delimiter = bytes.endsWith(' ') ? QByteArray(" ") : QByteArray();
        if (word == "s" || word == "cs" || word == "ds" || word == "ts") {
            characterEntry = word == "cs";
            dropped = renumbering.paragraphs ? !(word != "ds" && word != "ts" && renumbering.taken.contains(token.param))
                                             : word == "s" && token.param == 0;
        }
        if (renumbering.paragraphs && (word == "s" || word == "cs" || word == "sbasedon" || word == "snext" || word == "slink")) {
            const QByteArray number = renumbered(word, token.param, renumbering, characterEntry, delimiter);
            if (number.isEmpty() && (word == "s" || word == "cs"))
                dropped = true; // an entry left without its number would stand for the standard style
            out.append(number);
        } else if (word == "f") {
            const int font = target.fonts.value(nameKey(pasted.fonts.value(token.param).name), -1);
            if (font >= 0)
                out.append("\\f" + QByteArray::number(font) + delimiter);
        } else if (namesColor(word) && token.param > 0) {
            const QColor color = pasted.colors.value(token.param);
            const int index = color.isValid() ? target.colors.value(color.rgb(), -1) : -1;
            if (index > 0)
                out.append('\\' + word.toByteArray() + QByteArray::number(index) + delimiter);
        } else {
            out.append(bytes);
        }
    }
    return out;
}

} // namespace

PastedStyles::PastedStyles(const StyleSheet& pasted, QByteArrayView pastedGroup, const DocumentTables& pastedTables,
                           const QTextDocument& target)
    : m_asGiven(false)
{
    const QTextFrameFormat root = target.rootFrame()->frameFormat();
    const QByteArray targetGroups = root.property(preserved::kDocumentGroups).toByteArray();
    const QByteArrayView targetGroup = StyleSheet::groupIn(targetGroups);
    if (targetGroup.isEmpty()) {
        m_adopted = adopted(pastedGroup, pastedTables, targetTables(root));
        for (auto it = pasted.paragraphStyles().cbegin(); it != pasted.paragraphStyles().cend(); ++it) {
            if (it.key() != 0)
                m_paragraphs.insert(it.key(), it.key());
        }
        for (auto it = pasted.characterStyles().cbegin(); it != pasted.characterStyles().cend(); ++it)
            m_characters.insert(it.key(), it.key());
        return;
    }
    const StyleSheet own = StyleSheet::parse(targetGroup, {});
    const QHash<QString, int> paragraphs =
        numbersByName(own.paragraphStyles(), [](const StyleSheet::ParagraphStyle& style) { return style.name; });
    const QHash<QString, int> characters = numbersByName(own.characterStyles(), [](const QString& name) { return name; });
    // A style the target has none of by name comes with the paste, numbered after the
    // target's own (paragraph and character styles share the numbers), as word processors
    // bring a pasted heading's style along.
    qint64 next = 0; // a file may number a style as high as a number goes
    for (auto it = own.paragraphStyles().cbegin(); it != own.paragraphStyles().cend(); ++it)
        next = std::max(next, qint64(it.key()) + 1);
    for (auto it = own.characterStyles().cbegin(); it != own.characterStyles().cend(); ++it)
        next = std::max(next, qint64(it.key()) + 1);
    Renumbering renumbering{&m_paragraphs, &m_characters, {}};
    // In the paste's order, so that the same paste numbers them alike.
    QList<int> numbers = pasted.paragraphStyles().keys() + pasted.characterStyles().keys();
    std::sort(numbers.begin(), numbers.end());
    for (const int pastedNumber : numbers) {
        const auto paragraph = pasted.paragraphStyles().constFind(pastedNumber);
        const bool isParagraph = paragraph != pasted.paragraphStyles().cend();
        QHash<int, int>& map = isParagraph ? m_paragraphs : m_characters;
        if (map.contains(pastedNumber))
            continue; // a number both kinds use: the paragraph style's
        const int number = isParagraph ? paragraphs.value(nameKey(paragraph->name), -1)
                                       : characters.value(nameKey(pasted.characterStyles().value(pastedNumber)), -1);
        if (number >= 0) {
            map.insert(pastedNumber, number);
        } else if ((pastedNumber != 0 || !isParagraph) && next <= std::numeric_limits<int>::max()) {
            map.insert(pastedNumber, int(next++));
            renumbering.taken.insert(pastedNumber);
        }
    }
    if (!renumbering.taken.isEmpty())
        m_added = adopted(pastedGroup, pastedTables, targetTables(root), renumbering);
}

QByteArray PastedStyles::withAddedStyles(const QByteArray& targetGroups) const
{
    const QByteArrayView sheet = StyleSheet::groupIn(targetGroups);
    if (m_added.isEmpty() || sheet.isEmpty())
        return targetGroups;
    // Before the sheet's closing brace.
    const qsizetype end = (sheet.data() - targetGroups.data()) + sheet.size() - 1;
    return QByteArray(targetGroups).insert(end, m_added);
}

} // namespace quillstow::rtf
