#include "platform/NamedComboBox.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLineEdit>

namespace quillstow::platform {
namespace {

// The box, then the field typed into; the list of entries is not read out.
class NamedComboBoxAccessible final : public QAccessibleWidget {
public:
    explicit NamedComboBoxAccessible(QComboBox* box)
        : QAccessibleWidget(box, QAccessible::ComboBox)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        case QAccessible::Name: return box()->accessibleName();
        case QAccessible::Value: return box()->currentText();
        default: return QAccessibleWidget::text(kind);
        }
    }
    int childCount() const override { return box()->lineEdit() ? 1 : 0; }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 && box()->lineEdit()
                   ? QAccessible::queryAccessibleInterface(box()->lineEdit())
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && box()->lineEdit() && child->object() == box()->lineEdit() ? 0 : -1;
    }

private:
    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* makeAccessible(const QString& className, QObject* object)
{
    if (className != QLatin1StringView(NamedComboBox::staticMetaObject.className()))
        return nullptr;
    return new NamedComboBoxAccessible(static_cast<NamedComboBox*>(object));
}

} // namespace

NamedComboBox::NamedComboBox(const QString& name, QWidget* parent)
    : QComboBox(parent)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&makeAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setAccessibleName(name);
}

} // namespace quillstow::platform
