#pragma once

#include <QHash>
#include <QString>
#include <QTextListFormat>

class QTextBlock;
class QTextDocument;

namespace quillstow::rtf {

// The style a list's numbers take: its own, or the one kept for the lists we number.
QTextListFormat::Style listNumberStyle(const QTextListFormat& format);
// The character a bullet list of this style shows, none for a numbered one.
QChar bulletCharacter(QTextListFormat::Style style);
// True for the lists whose markers we draw, not Qt (FormatProperties.h, kListNumberStyle).
bool isNumberedByUs(const QTextListFormat& format);
// The format for a list read from a file: numbered lists are numbered by us, and every list
// counts under `identity` with the other levels and pieces of the same list.
QTextListFormat numberedByUs(QTextListFormat format, int identity);

// The markers of the lists we number, as the document stands: counted in one pass over
// their items in document order, each level from its start, the levels below an item
// starting again after it. Editing the document makes a new numbering necessary.
class ListNumbering final {
public:
    explicit ListNumbering(const QTextDocument& document);

    // The marker text a block shows ("5.", "2.3)"), empty for a block outside such lists.
    QString markerText(const QTextBlock& block) const;
    bool isEmpty() const { return m_markers.isEmpty(); }

private:
    QHash<int, QString> m_markers; // by block number
};

} // namespace quillstow::rtf
