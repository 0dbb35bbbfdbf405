#include "rtf/PastedStyles.h"

#include "rtf/Preserved.h"
#include "rtf/StyleSheet.h"
#include "rtf/Tokenizer.h"

#include <QColor>
#include <QTextDocument>
#include <QTextFrame>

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

// The paste's style sheet as the target's own: without the standard style's entry, its
// fonts and colours named as the target names them, or left out where the target has none.
QByteArray adopted(QByteArrayView group, const DocumentTables& pasted, const TargetTables& target)
{
    QByteArray out;
    out.reserve(group.size());
    Tokenizer tokens(group);
    int depth = 0;
    qsizetype entryStart = -1; // where the style being copied starts in `out`
    bool standard = true;      // that style is the standard one, \s0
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
            standard = true;
        }
        if (token.kind == Token::Kind::GroupEnd && depth-- == 2) {
            out.append(bytes);
            if (standard && entryStart >= 0)
                out.truncate(entryStart);
            entryStart = -1;
            continue;
        }
        if (token.kind != Token::Kind::ControlWord || depth != 2) {
            out.append(bytes);
            continue;
        }
        const QByteArrayView word = token.text;
        if ((word == "s" && token.param != 0) || word == "cs" || word == "ds" || word == "ts")
            standard = false;
        const QByteArray delimiter = bytes.endsWith(' ') ? QByteArray(" ") : QByteArray();
        if (word == "f") {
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
    for (auto it = pasted.paragraphStyles().cbegin(); it != pasted.paragraphStyles().cend(); ++it) {
        if (const int number = paragraphs.value(nameKey(it->name), -1); number >= 0)
            m_paragraphs.insert(it.key(), number);
    }
    for (auto it = pasted.characterStyles().cbegin(); it != pasted.characterStyles().cend(); ++it) {
        if (const int number = characters.value(nameKey(*it), -1); number >= 0)
            m_characters.insert(it.key(), number);
    }
}

} // namespace quillstow::rtf
