#include "support/MessageRecorder.h"

#include <QApplication>
#include <QTest>

using namespace quillstow;

class tst_MessageBox final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void recordsTextTitleAndIcon();
    void saveQuestionGetsTheRecordersAnswer();
};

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
