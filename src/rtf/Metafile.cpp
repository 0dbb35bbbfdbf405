#include "rtf/Metafile.h"

#include "rtf/Limits.h"

#include <QBrush>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace quillstow::rtf {
namespace {

// Record functions, as the published format numbers them.
enum Function : std::uint16_t {
    EndOfFile = 0x0000,
    SaveDc = 0x001e,
    SetBkMode = 0x0102,
    SetMapMode = 0x0103,
    RestoreDc = 0x0127,
    SelectObject = 0x012d,
    SetTextAlign = 0x012e,
    DeleteObject = 0x01f0,
    SetBkColor = 0x0201,
    SetTextColor = 0x0209,
    SetWindowOrg = 0x020b,
    SetWindowExt = 0x020c,
    LineTo = 0x0213,
    MoveTo = 0x0214,
    CreatePen = 0x02fa,
    CreateFont = 0x02fb,
    CreateBrush = 0x02fc,
    Polygon = 0x0324,
    Polyline = 0x0325,
    Ellipse = 0x0418,
    Rectangle = 0x041b,
    TextOut = 0x0521,
    PolyPolygon = 0x0538,
    DibBitBlt = 0x0940,
    ExtTextOut = 0x0a32,
    DibStretchBlt = 0x0b41,
    StretchDib = 0x0f43,
};

// Little-endian reads within one record's parameters; past the end they give 0 and mark
// the record broken.
class Params final {
public:
    explicit Params(QByteArrayView bytes) : m_bytes(bytes) {}
    bool ok() const { return m_ok; }
    qsizetype size() const { return m_bytes.size(); }
    std::uint16_t u16(qsizetype at)
    {
        if (at < 0 || at + 2 > m_bytes.size()) {
            m_ok = false;
            return 0;
        }
        return std::uint16_t(std::uint8_t(m_bytes[at]) | std::uint8_t(m_bytes[at + 1]) << 8);
    }
    std::int16_t s16(qsizetype at) { return std::int16_t(u16(at)); }
    std::uint32_t u32(qsizetype at) { return u16(at) | std::uint32_t(u16(at + 2)) << 16; }
    QByteArrayView bytes(qsizetype at, qsizetype count)
    {
        if (at < 0 || count < 0 || at + count > m_bytes.size()) {
            m_ok = false;
            return {};
        }
        return m_bytes.sliced(at, count);
    }

private:
    QByteArrayView m_bytes;
    bool m_ok = true;
};

QColor colorRef(std::uint32_t value)
{
    return QColor(int(value & 0xff), int(value >> 8 & 0xff), int(value >> 16 & 0xff));
}

// A device-independent bitmap as Qt's BMP reader takes it: behind a file header that says
// where its pixels start.
QImage dibImage(QByteArrayView dib)
{
    Params p(dib);
    const std::uint32_t header = p.u32(0);
    qsizetype palette = 0;
    if (header == 12) {
        const int bits = p.u16(10);
        palette = bits <= 8 ? qsizetype(3) << bits : 0;
    } else if (header >= 40 && header <= 124) {
        const int width = std::abs(std::int32_t(p.u32(4)));
        const int height = std::abs(std::int32_t(p.u32(8)));
        if (qint64(width) * height > qint64(limits::kMaxMetafileSide) * limits::kMaxMetafileSide)
            return {};
        const int bits = p.u16(14);
        const std::uint32_t compression = p.u32(16);
        const std::uint32_t used = p.u32(32);
        const qsizetype colors = used > 0 ? std::min<qsizetype>(used, 256) : (bits <= 8 ? qsizetype(1) << bits : 0);
        palette = colors * 4 + (header == 40 && compression == 3 ? 12 : 0);
    } else {
        return {};
    }
    if (!p.ok() || header + palette > std::uint32_t(dib.size()))
        return {};
    QByteArray file("BM");
    const auto put32 = [&file](std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            file.append(char(value >> (8 * i) & 0xff));
    };
    put32(std::uint32_t(14 + dib.size()));
    put32(0);
    put32(std::uint32_t(14 + header + palette));
    file.append(dib.data(), dib.size());
    return QImage::fromData(file, "BMP");
}

struct Pen {
    QPen pen;
};
struct Brush {
    QBrush brush;
};
struct Font {
    QFont font;
    int height = 0;
};
using Object = std::variant<std::monostate, Pen, Brush, Font>;

class Player final {
public:
    Player(QPainter& painter, QSize size, int objects, Fonts fonts) : m_painter(painter), m_size(size), m_fonts(fonts)
    {
        m_objects.resize(std::size_t(std::clamp(objects, 0, limits::kMaxMetafileObjects)));
        m_pen.setCosmetic(true);
    }

    // Plays one record; false once the drawing budget is spent.
    bool play(std::uint16_t function, Params& p);
    void setWindow(QPoint origin, QSize extent)
    {
        m_origin = origin;
        m_extent = extent;
        m_painter.setTransform(windowTransform());
    }

private:
    // The metafile's window onto the picture's pixels.
    QTransform windowTransform() const
    {
        QTransform transform;
        if (m_extent.width() != 0 && m_extent.height() != 0) {
            transform.scale(m_size.width() / qreal(m_extent.width()), m_size.height() / qreal(m_extent.height()));
            transform.translate(-m_origin.x(), -m_origin.y());
        }
        return transform;
    }
    // What drawing in `bounds` (metafile units) costs: the pixels it covers and its points.
    // Hostile files draw the whole picture over and over; the budget keeps the work to a
    // few times the picture's own pixels.
    bool spend(const QRectF& bounds, qsizetype points = 0)
    {
        const QRectF device = windowTransform().mapRect(bounds).adjusted(-1, -1, 1, 1)
                                  .intersected(QRectF(QPointF(0, 0), QSizeF(m_size)));
        m_budget -= qint64(device.width() * device.height()) + points;
        return m_budget >= 0;
    }
    void addObject(Object object)
    {
        const auto free = std::find_if(m_objects.begin(), m_objects.end(),
                                       [](const Object& o) { return std::holds_alternative<std::monostate>(o); });
        if (free != m_objects.end())
            *free = std::move(object);
    }
    QPolygonF points(Params& p, qsizetype at, int count)
    {
        QPolygonF polygon;
        count = std::clamp(count, 0, int((p.size() - at) / 4));
        polygon.reserve(count);
        for (int i = 0; i < count; ++i)
            polygon << QPointF(p.s16(at + 4 * i), p.s16(at + 4 * i + 2));
        return polygon;
    }
    bool drawText(QPointF at, QByteArrayView text)
    {
        // Text needs the fonts; a reader without them leaves it out.
        if (m_fonts != Fonts::Installed)
            return true;
        const QTransform window = windowTransform();
        // Heights count in the metafile's units; a negative one is the letters' own height.
        const qreal pixels = std::abs(m_font.height) * std::abs(window.m22());
        QFont font = m_font.font;
        font.setPixelSize(std::clamp(int(pixels + 0.5), 1, limits::kMaxMetafileSide));
        const QPointF device = window.map(at);
        const qreal side = font.pixelSize();
        m_budget -= qint64(side * side) * text.size();
        if (m_budget < 0)
            return false;
        m_painter.save();
        m_painter.resetTransform();
        m_painter.setPen(m_textColor);
        m_painter.setFont(font);
        const QFontMetricsF metrics(font);
        const bool top = (m_textAlign & 0x18) == 0; // the top, unless the baseline or bottom
        m_painter.drawText(device + QPointF(0, top ? metrics.ascent() : 0), QString::fromLatin1(text));
        m_painter.restore();
        return true;
    }

    QPainter& m_painter;
    QSize m_size;
    Fonts m_fonts;
    std::vector<Object> m_objects;
    QPoint m_origin;
    QSize m_extent;
    QPointF m_position;
    QPen m_pen{Qt::black};
    QBrush m_brush{Qt::white};
    Font m_font;
    QColor m_textColor{Qt::black};
    int m_textAlign = 0;
    qint64 m_budget = qint64(limits::kMetafileDrawingBudget) * m_size.width() * m_size.height();
};

// One case for each kind of record the player draws, with its few lines of reading.
bool Player::play(std::uint16_t function, Params& p)
{
    switch (function) {
    case SetWindowOrg:
        m_origin = QPoint(p.s16(2), p.s16(0));
        m_painter.setTransform(windowTransform());
        return true;
    case SetWindowExt:
        m_extent = QSize(p.s16(2), p.s16(0));
        m_painter.setTransform(windowTransform());
        return true;
    case SetTextColor: m_textColor = colorRef(p.u32(0)); return true;
    case SetTextAlign: m_textAlign = p.u16(0); return true;
    case CreatePen: {
        const int style = p.u16(0) & 0x0f;
        QPen pen(colorRef(p.u32(6)));
        pen.setStyle(style == 5 ? Qt::NoPen : style == 1 ? Qt::DashLine : style == 2 ? Qt::DotLine
                     : style == 3 ? Qt::DashDotLine : style == 4 ? Qt::DashDotDotLine : Qt::SolidLine);
        const int width = p.s16(2);
        if (width <= 1) {
            pen.setCosmetic(true);
            pen.setWidth(1);
        } else {
            pen.setWidthF(std::min(width, 0x7fff));
        }
        addObject(Pen{pen});
        return true;
    }
    case CreateBrush: {
        const int style = p.u16(0);
        addObject(Brush{style == 1 ? QBrush(Qt::NoBrush) : QBrush(colorRef(p.u32(2)))});
        return true;
    }
    case CreateFont: {
        Font font;
        font.height = p.s16(0);
        const QByteArrayView name = p.bytes(18, std::min<qsizetype>(32, std::max<qsizetype>(p.size() - 18, 0)));
        const qsizetype end = name.indexOf('\0');
        font.font.setFamily(QString::fromLatin1(end >= 0 ? name.first(end) : name));
        font.font.setWeight(p.s16(8) >= 600 ? QFont::Bold : QFont::Normal);
        font.font.setItalic(p.size() > 10 && p.bytes(10, 1).front() != 0);
        addObject(font);
        return true;
    }
    case SelectObject: {
        const std::size_t index = p.u16(0);
        if (index >= m_objects.size())
            return true;
        if (const auto* pen = std::get_if<Pen>(&m_objects[index]))
            m_pen = pen->pen;
        else if (const auto* brush = std::get_if<Brush>(&m_objects[index]))
            m_brush = brush->brush;
        else if (const auto* font = std::get_if<Font>(&m_objects[index]))
            m_font = *font;
        return true;
    }
    case DeleteObject:
        if (const std::size_t index = p.u16(0); index < m_objects.size())
            m_objects[index] = std::monostate{};
        return true;
    case MoveTo: m_position = QPointF(p.s16(2), p.s16(0)); return true;
    case LineTo: {
        const QPointF to(p.s16(2), p.s16(0));
        if (!spend(QRectF(m_position, to).normalized(), 2))
            return false;
        m_painter.setPen(m_pen);
        m_painter.drawLine(m_position, to);
        m_position = to;
        return true;
    }
    case Rectangle:
    case Ellipse: {
        const QRectF rect(QPointF(p.s16(6), p.s16(4)), QPointF(p.s16(2), p.s16(0)));
        if (!spend(rect.normalized(), 4))
            return false;
        m_painter.setPen(m_pen);
        m_painter.setBrush(m_brush);
        if (function == Rectangle)
            m_painter.drawRect(rect.normalized());
        else
            m_painter.drawEllipse(rect.normalized());
        return true;
    }
    case Polygon:
    case Polyline: {
        const QPolygonF polygon = points(p, 2, p.u16(0));
        if (!spend(polygon.boundingRect(), polygon.size()))
            return false;
        m_painter.setPen(m_pen);
        if (function == Polygon) {
            m_painter.setBrush(m_brush);
            m_painter.drawPolygon(polygon);
        } else {
            m_painter.drawPolyline(polygon);
        }
        return true;
    }
    case PolyPolygon: {
        const int polygons = std::clamp(int(p.u16(0)), 0, int(p.size() / 2));
        qsizetype at = 2 + 2 * qsizetype(polygons);
        QPainterPath path;
        path.setFillRule(Qt::OddEvenFill);
        for (int i = 0; i < polygons && p.ok(); ++i) {
            const int count = p.u16(2 + 2 * i);
            const QPolygonF polygon = points(p, at, count);
            path.addPolygon(polygon);
            path.closeSubpath();
            at += 4 * qsizetype(count);
        }
        if (!spend(path.boundingRect(), path.elementCount()))
            return false;
        m_painter.setPen(m_pen);
        m_painter.setBrush(m_brush);
        m_painter.drawPath(path);
        return true;
    }
    case TextOut: {
        const int count = p.s16(0);
        const qsizetype padded = (std::max(count, 0) + 1) & ~1;
        const QByteArrayView text = p.bytes(2, std::max(count, 0));
        return drawText(QPointF(p.s16(2 + padded + 2), p.s16(2 + padded)), text);
    }
    case ExtTextOut: {
        const int count = p.s16(4);
        const int options = p.u16(6);
        const qsizetype at = 8 + ((options & 0x0006) ? 8 : 0);
        return drawText(QPointF(p.s16(2), p.s16(0)), p.bytes(at, std::max(count, 0)));
    }
    case StretchDib:
    case DibStretchBlt:
    case DibBitBlt: {
        // The destination rectangle, then the bitmap that fills it.
        const qsizetype base = function == StretchDib ? 6 : 4;
        qsizetype bitmap = 0;
        QRectF target;
        if (function == DibBitBlt) {
            target = QRectF(p.s16(base + 10), p.s16(base + 8), p.s16(base + 6), p.s16(base + 4));
            bitmap = base + 12;
        } else {
            target = QRectF(p.s16(base + 14), p.s16(base + 12), p.s16(base + 10), p.s16(base + 8));
            bitmap = base + 16;
        }
        if (!p.ok() || bitmap >= p.size() || !spend(target.normalized()))
            return p.ok();
        const QImage image = dibImage(p.bytes(bitmap, p.size() - bitmap));
        if (!image.isNull())
            m_painter.drawImage(target.normalized(), image);
        return true;
    }
    default: return true;
    }
}

} // namespace

QImage drawMetafile(QByteArrayView data, QSize size, Fonts fonts)
{
    Params file(data);
    qsizetype at = 0;
    std::optional<QSize> placeable;
    if (file.u32(0) == 0x9ac6cdd7u) {
        // A placeable header gives the picture's bounds; the standard header follows it.
        placeable = QSize(file.s16(10) - file.s16(6), file.s16(12) - file.s16(8));
        at = 22;
    }
    const int type = file.u16(at);
    const int headerWords = file.u16(at + 2);
    if (!file.ok() || (type != 1 && type != 2) || headerWords != 9)
        return {};
    const int objects = file.u16(at + 10);
    at += 18;

    const QSize shown(std::clamp(size.width(), 1, limits::kMaxMetafileSide),
                      std::clamp(size.height(), 1, limits::kMaxMetafileSide));
    QImage image(shown, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    Player player(painter, shown, objects, fonts);
    if (placeable)
        player.setWindow(QPoint(file.s16(6), file.s16(8)), *placeable); // until the file sets its own
    for (int records = 0; records < limits::kMaxMetafileRecords && at + 6 <= data.size(); ++records) {
        const qint64 words = file.u32(at);
        const std::uint16_t function = file.u16(at + 4);
        if (words < 3 || function == EndOfFile)
            break;
        const qsizetype bytes = qsizetype(std::min<qint64>(words * 2, data.size() - at));
        Params params(data.sliced(at + 6, bytes - 6));
        if (!player.play(function, params))
            break;
        at += bytes;
    }
    painter.end();
    return image;
}

} // namespace quillstow::rtf
