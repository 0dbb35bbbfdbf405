// Feeds arbitrary bytes to the metafile player that draws \wmetafile pictures. Any crash,
// sanitizer report, leak or hang is a finding.
#include "rtf/Metafile.h"

#include <QGuiApplication>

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
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    quillstow::rtf::drawMetafile(bytes, QSize(160, 120), quillstow::rtf::Fonts::Installed);
    return 0;
}
