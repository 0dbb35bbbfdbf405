#include "platform/StartupWarmUp.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <fontconfig/fontconfig.h>

namespace quillstow::platform {

StartupWarmUp::StartupWarmUp()
    // Qt's font database calls FcInit() itself; once this one has finished, that call
    // finds the configuration ready. Should both run at once, fontconfig keeps one.
    : m_fonts([] { FcInit(); })
{
}

StartupWarmUp::~StartupWarmUp()
{
    wait();
}

void StartupWarmUp::loadImagePlugins()
{
    if (m_imagePluginsStarted)
        return;
    m_imagePluginsStarted = true;
    // Asking what can be read loads every image format plug-in, which is what the first
    // icon loaded from a file does on its own.
    m_imagePlugins = std::thread([] { QImageReader::supportedImageFormats(); });
    // Qt's font database, and the families that stand in for a font where it lacks a
    // character, are kept for every thread: built here, the menus, the bars and the web
    // engine's default fonts (one family for each kind of face) find them ready. Fonts
    // themselves are loaded again by the main thread, which keeps its own.
    m_fontDatabase = std::thread([] {
        QFontDatabase::families();
        QFontMetricsF(QGuiApplication::font()).height();
        for (const auto kind : {QFont::SansSerif, QFont::Serif, QFont::Monospace, QFont::Cursive,
                                QFont::Fantasy}) {
            QFont face;
            face.setStyleHint(kind);
            face.defaultFamily();
        }
    });
}

void StartupWarmUp::drawWindowIcon(const QString& svgPath)
{
    if (m_windowIcon.joinable() || !m_windowIconImages.empty())
        return;
    m_windowIcon = std::thread([this, svgPath] {
        QSvgRenderer renderer(svgPath);
        if (!renderer.isValid())
            return;
        // The sizes Qt draws a scalable icon at for the window manager.
        for (const int side : {16, 32, 64, 128}) {
            QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            renderer.render(&painter);
            painter.end();
            m_windowIconImages.push_back(std::move(image));
        }
    });
}

QIcon StartupWarmUp::windowIcon() const
{
    QIcon icon;
    for (const QImage& image : m_windowIconImages)
        icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}

void StartupWarmUp::wait()
{
    if (m_fonts.joinable())
        m_fonts.join();
    if (m_imagePlugins.joinable())
        m_imagePlugins.join();
    if (m_fontDatabase.joinable())
        m_fontDatabase.join();
    if (m_windowIcon.joinable())
        m_windowIcon.join();
}

} // namespace quillstow::platform
