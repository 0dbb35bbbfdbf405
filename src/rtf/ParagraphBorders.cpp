#include "rtf/ParagraphBorders.h"

#include "rtf/FormatProperties.h"

#include <QStringList>
#include <QTextBlockFormat>
#include <QTextDocument>

#include <algorithm>

namespace quillstow::rtf {

// The property is a string, one side after the other with '|' between: empty for none, else
// "style width colour spacing" (the colour's name, empty for automatic; no spacing for none). A string keeps block formats
// that differ in it apart in Qt's format collection, as a list-valued property would not.
ParagraphBorders paragraphBorders(const QTextBlockFormat& format)
{
    ParagraphBorders borders;
    if (!format.hasProperty(kParagraphBorders))
        return borders;
    const QStringList sides = format.stringProperty(kParagraphBorders).split(u'|');
    for (qsizetype i = 0; i < std::min<qsizetype>(sides.size(), 4); ++i) {
        const QStringList parts = sides.at(i).split(u' ');
        if (parts.size() < 2)
            continue;
        ParagraphBorder& side = borders[std::size_t(i)];
        side.style = QTextFrameFormat::BorderStyle(std::clamp(parts.at(0).toInt(), 0, int(QTextFrameFormat::BorderStyle_Outset)));
        side.width = std::max(parts.at(1).toInt(), 0);
        if (parts.size() > 2 && !parts.at(2).isEmpty())
            side.color = QColor(parts.at(2));
        if (parts.size() > 3)
            side.spacing = std::max(parts.at(3).toInt(), 0);
    }
    return borders;
}

bool hasParagraphBorders(const QTextDocument& document)
{
    const QList<QTextFormat> formats = document.allFormats();
    return std::any_of(formats.begin(), formats.end(), [](const QTextFormat& format) {
        return format.isBlockFormat() && format.hasProperty(kParagraphBorders);
    });
}

void setParagraphBorders(QTextBlockFormat& format, const ParagraphBorders& borders)
{
    if (std::none_of(borders.begin(), borders.end(), [](const ParagraphBorder& side) { return side.isPresent(); })) {
        format.clearProperty(kParagraphBorders);
        return;
    }
    QStringList sides;
    for (const ParagraphBorder& side : borders) {
        if (!side.isPresent()) {
            sides << QString();
            continue;
        }
        QString text = u"%1 %2 %3"_qs.arg(int(side.style)).arg(side.width).arg(side.color.isValid() ? side.color.name() : QString());
        if (side.spacing > 0)
            text += u' ' + QString::number(side.spacing);
        sides << text;
    }
    format.setProperty(kParagraphBorders, sides.join(u'|'));
}

} // namespace quillstow::rtf
