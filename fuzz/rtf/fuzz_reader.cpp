// Feeds arbitrary bytes to the RTF reader, both as a whole document and as a paste into
// existing text. Any crash, sanitizer report, leak or hang is a finding.
#include "rtf/Codec.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data),
                                                     qsizetype(size));
    {
        QTextDocument document;
        quillstow::rtf::read(bytes, document, {{}, quillstow::rtf::Fonts::Installed});
    }
    {
        QTextDocument document;
        document.setPlainText(QStringLiteral("before after"));
        QTextCursor cursor(&document);
        cursor.setPosition(7);
        cursor.setPosition(12, QTextCursor::KeepAnchor);
        quillstow::rtf::insert(bytes, cursor, {{}, quillstow::rtf::Fonts::Installed});
    }
    return 0;
}
