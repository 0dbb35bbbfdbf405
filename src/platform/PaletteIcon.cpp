#include "platform/PaletteIcon.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QSvgRenderer>

namespace quillstow::platform {
namespace {

class PaletteIconEngine final : public QIconEngine {
public:
    PaletteIconEngine(QString path, QByteArray svg)
        : m_path(std::move(path))
        , m_svg(std::move(svg))
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        QSvgRenderer renderer(svgFor(mode));
        renderer.render(painter, rect);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        const QSize pixels = size * scale;
        const QString key = QStringLiteral("%1x%2 %3 %4")
                                .arg(pixels.width())
                                .arg(pixels.height())
                                .arg(int(mode))
                                .arg(lineColour(mode).rgba());
        if (const auto cached = m_pixmaps.constFind(key); cached != m_pixmaps.cend())
            return *cached;
        QPixmap pixmap(pixels);
        pixmap.fill(Qt::transparent);
        {
            QPainter painter(&pixmap);
            QSvgRenderer renderer(svgFor(mode));
            renderer.render(&painter, QRectF(QPointF(0, 0), pixels));
        }
        pixmap.setDevicePixelRatio(scale);
        // One entry per size, mode and colour: a handful for the life of a button.
        m_pixmaps.insert(key, pixmap);
        return pixmap;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QString key() const override { return QStringLiteral("quillstow-palette"); }
    QIconEngine* clone() const override { return new PaletteIconEngine(m_path, m_svg); }
    bool isNull() override { return m_svg.isEmpty(); }
    QString iconName() override { return m_path; }

private:
    static QColor lineColour(QIcon::Mode mode)
    {
        const QPalette palette = QGuiApplication::palette();
        return palette.color(mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active,
                             QPalette::ButtonText);
    }

    QByteArray svgFor(QIcon::Mode mode) const
    {
        QByteArray svg = m_svg;
        svg.replace("currentColor", lineColour(mode).name(QColor::HexRgb).toLatin1());
        return svg;
    }

    QString m_path;
    QByteArray m_svg;
    QHash<QString, QPixmap> m_pixmaps;
};

} // namespace

QIcon paletteIcon(const QString& svgPath)
{
    QFile file(svgPath);
    QByteArray svg;
    if (file.open(QIODevice::ReadOnly))
        svg = file.readAll();
    return QIcon(new PaletteIconEngine(svgPath, svg));
}

} // namespace quillstow::platform
