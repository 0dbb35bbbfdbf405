#include "rtf/FormatProperties.h"
#include "rtf/Limits.h"
#include "rtf/ListNumbering.h"
#include "rtf/Lists.h"
#include "rtf/WriterDocument.h"

namespace quillstow::rtf::writer {

namespace {

bool isBullet(QTextListFormat::Style style)
{
    return style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle
        || style == QTextListFormat::ListSquare;
}

char16_t bulletFor(QTextListFormat::Style style)
{
    return bulletCharacter(style).unicode();
}

// The codes are those of \levelnfc. Styles not named here, the bullets among them, give
// kLevelBullet.
int numberFormatCode(QTextListFormat::Style style)
{
    switch (style) {
    case QTextListFormat::ListUpperRoman: return 1;
    case QTextListFormat::ListLowerRoman: return 2;
    case QTextListFormat::ListUpperAlpha: return 3;
    case QTextListFormat::ListLowerAlpha: return 4;
    case QTextListFormat::ListDecimal: return 0;
    default: return codes::kLevelBullet;
    }
}

// The level's text: a length, then the characters, with a placeholder byte standing for
// the number of the level.
void writeLevelText(WriterStream& out, const QTextListFormat& format, int level)
{
    out.open();
    out.word("leveltext");
    const QTextListFormat::Style style = listNumberStyle(format);
    if (isBullet(style)) {
        // A bullet is one character with no number in it, so its levelnumbers group holds just the
        // semicolon.
        out.byte(1);
        const char16_t bullet = bulletFor(style);
        out.text(QStringView(&bullet, 1));
        out.text(u";");
        out.close();
        out.open();
        out.word("levelnumbers");
        out.text(u";");
        out.close();
        return;
    }
    if (format.hasProperty(kListLevelText)) {
        // Characters below 9 stand for level numbers: written as bytes, and listed.
        const QString text = format.stringProperty(kListLevelText).left(codes::kMaxLevelTextLength);
        QByteArray numbers;
        out.byte(int(text.size()));
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text.at(i).unicode() < kListLevels) {
                out.byte(text.at(i).unicode());
                // Positions count from 1. For the characters 0, ".", 1 and ")" the length is 4 and
                // the positions are 1 and 3.
                numbers.append(char(i + 1));
            } else {
                out.text(QStringView(text).sliced(i, 1));
            }
        }
        out.text(u";");
        out.close();
        out.open();
        out.word("levelnumbers");
        for (const char at : numbers)
            out.byte(at);
        out.text(u";");
        out.close();
        return;
    }
    const QString prefix = format.numberPrefix();
    // The full stop is used when no suffix was set; a suffix set to an empty string stays empty.
    const QString suffix = format.hasProperty(QTextFormat::ListNumberSuffix) ? format.numberSuffix()
                                                                              : QStringLiteral(".");
    const int length = int(qMin<qsizetype>(prefix.size() + 1 + suffix.size(), codes::kMaxLevelTextLength));
    out.byte(length);
    out.text(prefix);
    out.byte(level);
    out.text(suffix);
    out.text(u";");
    out.close();
    out.open();
    out.word("levelnumbers");
    // The number follows the prefix: "(" and ")" give a length of 3 and position 2, an empty
    // prefix position 1.
    out.byte(int(prefix.size() + 1));
    out.text(u";");
    out.close();
}

} // namespace

// Turns Qt's indent, counted from 1, into a level counted from 0. Indents 0 and 1 both give level
// 0, and deep ones stop at the last level, so the result is a valid index into a group's levels.
int listLevel(const QTextListFormat& format)
{
    return qBound(0, format.indent() - 1, kListLevels - 1);
}

int Tables::listIndex(const QTextList* list)
{
    auto it = m_lists.constFind(list);
    if (it != m_lists.cend())
        return *it;
    const QTextListFormat format = list->format();
    if (hasKeptLists() && format.hasProperty(kListOverride)) {
        // A list of the file's tables, which are written back: its own number.
        return *m_lists.insert(list, format.intProperty(kListOverride));
    }
    int index = 0;
    if (format.hasProperty(kListIdentity))
        index = m_listIdentities.value(format.intProperty(kListIdentity), 0);
    if (index == 0) {
        m_listOrder.emplace_back();
        index = int(m_listOrder.size());
        if (format.hasProperty(kListIdentity))
            m_listIdentities.insert(format.intProperty(kListIdentity), index);
    }
    ListGroup& group = m_listOrder[std::size_t(index - 1)];
    if (!group.first)
        group.first = list;
    const QTextList*& level = group.levels[std::size_t(listLevel(format))];
    if (!level)
        level = list;
    return *m_lists.insert(list, listNumber(std::size_t(index - 1)));
}

void DocumentWriter::writeListTable()
{
    // One list definition per list of the document, its levels from the lists at each
    // level; a level no list stands at takes the first one's style, so a reader finds one
    // at the level the paragraphs name, whichever their indent. A file's own tables come
    // as they were, with the lists made since after its own.
    const bool kept = m_tables.hasKeptLists();
    if (kept)
        m_out->raw(QByteArrayView(m_tables.keptListTable()).chopped(1));
    else
        m_out->destination("listtable");
    const auto& lists = m_tables.lists();
    for (std::size_t n = 0; n < lists.size(); ++n) {
        m_out->newline();
        m_out->open();
        m_out->word("list");
        m_out->word("listtemplateid", m_tables.listId(n));
        m_out->word("listsimple", 0);
        for (int level = 0; level < kListLevels; ++level) {
            const QTextList* own = lists[n].levels[std::size_t(level)];
            const QTextListFormat format = (own ? own : lists[n].first)->format();
            const int code = numberFormatCode(listNumberStyle(format));
            m_out->newline();
            m_out->open();
            m_out->word("listlevel");
            m_out->word("levelnfc", code);
            m_out->word("levelnfcn", code);
            m_out->word("leveljc", 0);
            m_out->word("levelfollow", 0);
            m_out->word("levelstartat", format.hasProperty(kListStart) ? format.intProperty(kListStart) : 1);
            writeLevelText(*m_out, format, level);
            m_out->word("fi", -kListIndentTwips);
            m_out->word("li", kListIndentTwips * (level + 2));
            m_out->close();
        }
        m_out->word("listid", m_tables.listId(n));
        m_out->close();
    }
    m_out->close();
    m_out->newline();
    if (kept)
        m_out->raw(QByteArrayView(m_tables.keptOverrideTable()).chopped(1));
    else
        m_out->destination("listoverridetable");
    for (std::size_t n = 0; n < lists.size(); ++n) {
        m_out->open();
        m_out->word("listoverride");
        m_out->word("listid", m_tables.listId(n));
        m_out->word("listoverridecount", 0);
        m_out->word("ls", m_tables.listNumber(n));
        m_out->close();
    }
    m_out->close();
    m_out->newline();
}

void DocumentWriter::writeListText(const QTextBlock& block, const QTextList* list)
{
    // The marker as plain text, for readers that know no lists; list-aware readers
    // skip this group. It is \listtext, the fallback that belongs to \ls lists: some
    // list-aware readers show a \pntext group as text beside their own marker.
    m_out->open();
    m_out->word("listtext");
    m_out->word("pard");
    m_out->word("plain");
    const QTextListFormat format = list->format();
    const QTextListFormat::Style style = listNumberStyle(format);
    // The number is taken from the block that numberedAs returns, which need not be the one passed
    // in.
    const QTextBlock numbered = numberedAs(block, list);
    if (isBullet(style)) {
        const char16_t bullet = bulletFor(style);
        m_out->text(QStringView(&bullet, 1));
    } else if (isNumberedByUs(format)) {
        // Created for the first paragraph that needs it and kept for later ones; bullets and lists
        // numbered by Qt do without it.
        if (!m_numbering)
            m_numbering.emplace(m_document);
        m_out->text(m_numbering->markerText(numbered));
    } else {
        m_out->text(list->itemText(numbered));
    }
    // The tab is inside the group, so a reader that skips the marker skips it too.
    m_out->word("tab");
    m_out->close();
}

} // namespace quillstow::rtf::writer
