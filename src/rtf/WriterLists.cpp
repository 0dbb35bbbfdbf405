#include "rtf/FormatProperties.h"
#include "rtf/Limits.h"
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
    switch (style) {
    case QTextListFormat::ListCircle: return 0x25e6;
    case QTextListFormat::ListSquare: return 0x25aa;
    default: return 0x2022;
    }
}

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
    if (isBullet(format.style())) {
        out.byte(1);
        const char16_t bullet = bulletFor(format.style());
        out.text(QStringView(&bullet, 1));
        out.text(u";");
        out.close();
        out.open();
        out.word("levelnumbers");
        out.text(u";");
        out.close();
        return;
    }
    const QString prefix = format.numberPrefix();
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
    out.byte(int(prefix.size() + 1));
    out.text(u";");
    out.close();
}

} // namespace

int listLevel(const QTextListFormat& format)
{
    return qBound(0, format.indent() - 1, kListLevels - 1);
}

void DocumentWriter::writeListTable()
{
    // One list definition per list of the document. Every level takes the list's style,
    // so a reader finds it at the level the paragraphs name, whichever their indent.
    m_out->destination("listtable");
    const auto& lists = m_tables.lists();
    for (std::size_t n = 0; n < lists.size(); ++n) {
        const QTextListFormat format = lists[n]->format();
        m_out->newline();
        m_out->open();
        m_out->word("list");
        m_out->word("listtemplateid", int(n + 1));
        m_out->word("listsimple", 0);
        for (int level = 0; level < kListLevels; ++level) {
            m_out->newline();
            m_out->open();
            m_out->word("listlevel");
            m_out->word("levelnfc", numberFormatCode(format.style()));
            m_out->word("levelnfcn", numberFormatCode(format.style()));
            m_out->word("leveljc", 0);
            m_out->word("levelfollow", 0);
            m_out->word("levelstartat", format.hasProperty(kListStart) ? format.intProperty(kListStart) : 1);
            writeLevelText(*m_out, format, level);
            m_out->word("fi", -kListIndentTwips);
            m_out->word("li", kListIndentTwips * (level + 2));
            m_out->close();
        }
        m_out->word("listid", int(n + 1));
        m_out->close();
    }
    m_out->close();
    m_out->newline();
    m_out->destination("listoverridetable");
    for (std::size_t n = 0; n < lists.size(); ++n) {
        m_out->open();
        m_out->word("listoverride");
        m_out->word("listid", int(n + 1));
        m_out->word("listoverridecount", 0);
        m_out->word("ls", int(n + 1));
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
    const QTextListFormat::Style style = list->format().style();
    if (isBullet(style)) {
        const char16_t bullet = bulletFor(style);
        m_out->text(QStringView(&bullet, 1));
    } else {
        const QTextListFormat format = list->format();
        const QTextBlock numbered = numberedAs(block, list);
        if (format.hasProperty(kListStart)) {
            // Qt counts from 1; the list's own first number says where it really starts.
            const int number = list->itemNumber(numbered) + format.intProperty(kListStart);
            const QString suffix = format.hasProperty(QTextFormat::ListNumberSuffix) ? format.numberSuffix() : u"."_qs;
            m_out->text(QString(format.numberPrefix() + listNumberText(number, style) + suffix));
        } else {
            m_out->text(list->itemText(numbered));
        }
    }
    m_out->word("tab");
    m_out->close();
}

} // namespace quillstow::rtf::writer
