// Screen readers call an editable combo box by its name and read its text as its value.
#include "platform/NamedComboBox.h"

#include <QAccessible>
#include <QLineEdit>
#include <QTest>

using namespace quillstow;

class tst_NamedComboBox final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void namedByItsNameNotItsText();
};

void tst_NamedComboBox::namedByItsNameNotItsText()
{
    platform::NamedComboBox box(QStringLiteral("Address"));
    box.setLineEdit(new QLineEdit(&box));
    box.setEditText(QStringLiteral("file:///usr"));
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(&box);
    QVERIFY(read);
    QCOMPARE(read->role(), QAccessible::ComboBox);
    QCOMPARE(read->text(QAccessible::Name), QStringLiteral("Address"));
    QCOMPARE(read->text(QAccessible::Value), QStringLiteral("file:///usr"));
    // The field typed into is the box's child, and knows it.
    QCOMPARE(read->childCount(), 1);
    QAccessibleInterface* field = read->child(0);
    QVERIFY(field);
    QCOMPARE(field->object(), box.lineEdit());
    QCOMPARE(read->indexOfChild(field), 0);
    QCOMPARE(field->parent()->object(), &box);
}

QTEST_MAIN(tst_NamedComboBox)
#include "tst_namedcombobox.moc"
