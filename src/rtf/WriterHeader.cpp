#include "rtf/FontDescription.h"
#include "rtf/Preserved.h"
#include "rtf/StyleSheet.h"
#include "rtf/Tokenizer.h"
#include "rtf/WriterDocument.h"

#include "rtf/PageSetup.h"

#include <utility>

namespace quillstow::rtf::writer {
namespace {

// The largest value the control word takes in the bytes, 0 when it takes none above it.
int largestNumber(QByteArrayView bytes, QByteArrayView word)
{
    int largest = 0;
    Tokenizer tokens(bytes);
    for (Token token = tokens.next(); token.kind != Token::Kind::End; token = tokens.next()) {
        if (token.kind == Token::Kind::ControlWord && token.hasParam && token.text == word)
            largest = std::max(largest, token.param);
    }
    return std::min(largest, std::numeric_limits<int>::max() - limits::kMaxTableEntries);
}

// The control words among kept header groups, outside the groups, as they stand.
QByteArray topLevelWords(QByteArrayView groups)
{
    QByteArray words;
    Tokenizer tokens(groups);
    int depth = 0;
    for (;;) {
        const qsizetype from = tokens.position();
        const Token token = tokens.next();
        if (token.kind == Token::Kind::End)
            return words;
        if (token.kind == Token::Kind::GroupStart)
            ++depth;
        else if (token.kind == Token::Kind::GroupEnd)
            --depth;
        else if (token.kind == Token::Kind::ControlWord && token.text == "bin")
            tokens.takeBinary(token.hasParam ? token.param : 0);
        else if (token.kind == Token::Kind::ControlWord && depth == 0)
            words += groups.sliced(from, tokens.position() - from);
    }
}

} // namespace

Tables::Tables(const QTextFrameFormat& root, const QString& defaultFamily)
{
    const QVariantList kept = root.property(preserved::kFontTable).toList();
    if (kept.size() == 3) {
        m_keptFonts = kept[0].toByteArray();
        const QVariantList numbers = kept[1].toList();
        const QStringList names = kept[2].toStringList();
        m_defaultFont = root.intProperty(preserved::kDefaultFont);
        for (qsizetype i = 0; i < numbers.size() && i < names.size(); ++i) {
            const int number = numbers[i].toInt();
            m_nextFont = qMax(m_nextFont, number + 1);
            // The default font's name stands for it; otherwise the first font of a name.
            if (number == m_defaultFont || !m_fonts.contains(names[i]))
                m_fonts.insert(names[i], number);
        }
    }
    if (m_keptFonts.isEmpty())
        m_defaultFont = fontIndex(defaultFamily);
    else if (!m_fonts.contains(defaultFamily))
        m_fonts.insert(defaultFamily, m_defaultFont); // text without a font of its own
    const QVariantList colors = root.property(preserved::kColorTable).toList();
    for (const QVariant& entry : colors) {
        const QColor color = entry.value<QColor>();
        const int index = int(m_colorEntries.size());
        m_colorEntries.push_back(color);
        if (index > 0 && color.isValid() && !m_colors.contains(color.rgb() & 0xffffff))
            m_colors.insert(color.rgb() & 0xffffff, index);
    }
    if (m_colorEntries.empty())
        m_colorEntries.push_back(QColor()); // the automatic colour
    m_keptListTable = root.property(preserved::kListTable).toByteArray();
    m_keptOverrideTable = root.property(preserved::kListOverrideTable).toByteArray();
    if (!m_keptListTable.endsWith('}') || !m_keptOverrideTable.endsWith('}')) {
        m_keptListTable.clear();
        m_keptOverrideTable.clear();
    }
    m_firstListId = largestNumber(m_keptListTable, "listid") + 1;
    m_firstListNumber = largestNumber(m_keptOverrideTable, "ls") + 1;
}

// The header's tables and words in the order the format gives them.
void DocumentWriter::writeHeader()
{
    const QTextFrameFormat root = m_document.rootFrame()->frameFormat();
    m_out->open();
    m_out->word("rtf", 1);
    m_out->word("ansi");
    m_out->word("ansicpg", root.hasProperty(preserved::kCodePage) ? root.intProperty(preserved::kCodePage) : 1252);
    m_out->word("deff", m_tables.defaultFont());
    m_out->word("uc", 1);
    m_out->word("deftab", wholeTwips(m_document.defaultTextOption().tabStopDistance()));
    m_out->newline();

    const QByteArray& keptFonts = m_tables.keptFonts();
    if (!keptFonts.isEmpty() && keptFonts.endsWith('}')) {
        m_out->raw(QByteArrayView(keptFonts).chopped(1));
    } else {
        m_out->open();
        m_out->word("fonttbl");
    }
    for (const auto& [number, name] : m_tables.newFonts()) {
        // A font the file did not list: described from the face itself, so that readers
        // without it fall back to one of its kind.
        const FontDescription face = describeFont(name, m_fonts);
        m_out->open();
        m_out->word("f", number);
        m_out->word(face.family);
        m_out->word("fcharset", face.charset);
        if (face.pitch != 0)
            m_out->word("fprq", face.pitch);
        if (!face.panose.isEmpty()) {
            m_out->destination("panose");
            m_out->text(QString::fromLatin1(face.panose.toHex()));
            m_out->close();
        }
        m_out->text(name);
        m_out->text(u";");
        m_out->close();
    }
    m_out->close();
    m_out->newline();

    m_out->open();
    m_out->word("colortbl");
    for (const QColor& color : m_tables.colors()) {
        if (color.isValid()) {
            m_out->word("red", color.red());
            m_out->word("green", color.green());
            m_out->word("blue", color.blue());
        }
        m_out->text(u";");
    }
    m_out->close();
    m_out->newline();

    if (!m_tables.lists().empty() || m_tables.hasKeptLists())
        writeListTable();

    // What the file held before its text and the writer does not make: the style sheet,
    // document and first section formatting, headers and footers, ... (Preserved.h). A
    // selection is not the document: its groups and the title stay behind, but for the style
    // sheet and the document's formatting words, so that the text reads where it is pasted
    // as it reads here.
    const QByteArray groups = root.property(preserved::kDocumentGroups).toByteArray();
    const QByteArray selected = m_wholeDocument ? QByteArray() : StyleSheet::groupIn(groups) + topLevelWords(groups);
    const QByteArrayView kept = m_wholeDocument ? QByteArrayView(groups) : QByteArrayView(selected);
    if (!kept.isEmpty()) {
        m_out->raw(kept);
        m_out->newline();
    }

    const QString title = m_wholeDocument ? m_document.metaInformation(QTextDocument::DocumentTitle) : QString();
    if (!title.isEmpty() && !kept.contains("{\\info")) {
        m_out->open();
        m_out->word("info");
        m_out->open();
        m_out->word("title");
        m_out->text(title);
        m_out->close();
        m_out->close();
        m_out->newline();
    }
    writePageSetup();
}

void DocumentWriter::writePageSetup()
{
    // A page setup equal to the default one writes nothing, not even a newline.
    const PageSetup page = pageSetupOf(m_document);
    if (page == PageSetup())
        return;
    const std::pair<const char*, std::optional<int>> lengths[] = {
        {"paperw", page.paperWidth}, {"paperh", page.paperHeight}, {"margl", page.marginLeft},
        {"margr", page.marginRight}, {"margt", page.marginTop},    {"margb", page.marginBottom},
    };
    for (const auto& [name, value] : lengths) {
        // Lengths that are not set are left out, so a reader applies its own defaults to them.
        if (value)
            m_out->word(name, *value);
    }
    if (page.landscape)
        m_out->word("landscape");
    m_out->newline();
}

} // namespace quillstow::rtf::writer
