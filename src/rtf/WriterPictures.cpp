#include "rtf/Pictures.h"
#include "rtf/WriterDocument.h"

#include <QBuffer>
#include <QImage>
#include <QPixmap>
#include <QUrl>

namespace quillstow::rtf::writer {

namespace {

QByteArray imageBytes(const QVariant& resource, const char*& kind, QSize& pixels)
{
    QByteArray data;
    QImage image;
    if (resource.typeId() == QMetaType::QByteArray) {
        data = resource.toByteArray();
        image = QImage::fromData(data);
    } else if (resource.typeId() == QMetaType::QImage) {
        image = resource.value<QImage>();
    } else if (resource.typeId() == QMetaType::QPixmap) {
        image = resource.value<QPixmap>().toImage();
    }
    if (image.isNull())
        return {};
    pixels = image.size();
    if (data.startsWith("\x89PNG")) {
        kind = "pngblip";
        return data;
    }
    if (data.startsWith("\xff\xd8\xff")) {
        kind = "jpegblip";
        return data;
    }
    // Other kinds are stored as PNG, which every reader of pictures knows.
    QBuffer buffer(&data);
    data.clear();
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    kind = "pngblip";
    return data;
}

} // namespace

void DocumentWriter::writeImage(const QTextImageFormat& format)
{
    // What stands in on screen for a picture Qt cannot draw is never a picture of the
    // file: the picture itself rides on the character as kept bytes (Preserved.h).
    if (format.name().startsWith(QLatin1String(kPlaceholderPrefix)))
        return;
    const char* kind = nullptr;
    QSize pixels;
    const QByteArray data = imageBytes(m_resources.resource(QTextDocument::ImageResource, QUrl(format.name())),
                                       kind, pixels);
    if (data.isEmpty() || pixels.isEmpty())
        return; // nothing to show; a picture without data would only be garbage for readers
    double width = format.width();
    double height = format.height();
    if (width <= 0 && height <= 0) {
        width = pixels.width();
        height = pixels.height();
    } else if (width <= 0) {
        width = height * pixels.width() / pixels.height();
    } else if (height <= 0) {
        height = width * pixels.height() / pixels.width();
    }
    m_out->open();
    m_out->word("pict");
    m_out->word(kind);
    m_out->word("picw", pixels.width());
    m_out->word("pich", pixels.height());
    m_out->word("picwgoal", wholeTwips(width));
    m_out->word("pichgoal", wholeTwips(height));
    m_out->hex(data);
    m_out->close();
}

} // namespace quillstow::rtf::writer
