#include "support/MessageRecorder.h"

#include "platform/MessageBox.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

using namespace quillstow;

class tst_MessageBox final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void recordsTextTitleAndIcon();
    void saveQuestionGetsTheRecordersAnswer();
    void wideEnoughForTheTitle_data();
    void wideEnoughForTheTitle();
};

void tst_MessageBox::wideEnoughForTheTitle_data()
{
    QTest::addColumn<QString>("title");
    QTest::newRow("the application title") << QStringLiteral("Quillstow");
    QTest::newRow("a window's caption") << QStringLiteral("/home/someone/letters/to the bank, March.rtf");
}

// The real box, shown and closed again once it is up: beside its title there is room for a
// window manager's icon and three buttons, however short the text.
void tst_MessageBox::wideEnoughForTheTitle()
{
    QFETCH(QString, title);
    int width = 0;
    QTimer::singleShot(0, this, [&width] {
        QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
        QWidget* box = QApplication::activeModalWidget();
        width = box->width();
        box->close();
    });
    platform::MessageBox::show(nullptr, QStringLiteral("Version 1.0.0"), title);
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    QVERIFY2(width >= metrics.horizontalAdvance(title) + 5 * metrics.height(),
             qPrintable(QString::number(width)));
}

void tst_MessageBox::recordsTextTitleAndIcon()
{
    testing::MessageRecorder recorder;
    platform::MessageBox::show(nullptr, QStringLiteral("Drive error"), QStringLiteral("error"));
    platform::MessageBox::show(nullptr, QStringLiteral("Note"), platform::kApplicationTitle,
                               platform::MessageIcon::Information);
    QCOMPARE(recorder.messages.size(), 2);
    QCOMPARE(recorder.messages[0].text, QStringLiteral("Drive error"));
    QCOMPARE(recorder.messages[0].title, QStringLiteral("error"));
    QCOMPARE(recorder.messages[0].icon, platform::MessageIcon::None);
    QCOMPARE(recorder.messages[1].title, QStringLiteral("Quillstow"));
    QCOMPARE(recorder.messages[1].icon, platform::MessageIcon::Information);
}

void tst_MessageBox::saveQuestionGetsTheRecordersAnswer()
{
    testing::MessageRecorder recorder(platform::SaveChoice::Discard);
    const auto choice = platform::MessageBox::askSaveChanges(nullptr, QStringLiteral("Save changes to Document 1?"));
    QCOMPARE(choice, platform::SaveChoice::Discard);
    QCOMPARE(recorder.questions.size(), 1);
    QCOMPARE(recorder.questions[0].text, QStringLiteral("Save changes to Document 1?"));
}

QTEST_MAIN(tst_MessageBox)
#include "tst_messagebox.moc"
