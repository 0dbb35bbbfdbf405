#include "platform/web/DownloadNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace quillstow::platform::web {
namespace {

bool reordersText(char32_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

qsizetype bytesOf(const QString& text)
{
    return QFile::encodeName(text).size();
}

// A longer "extension" is a part of the name that happens to follow a dot.
constexpr int kLongestExtension = 32;

// The name split before its extension: "report" and ".pdf", "backup" and ".tar.gz",
// "notes" and "".
struct Parts {
    QString base;
    QString extension;
};

Parts split(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0 || dot == name.size() - 1 || bytesOf(name.mid(dot)) > kLongestExtension)
        return {name, {}};
    qsizetype at = dot;
    if (name.left(dot).endsWith(QStringLiteral(".tar"), Qt::CaseInsensitive) && dot > 4)
        at = dot - 4;
    return {name.left(at), name.mid(at)};
}

// `base` cut, a whole character at a time, until it and `rest` take at most the longest
// name's bytes.
QString fitted(QString base, const QString& rest)
{
    const qsizetype room = kLongestFileName - bytesOf(rest);
    // No character takes less than a byte: cut to that many first, so that a server's
    // name of any length costs no more than a short one to fit.
    if (base.size() > room) {
        base.truncate(std::max<qsizetype>(room, 0));
        if (!base.isEmpty() && base.back().isHighSurrogate())
            base.chop(1);
    }
    while (!base.isEmpty() && bytesOf(base) > room) {
        base.chop(1);
        if (!base.isEmpty() && base.back().isHighSurrogate())
            base.chop(1);
    }
    return base + rest;
}

} // namespace

QString downloadFileName(const QString& suggested)
{
    QString name;
    const QString plain = QFileInfo(suggested).fileName();
    for (const char32_t c : plain.toUcs4()) {
        if (!reordersText(c))
            name += QString::fromUcs4(&c, 1);
    }
    name = name.trimmed();
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    if (name.isEmpty())
        name = QStringLiteral("download");
    const Parts parts = split(name);
    return fitted(parts.base, parts.extension);
}

QString numberedFileName(const QString& name, int n)
{
    if (n <= 0)
        return name;
    const Parts parts = split(name);
    return fitted(parts.base, QStringLiteral(" (%1)").arg(n) + parts.extension);
}

ClaimedName claimFileName(const QString& folder, const QString& name)
{
    // Past this many names taken, the folder is not one to write into.
    constexpr int kTries = 10000;
    for (int n = 0; n < kTries; ++n) {
        const QString candidate = numberedFileName(name, n);
        QFile file(QDir(folder).filePath(candidate));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return {candidate, {}};
        if (file.exists())
            continue;
        return {{}, file.errorString()};
    }
    return {{}, QCoreApplication::translate("quillstow::platform::web::DownloadNames",
                                            "%1 names like it are taken already")
                    .arg(kTries)};
}

} // namespace quillstow::platform::web
