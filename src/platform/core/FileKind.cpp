#include "platform/core/FileKind.h"

#include "platform/core/PlainText.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMimeDatabase>

#include <algorithm>
#include <string_view>

namespace quillstow::platform {
namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("quillstow::platform::Files", text);
}

// "a PNG image", "an executable", "an XZ archive": the article by how the word sounds
// when it is an abbreviation read out letter by letter.
QString withArticle(const QString& noun)
{
    const QString word = noun.section(u' ', 0, 0);
    if (word.isEmpty())
        return noun;
    const QChar first = word.at(0);
    const bool abbreviation = word.size() > 1 && word == word.toUpper() && word.at(1).isLetter();
    const bool vowelSound = abbreviation ? QStringView(u"AEFHILMNORSX").contains(first.toUpper())
                                         : QStringView(u"aeiouAEIOU").contains(first);
    return (vowelSound ? u"an "_qs : u"a "_qs) + noun;
}

// Whether every byte is one a text file may hold: the database takes a file for binary data
// when a control character stands near its start, but a form feed between pages, the
// escapes of a coloured log, a backspace of overstruck text or the end mark of an old DOS
// file are text's own. A NUL or any other control character is not.
bool onlyTextControls(const QByteArray& bytes)
{
    constexpr std::string_view kTextControls("\b\t\n\v\f\r\x1A\x1B");
    return std::all_of(bytes.cbegin(), bytes.cend(), [&](char c) {
        return static_cast<unsigned char>(c) >= 0x20 || kTextControls.find(c) != std::string_view::npos;
    });
}

} // namespace

QString notTextReason(const QString& path, const QByteArray& bytes)
{
    const QMimeDatabase database;
    const QMimeType content = database.mimeTypeForData(bytes);
    if (content.inherits(u"text/plain"_qs) || content.name() == u"application/x-zerosize")
        return {};
    const QString name = QFileInfo(path).fileName();
    if (content.isDefault()) {
        // A byte order mark says text (UTF-32 BE's begins with NULs); whether what follows
        // is, decoding tells.
        if (byteOrderMarkOf(bytes) || onlyTextControls(bytes))
            return {};
        return tr("%1 holds binary data, not text.").arg(name);
    }
    // The name may say more of the same kind: an office file's content is only a zip.
    const QMimeType named = database.mimeTypeForFileNameAndData(path, bytes);
    const QMimeType kind = named.inherits(content.name()) ? named : content;
    const QString comment = kind.comment();
    if (comment.endsWith(u"document", Qt::CaseInsensitive))
        return tr("%1 is %2, not a Rich Text Format or text document.").arg(name, withArticle(comment));
    return tr("%1 is %2, not a document.").arg(name, withArticle(comment));
}

QString undecodableReason(const QString& path, const QByteArray& bytes)
{
    const QString name = QFileInfo(path).fileName();
    if (const std::optional<TextEncoding> marked = byteOrderMarkOf(bytes))
        return tr("%1 begins as %2 text, but what follows is not %2.").arg(name, marked->displayName());
    return tr("%1 holds binary data, not text.").arg(name);
}

} // namespace quillstow::platform
