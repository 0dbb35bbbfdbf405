#include "rtf/Pictures.h"

#include "rtf/Limits.h"
#include "rtf/Metafile.h"
#include "rtf/ReaderState.h"
#include "rtf/Tokenizer.h"

#include <QCryptographicHash>
#include <QImage>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>

namespace quillstow::rtf {
namespace {

// Placeholder pixels: it is drawn small and shown at the picture's size.
constexpr int kPlaceholderSide = 64;
// A picture with no usable size is shown at this many pixels a side.
constexpr int kFallbackSide = 96;

QImage placeholder()
{
    QImage image(kPlaceholderSide, kPlaceholderSide, QImage::Format_RGB32);
    image.fill(QColor(0xe0, 0xe0, 0xe0));
    const QRgb edge = qRgb(0x90, 0x90, 0x90);
    for (int i = 0; i < kPlaceholderSide; ++i) {
        image.setPixel(i, 0, edge);
        image.setPixel(i, kPlaceholderSide - 1, edge);
        image.setPixel(0, i, edge);
        image.setPixel(kPlaceholderSide - 1, i, edge);
        image.setPixel(i, i, edge);
        image.setPixel(kPlaceholderSide - 1 - i, i, edge);
    }
    return image;
}

qreal clampSide(qreal side) { return std::clamp<qreal>(side, 1.0, limits::kMaxPictureSide); }

} // namespace

void PictureReader::begin() { *this = PictureReader(m_fonts); }

void PictureReader::word(Word word, int param)
{
    switch (word) {
    case Word::Pngblip:
    case Word::Jpegblip:
    case Word::Emfblip:
    case Word::Wmetafile:
    case Word::Macpict:
    case Word::Dibitmap:
    case Word::Wbitmap: m_kind = word; return;
    case Word::Picwgoal: m_goalWidth = param; return;
    case Word::Pichgoal: m_goalHeight = param; return;
    case Word::Picscalex: m_scaleX = std::clamp(param, limits::kMinPictureScale, limits::kMaxPictureScale); return;
    case Word::Picscaley: m_scaleY = std::clamp(param, limits::kMinPictureScale, limits::kMaxPictureScale); return;
    default: return;
    }
}

void PictureReader::hexText(QByteArrayView text)
{
    if (m_data.size() + text.size() / 2 > limits::kMaxPictureBytes)
        return;
    for (const char c : text) {
        const int digit = hexDigitValue(c);
        if (digit < 0)
            continue; // spaces and stray characters between the digits
        if (m_highNibble < 0) {
            m_highNibble = digit;
        } else {
            m_data.append(char(m_highNibble * 16 + digit));
            m_highNibble = -1;
        }
    }
}

void PictureReader::binary(QByteArrayView bytes)
{
    if (m_data.size() + bytes.size() <= limits::kMaxPictureBytes)
        m_data.append(bytes);
}

PictureReader::Placed PictureReader::finish(QTextDocument& document)
{
    QImage image;
    if (m_kind == Word::Pngblip || m_kind == Word::Jpegblip)
        image.loadFromData(m_data, m_kind == Word::Pngblip ? "PNG" : "JPEG");

    // The shown size: the goal in twips when given, else the image's own pixels; then
    // the scale in percent.
    qreal width = m_goalWidth > 0 ? twipsToPixels(m_goalWidth) : 0;
    qreal height = m_goalHeight > 0 ? twipsToPixels(m_goalHeight) : 0;
    if (width <= 0)
        width = !image.isNull() ? image.width() : kFallbackSide;
    if (height <= 0)
        height = !image.isNull() ? image.height() : kFallbackSide;
    const QSizeF size(clampSide(width * m_scaleX / 100.0), clampSide(height * m_scaleY / 100.0));

    if (m_kind == Word::Wmetafile)
        image = drawMetafile(m_data, size.toSize(), m_fonts);
    QString name;
    if (image.isNull()) {
        image = placeholder();
        name = QLatin1String(kPlaceholderPrefix) + u"picture";
    } else {
        const QString digest = QString::fromLatin1(QCryptographicHash::hash(m_data, QCryptographicHash::Sha1).toHex());
        // A metafile is drawn for the screen only, as a placeholder is: its own bytes are saved.
        name = m_kind == Word::Wmetafile ? QString(QLatin1String(kPlaceholderPrefix) + u"metafile:" + digest)
                                         : QString(u"rtf-picture:"_qs + digest);
    }
    document.addResource(QTextDocument::ImageResource, QUrl(name), image);
    return {name, size};
}

} // namespace quillstow::rtf
