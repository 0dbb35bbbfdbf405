#pragma once

#include <QString>
#include <QStringView>

#include <vector>

namespace quillstow::rtf {

// The instructions of the fields being read (\field, \fldinst), innermost last. A field that
// is a link becomes one on its result's text; any other is kept whole as it came.
class FieldReader final {
public:
    // A field's group opens; false past the cap on nesting, when its text is read as plain.
    bool begin();
    void instructionText(QStringView text);
    bool open() const { return !m_instructions.empty(); }
    // The innermost field's instruction, and where it links to (empty for no link).
    const QString& instruction() const { return m_instructions.back(); }
    QString linkTarget() const;
    // The innermost field says something and is no link: with no result it is kept whole.
    bool keptWithoutResult() const;
    void end() { m_instructions.pop_back(); }

private:
    std::vector<QString> m_instructions;
};

} // namespace quillstow::rtf
