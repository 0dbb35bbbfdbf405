#include "Copies.h"

#include "rtf/Codec.h"

#include <QFileInfo>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace quillstow;

namespace fidelity {

namespace {

QTextBlock blockStarting(const QTextDocument& document, const QString& text, int from = 0)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.position() >= from && block.text().startsWith(text))
            return block;
    }
    return {};
}

} // namespace

const QList<Copy>& copies()
{
    static const QList<Copy> all = {
        {"styled heading", "lo-styles.rtf", "Introduction", "Body text with", "hand-minimal-editor.rtf"},
        {"styled heading into a styled file", "lo-styles.rtf", "Background", "A side note", "lo-lists.rtf"},
        {"list", "lo-lists.rtf", "Steps to follow", "Close the box", "hand-minimal-editor.rtf"},
        {"table", "lo-tables.rtf", "A table with merged", "A table inside", "hand-minimal-editor.rtf"},
    };
    return all;
}

QString copyFile(const Copy& copy)
{
    return QFileInfo(QString::fromLatin1(copy.into)).completeBaseName() + u"~pasted-"_qs
        + QString::fromLatin1(copy.name).replace(u' ', u'-') + u".rtf"_qs;
}

QByteArray copiedBetweenWindows(const QByteArray& source, const QByteArray& target, const Copy& copy)
{
    QTextDocument from;
    rtf::read(source, from);
    const QTextBlock first = blockStarting(from, QString::fromLatin1(copy.first));
    const QTextBlock last = blockStarting(from, QString::fromLatin1(copy.last), first.position());
    if (!first.isValid() || !last.isValid() || !last.next().isValid())
        return {};
    QTextCursor selection(&from);
    selection.setPosition(first.position());
    selection.setPosition(last.next().position(), QTextCursor::KeepAnchor);
    const QByteArray copied = rtf::writeSelection(selection);
    QTextDocument into;
    rtf::read(target, into);
    QTextCursor cursor(&into);
    cursor.movePosition(QTextCursor::End);
    cursor.insertBlock();
    rtf::insert(copied, cursor);
    return rtf::write(into);
}

Reading paragraphsOf(const Reading& reading, const QString& first, const QString& last)
{
    Reading part;
    part.formats = reading.formats;
    qsizetype start = -1;
    for (qsizetype i = 0; i < reading.paragraphs.size(); ++i) {
        const QString& text = reading.paragraphs[i].text;
        if (start < 0 && text.startsWith(first))
            start = i;
        if (start >= 0)
            part.paragraphs.append(reading.paragraphs[i]);
        if (start >= 0 && text.startsWith(last))
            break;
    }
    return part;
}

} // namespace fidelity
