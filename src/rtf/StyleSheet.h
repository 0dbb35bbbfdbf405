#pragma once

#include "rtf/ReaderState.h"

#include <QByteArray>
#include <QHash>
#include <QString>

namespace quillstow::rtf {

// A document's \stylesheet, read for what its styles mean to the paragraphs that name
// them. The group itself is kept as the file wrote it (Preserved.h); this reads it again.
class StyleSheet final {
public:
    struct ParagraphStyle {
        QString name;
        ParaState para; // the style's own words over the defaults: styles inherit nothing
        int basedOn = -1; // \sbasedon
    };

    // The styles of a {\stylesheet ...} group, braces included.
    static StyleSheet parse(QByteArrayView group, const DocumentTables& tables);
    // The {\stylesheet ...} group among the document's kept header groups, empty if none.
    static QByteArrayView groupIn(QByteArrayView headerGroups);

    const ParagraphStyle* paragraphStyle(int number) const;
    bool isEmpty() const { return m_paragraphs.isEmpty() && m_characters.isEmpty(); }
    // The styles by number and name, character styles apart.
    const QHash<int, ParagraphStyle>& paragraphStyles() const { return m_paragraphs; }
    const QHash<int, QString>& characterStyles() const { return m_characters; }

    // What a paragraph takes from the style \sN names: what readers keep of it across \pard
    // (alignment, line spacing, tab stops, keep, widow control, outline level, list, breaks),
    // not its indents and spacing, which \pard sets back.
    void applyParagraphStyle(int number, ParaState& para) const;
    // Widow control as style `number` has it from itself or the styles it is based on,
    // the standard style last; -1 when none of them says.
    int inheritedWidowControl(int number) const;

private:
    QHash<int, ParagraphStyle> m_paragraphs; // by \s number
    QHash<int, QString> m_characters;        // \cs number to name
};

} // namespace quillstow::rtf
