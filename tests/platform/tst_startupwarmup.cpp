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

class tst_StartupWarmUp final : public QObject {
    Q_OBJECT
public:
    // Made the way the program makes it: before the application object.
    explicit tst_StartupWarmUp(std::unique_ptr<StartupWarmUp> warmUp) : m_warmUp(std::move(warmUp)) {}

private Q_SLOTS:
    void fontsAndImagesWorkAfterIt();
    void endsCleanlyWhateverWasCalled();
    void drawsTheWindowIcon();

private:
    std::unique_ptr<StartupWarmUp> m_warmUp;
};

void tst_StartupWarmUp::fontsAndImagesWorkAfterIt()
{
    m_warmUp->loadImagePlugins();
    m_warmUp->loadImagePlugins();
    m_warmUp->wait();
    // Qt's font database is built over the configuration read on the other thread.
    QVERIFY(!QFontDatabase::families().isEmpty());
    QVERIFY(!QFontInfo(QApplication::font()).family().isEmpty());
    QVERIFY(QImageReader::supportedImageFormats().contains("png"));
    m_warmUp->wait();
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
    QApplication application(argc, argv);
    tst_StartupWarmUp test(std::move(warmUp));
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startupwarmup.moc"
