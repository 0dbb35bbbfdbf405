#include "platform/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace quillstow;
using platform::MessageIcon;
using platform::SaveChoice;

namespace {

// Runs `act` on the real box once it is up, from the box's own modal loop.
void whenTheBoxIsUp(QObject* context, std::function<void(QMessageBox&)> act)
{
    QTimer::singleShot(0, context, [act = std::move(act)] {
        QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
        act(*qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
    });
}

} // namespace

class tst_MessageBox final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showsTextTitleIconAndOnlyOk_data();
    void showsTextTitleIconAndOnlyOk();
    void saveQuestionAnswersTheButtonPressed_data();
    void saveQuestionAnswersTheButtonPressed();
    void confirmationGoesAheadOnlyWhenAsked_data();
    void confirmationGoesAheadOnlyWhenAsked();
    void wideEnoughForTheTitle_data();
    void wideEnoughForTheTitle();
};

void tst_MessageBox::showsTextTitleIconAndOnlyOk_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<MessageIcon>("icon");
    QTest::addColumn<int>("shownIcon");
    QTest::newRow("drive error") << u"error"_qs << MessageIcon::None << int(QMessageBox::NoIcon);
    QTest::newRow("no help") << u"Quillstow"_qs << MessageIcon::Information << int(QMessageBox::Information);
    QTest::newRow("failed save") << u"Quillstow"_qs << MessageIcon::Warning << int(QMessageBox::Warning);
    QTest::newRow("critical") << u"Quillstow"_qs << MessageIcon::Critical << int(QMessageBox::Critical);
}

// The real box, as the user sees it: its text, title, icon and one OK button, which closes it.
void tst_MessageBox::showsTextTitleIconAndOnlyOk()
{
    QFETCH(QString, title);
    QFETCH(MessageIcon, icon);
    QFETCH(int, shownIcon);
    QString text;
    QString shownTitle;
    int shown = -1;
    QMessageBox::StandardButtons buttons;
    whenTheBoxIsUp(this, [&](QMessageBox& box) {
        text = box.text();
        shownTitle = box.windowTitle();
        shown = box.icon();
        buttons = box.standardButtons();
        box.button(QMessageBox::Ok)->click();
    });
    platform::MessageBox().show(nullptr, u"Drive error"_qs, title, icon);
    QCOMPARE(text, u"Drive error"_qs);
    QCOMPARE(shownTitle, title);
    QCOMPARE(shown, shownIcon);
    QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

void tst_MessageBox::saveQuestionAnswersTheButtonPressed_data()
{
    QTest::addColumn<int>("button");  // the button clicked, or NoButton for a key
    QTest::addColumn<int>("key");
    QTest::addColumn<SaveChoice>("choice");
    QTest::newRow("Save") << int(QMessageBox::Save) << 0 << SaveChoice::Save;
    QTest::newRow("Discard") << int(QMessageBox::Discard) << 0 << SaveChoice::Discard;
    QTest::newRow("Cancel") << int(QMessageBox::Cancel) << 0 << SaveChoice::Cancel;
    QTest::newRow("Enter saves") << int(QMessageBox::NoButton) << int(Qt::Key_Return) << SaveChoice::Save;
    QTest::newRow("Escape cancels") << int(QMessageBox::NoButton) << int(Qt::Key_Escape) << SaveChoice::Cancel;
}

void tst_MessageBox::saveQuestionAnswersTheButtonPressed()
{
    QFETCH(int, button);
    QFETCH(int, key);
    QFETCH(SaveChoice, choice);
    QString text;
    QMessageBox::StandardButtons buttons;
    whenTheBoxIsUp(this, [&](QMessageBox& box) {
        text = box.text();
        buttons = box.standardButtons();
        if (button != QMessageBox::NoButton)
            box.button(QMessageBox::StandardButton(button))->click();
        else
            QTest::keyClick(&box, Qt::Key(key));
    });
    const SaveChoice answer = platform::MessageBox().askSaveChanges(nullptr, u"Save changes to Document 1?"_qs);
    QCOMPARE(answer, choice);
    QCOMPARE(text, u"Save changes to Document 1?"_qs);
    QCOMPARE(buttons, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
}

void tst_MessageBox::confirmationGoesAheadOnlyWhenAsked_data()
{
    QTest::addColumn<QString>("press"); // a button's caption, or a key
    QTest::addColumn<bool>("goesAhead");
    QTest::newRow("the go-ahead button") << u"Save as UTF-8"_qs << true;
    QTest::newRow("Cancel") << u"Cancel"_qs << false;
    QTest::newRow("Enter goes ahead") << u"Return"_qs << true;
    QTest::newRow("Escape cancels") << u"Escape"_qs << false;
}

void tst_MessageBox::confirmationGoesAheadOnlyWhenAsked()
{
    QFETCH(QString, press);
    QFETCH(bool, goesAhead);
    QStringList captions;
    whenTheBoxIsUp(this, [&](QMessageBox& box) {
        for (QAbstractButton* button : box.buttons())
            captions.append(button->text().remove(u'&'));
        captions.sort();
        if (press == u"Return" || press == u"Escape") {
            QTest::keyClick(&box, press == u"Return" ? Qt::Key_Return : Qt::Key_Escape);
            return;
        }
        for (QAbstractButton* button : box.buttons())
            if (button->text().remove(u'&') == press)
                button->click();
    });
    const bool answer = platform::MessageBox().confirm(nullptr, u"Save it in UTF-8 instead?"_qs, u"Save as UTF-8"_qs);
    QCOMPARE(answer, goesAhead);
    QCOMPARE(captions, (QStringList{u"Cancel"_qs, u"Save as UTF-8"_qs}));
}

void tst_MessageBox::wideEnoughForTheTitle_data()
{
    QTest::addColumn<QString>("title");
    QTest::newRow("the application title") << QStringLiteral("Quillstow");
    QTest::newRow("a window's caption") << QStringLiteral("/home/someone/letters/to the bank, March.rtf");
}

// Beside its title there is room for a window manager's icon and three buttons, however
// short the text.
void tst_MessageBox::wideEnoughForTheTitle()
{
    QFETCH(QString, title);
    int width = 0;
    whenTheBoxIsUp(this, [&width](QMessageBox& box) {
        width = box.width();
        box.close();
    });
    platform::MessageBox().show(nullptr, QStringLiteral("Version 1.0.0"), title);
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    QVERIFY2(width >= metrics.horizontalAdvance(title) + 5 * metrics.height(),
             qPrintable(QString::number(width)));
}

QTEST_MAIN(tst_MessageBox)
#include "tst_messagebox.moc"
