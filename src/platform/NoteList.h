#pragma once

#include <QLabel>
#include <QPointer>
#include <QTextCursor>

#include <vector>

class QTextDocument;
class QTextEdit;

namespace quillstow::platform {

// The footnotes and endnotes of the document in a text box, listed under its last line
// (mark, then text), as a reader of a printed page finds them. The notes themselves stay
// where the file had them (rtf/Notes.h); the list is a label laid over the box's page,
// no part of the document: it is never saved, never edited or undone as text, and it is
// made again from the document whenever notes come or go. The box's scroll range grows
// to take it in.
class NoteList final : public QLabel {
    Q_OBJECT
public:
    explicit NoteList(QTextEdit& box);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Follows the box onto a document it was given since.
    void follow();
    void documentChanged(int from, int removed, int added);
    void rebuild();
    void place();
    void extendScrollRange();
    bool laidOutToTheEnd() const;
    int bottomInDocument() const;

    QTextEdit& m_box;
    QPointer<QTextDocument> m_document;
    // Each listed note's anchor, selected: a deleted anchor leaves its cursor empty.
    std::vector<QTextCursor> m_anchors;
    int m_top = 0; // where the list starts, in document coordinates
    bool m_extending = false;
};

} // namespace quillstow::platform
