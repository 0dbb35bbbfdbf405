#include "platform/StartupWarmUp.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImageReader>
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

int main(int argc, char* argv[])
{
    auto warmUp = std::make_unique<StartupWarmUp>();
    QApplication application(argc, argv);
    tst_StartupWarmUp test(std::move(warmUp));
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startupwarmup.moc"
