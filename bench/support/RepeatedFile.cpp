#include "RepeatedFile.h"

#include <QFile>

namespace quillstow::bench {

void writeRepeated(const QString& path, const QByteArray& head, qint64 count,
                   const std::function<QByteArray(qint64)>& piece, const QByteArray& tail)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(head);
    QByteArray buffer;
    for (qint64 i = 0; i < count; ++i) {
        buffer += piece(i);
        if (buffer.size() > (1 << 20)) {
            file.write(buffer);
            buffer.clear();
        }
    }
    file.write(buffer);
    file.write(tail);
}

} // namespace quillstow::bench
