#include "platform/StartupWarmUp.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFile>
#include <QFontInfo>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using quillstow::platform::StartupWarmUp;

namespace {

// The files this process has mapped into memory whose path holds `part`: what a library
// has loaded, as the system sees it.
QStringList mappedFiles(const QString& part)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    QStringList found;
    if (!maps.open(QIODevice::ReadOnly | QIODevice::Text))
        return found;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const qsizetype slash = line.indexOf('/');
        const QString path = slash < 0 ? QString() : QString::fromLocal8Bit(line.mid(slash));
        if (path.contains(part) && !found.contains(path))
            found.append(path);
    }
    return found;
}

// Fontconfig maps its caches of the installed fonts once it has read its configuration.
QStringList fontCaches()
{
    QStringList caches;
    for (const QString& path : mappedFiles(QStringLiteral("fontconfig")))
        if (path.contains(QStringLiteral(".cache-")))
            caches.append(path);
    return caches;
}

QStringList imagePlugins()
{
    return mappedFiles(QStringLiteral("/imageformats/"));
}

} // namespace

class tst_StartupWarmUp final : public QObject {
    Q_OBJECT
public:
    // Made the way the program makes it: before the application object. `fontCaches`: the
    // font caches mapped once it had run that far, before any of Qt had started.
    tst_StartupWarmUp(std::unique_ptr<StartupWarmUp> warmUp, QStringList fontCaches)
        : m_warmUp(std::move(warmUp))
        , m_fontCachesBeforeTheApplication(std::move(fontCaches))
    {
    }

private Q_SLOTS:
    void warmUpThatReadsNoFontConfigurationFails();
    void warmUpThatLoadsNoImagePluginsFails();
    void endsCleanlyWhateverWasCalled();
    void drawsTheWindowIcon();

private:
    std::unique_ptr<StartupWarmUp> m_warmUp;
    QStringList m_fontCachesBeforeTheApplication;
};

// The font configuration is read on the warm-up's own thread before the application
// object exists, and Qt's font database then builds on it.
void tst_StartupWarmUp::warmUpThatReadsNoFontConfigurationFails()
{
    QVERIFY2(!m_fontCachesBeforeTheApplication.isEmpty(), "no font cache was read before the application started");
    QVERIFY(!QFontDatabase::families().isEmpty());
    QVERIFY(!QFontInfo(QApplication::font()).family().isEmpty());
}

// The image plug-ins are loaded by the warm-up: none before it, several after it, though
// nothing else asked for an image.
void tst_StartupWarmUp::warmUpThatLoadsNoImagePluginsFails()
{
    QVERIFY2(imagePlugins().isEmpty(), qPrintable(imagePlugins().join(u' ')));
    m_warmUp->loadImagePlugins();
    m_warmUp->loadImagePlugins();
    m_warmUp->wait();
    const QStringList loaded = imagePlugins();
    QVERIFY2(loaded.size() >= 2, qPrintable(loaded.join(u' ')));
    QVERIFY(QImageReader::supportedImageFormats().contains("png"));
}

void tst_StartupWarmUp::endsCleanlyWhateverWasCalled()
{
    // Each left with a thread still running or finished but not joined.
    { StartupWarmUp untouched; }
    {
        StartupWarmUp started;
        started.loadImagePlugins();
    }
    QVERIFY(!QFontDatabase::families().isEmpty());
}

void tst_StartupWarmUp::drawsTheWindowIcon()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("icon.svg"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Red on the left half, nothing on the right.
    file.write(R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">)"
               R"(<rect x="0" y="0" width="32" height="64" fill="#ff0000"/></svg>)");
    file.close();

    StartupWarmUp warmUp;
    warmUp.drawWindowIcon(path);
    warmUp.drawWindowIcon(path);
    warmUp.wait();
    const QIcon icon = warmUp.windowIcon();
    const QList<QSize> sizes = icon.availableSizes();
    QCOMPARE(sizes, (QList<QSize>{{16, 16}, {32, 32}, {64, 64}, {128, 128}}));
    for (const QSize& size : sizes) {
        const QImage image = icon.pixmap(size).toImage();
        QCOMPARE(image.size(), size);
        QCOMPARE(image.pixelColor(size.width() / 4, size.height() / 2), QColor(Qt::red));
        QCOMPARE(image.pixelColor(size.width() * 3 / 4, size.height() / 2).alpha(), 0);
    }

    // A picture that cannot be read gives no icon, so the caller keeps its own.
    StartupWarmUp missing;
    missing.drawWindowIcon(folder.filePath(QStringLiteral("none.svg")));
    missing.wait();
    QVERIFY(missing.windowIcon().isNull());
}

int main(int argc, char* argv[])
{
    auto warmUp = std::make_unique<StartupWarmUp>();
    // Only its first step has started; nothing else of the process has touched fonts yet.
    warmUp->wait();
    const QStringList caches = fontCaches();
    QApplication application(argc, argv);
    tst_StartupWarmUp test(std::move(warmUp), caches);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startupwarmup.moc"
