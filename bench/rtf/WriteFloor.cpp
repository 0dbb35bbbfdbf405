#include "WriteFloor.h"

#include <QTextBlock>
#include <QTextDocument>

namespace quillstow::bench {

QByteArray writeFloor(const QTextDocument& document)
{
    QByteArray out;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        out += QByteArray::number(block.blockFormatIndex());
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            out += ' ';
            out += QByteArray::number(fragment.charFormatIndex());
            out += ' ';
            out += fragment.text().toUtf8();
        }
        out += '\n';
    }
    return out;
}

} // namespace quillstow::bench
