#pragma once

#include <QByteArray>
#include <QString>

namespace quillstow::platform {

// Whether a file's bytes are text that a document can show, as the shared MIME database
// tells by their content (a picture named .txt is still a picture). Empty for text and
// for an empty file; otherwise what the file is, as a sentence for the user, such as
// "x.png is a PNG image, not a document."
QString notTextReason(const QString& path, const QByteArray& bytes);

// Why bytes that looked like text could not be read as text (decodePlainText found none).
QString undecodableReason(const QString& path, const QByteArray& bytes);

} // namespace quillstow::platform
