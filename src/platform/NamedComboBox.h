#pragma once

#include <QComboBox>

namespace quillstow::platform {

// An editable combo box that screen readers call by its name, with the text it holds as
// its value: on this desktop a plain one is named by its text, whatever name it is given.
class NamedComboBox final : public QComboBox {
    Q_OBJECT
public:
    explicit NamedComboBox(const QString& name, QWidget* parent = nullptr);
};

} // namespace quillstow::platform
