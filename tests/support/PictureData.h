#pragma once

#include <QByteArray>
#include <QRegularExpression>
#include <QSet>
#include <QString>

// Every picture's data in a Rich Text Format file, as lower-case hexadecimal digits.
inline QSet<QByteArray> pictureData(const QByteArray& rtf)
{
    static const QRegularExpression picture(u"\\{\\\\pict((?:\\\\[a-z]+-?\\d* ?)*)([0-9a-fA-F\\s]+)\\}"_qs);
    static const QRegularExpression space(u"\\s"_qs);
    QSet<QByteArray> found;
    auto it = picture.globalMatch(QString::fromLatin1(rtf));
    while (it.hasNext()) {
        QString digits = it.next().captured(2);
        digits.remove(space);
        found.insert(digits.toLower().toLatin1());
    }
    return found;
}
