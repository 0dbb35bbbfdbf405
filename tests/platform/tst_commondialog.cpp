/*
 * Checks how CommonDialog turns filters into Qt's form, reports a cancel and hands out a printer,
 * without a user at the screen. A DialogScript supplies the answers in order and records each
 * request for the tests to look at.
 */
#include "platform/CommonDialog.h"
#include "support/DialogScript.h"

#include <QTest>

using quillstow::platform::CommonDialog;
using quillstow::testing::DialogScript;

class tst_CommonDialog final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void nameFilters_data();
    void nameFilters();
    void cancelAndFileName();
    void printerOnlyWhenAsked();
};

void tst_CommonDialog::nameFilters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("all files") << u"All Files (*.*)|*.*"_qs << QStringList{u"All Files (*.*) (*)"_qs};
    // Descriptions and patterns alternate between the bars. For the second entry, "*.txt;*.*"
    // becomes "*.txt *": semicolons turn into blanks and "*.*" into "*", which also matches names
    // without a dot.
    QTest::newRow("two entries") << u"Rich Text (*.rtf)|*.rtf|Text|*.txt;*.*"_qs
                                 << QStringList{u"Rich Text (*.rtf) (*.rtf)"_qs, u"Text (*.txt *)"_qs};
    QTest::newRow("empty") << QString() << QStringList{u"(*)"_qs};
    QTest::newRow("description only") << u"Lonely"_qs << QStringList{u"(*)"_qs};
}

void tst_CommonDialog::nameFilters()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, expected);
    QCOMPARE(CommonDialog::nameFiltersFor(filter), expected);
}

void tst_CommonDialog::cancelAndFileName()
{
    DialogScript dialogs;
    // One answer for each dialog shown below, in that order; an empty one stands for a cancel.
    dialogs.answers = QStringList{u"/tmp/chosen.rtf"_qs, QString(), QString()};
    CommonDialog dialog(nullptr, dialogs.answerer());
    dialog.DialogTitle = u"Open"_qs;
    QVERIFY(dialog.ShowOpen());
    QCOMPARE(dialog.FileName, u"/tmp/chosen.rtf"_qs);
    QVERIFY(dialog.ShowSave()); // a cancel is no error while CancelError is off
    // The cancel also clears the name that ShowOpen() had left.
    QCOMPARE(dialog.FileName, QString());
    dialog.CancelError = true;
    QVERIFY(!dialog.ShowSave());
    QCOMPARE(dialogs.requests.at(0).title, u"Open"_qs);
    QCOMPARE(dialogs.requests.at(1).kind, CommonDialog::Kind::Save);
}

void tst_CommonDialog::printerOnlyWhenAsked()
{
    DialogScript dialogs;
    dialogs.answers = QStringList{u"ok"_qs, u"ok"_qs};
    CommonDialog dialog(nullptr, dialogs.answerer());
    dialog.CancelError = true;
    QVERIFY(dialog.ShowPrinter());
    // Success alone brings no printer: it stays null until the flags below ask for one.
    QCOMPARE(dialog.Printer(), nullptr);
    dialog.Flags = 265;
    QVERIFY(dialog.ShowPrinter());
    QVERIFY(dialog.Printer());
    QCOMPARE(dialog.Printer()->printRange(), QPrinter::Selection);
    QVERIFY(!dialog.ShowPrinter()); // answers used up: cancelled
}

QTEST_MAIN(tst_CommonDialog)
#include "tst_commondialog.moc"
