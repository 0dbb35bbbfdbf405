#pragma once

#include <QByteArray>
#include <QHash>

class QTextDocument;

namespace quillstow::rtf {

class StyleSheet;
struct DocumentTables;

// The styles a paste names (Codec.h insert), in the document it goes into: each by the number
// of that document's style of the same name, so a heading copied from another window is a
// heading of this one. A document without a style sheet of its own takes the paste's, all
// but its standard style, which would change every paragraph that names none; the fonts and
// colours its styles name are the document's own of the same name or value, or none. Into a
// document with a sheet of its own, the paste's styles it has none of by name come along.
class PastedStyles final {
public:
    PastedStyles() = default; // a whole document: every number as the file has it
    PastedStyles(const StyleSheet& pasted, QByteArrayView pastedGroup, const DocumentTables& pastedTables,
                 const QTextDocument& target);

    // The number to give a paragraph or run that names style `number`, -1 for none.
    int paragraph(int number) const { return m_asGiven ? number : m_paragraphs.value(number, -1); }
    int character(int number) const { return m_asGiven ? number : m_characters.value(number, -1); }
    // The style sheet group the target takes as its own, empty when it keeps the one it has.
    const QByteArray& adoptedGroup() const { return m_adopted; }
    // The target's kept header groups with the styles the paste brings added to its sheet.
    QByteArray withAddedStyles(const QByteArray& targetGroups) const;

private:
    bool m_asGiven = true;
    QHash<int, int> m_paragraphs;
    QHash<int, int> m_characters;
    QByteArray m_adopted;
    QByteArray m_added; // entries of the paste's sheet, numbered as the target takes them
};

} // namespace quillstow::rtf
