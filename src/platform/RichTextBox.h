#pragma once

#include "platform/Dialogs.h"
#include "platform/DocumentFiles.h"

#include <QPointer>
#include <QString>
#include <QTextEdit>

#include <memory>
#include <vector>

class QPrinter;

namespace quillstow::rtf {
class ListNumbering;
}

namespace quillstow::platform {

class SelectionMimeData;

// A format read over a whole selection: every character has it, none has it, or some do.
enum class Tristate { False, True, Mixed };

// Paragraph alignment in the numbering the format buttons use.
enum class Alignment { Left = 0, Right = 1, Center = 2, Mixed = -1 };

// What went wrong with a file: empty when nothing did. A read the user cancelled has no
// error and is not ok either; nor is a save that the file's encoding refused.
struct FileResult {
    QString error{};
    bool cancelled = false;
    // Save of a text file: the characters its encoding cannot hold, and its name. Nothing
    // was written; SaveFile with Unencodable::SaveAsUtf8 writes UTF-8 instead.
    QString unencodable{};
    QString encodingName{};
    // A failed save: a file stood there, and it holds what it held before.
    bool oldContentKept = false;
    bool ok() const { return error.isEmpty() && !cancelled && unencodable.isEmpty(); }
};

// The rich-text box of a document window: the editing widget plus the selection
// properties, file and print operations that the document commands rely on. Positions
// and sizes are in twips (1440 per logical inch).
class RichTextBox final : public QTextEdit {
    Q_OBJECT
public:
    // File work that ends within `progressDelay` shows no progress dialog.
    explicit RichTextBox(QWidget* parent = nullptr,
                         std::chrono::milliseconds progressDelay = kProgressDialogDelay);
    ~RichTextBox() override;

    // For an empty selection these give the format at the insertion point. Writing Mixed
    // changes nothing.
    Tristate SelBold() const;
    Tristate SelItalic() const;
    Tristate SelUnderline() const;
    void setSelBold(Tristate value);
    void setSelItalic(Tristate value);
    void setSelUnderline(Tristate value);

    // Over the paragraphs the selection touches.
    Alignment SelAlignment() const;
    void setSelAlignment(Alignment value);

    // The selection as a complete Rich Text Format document.
    QByteArray SelRTF() const;
    // Replaces the selection; bytes that are not Rich Text Format go in as plain text.
    void setSelRTF(const QByteArray& bytes);

    // The selection's clipboard flavours, made only when another program or a paste asks
    // for them; until then they read the selection from the document. The box writes them
    // out before any edit of its own that touches that text, and before its document goes.
    QMimeData* offerSelection() const;

    // Line breaks as "\n"; writing "" deletes the selection.
    QString SelText() const;
    void setSelText(const QString& text);
    int SelLength() const;

    // Prints the selection, or the whole document when nothing is selected.
    void SelPrint(QPrinter& printer) const;
    // Prints the whole document whatever is selected.
    void PrintDocument(QPrinter& printer) const;

    // Replaces the content with the file (Rich Text Format, or text in its own encoding and
    // line ends; anything else is refused, saying what it is) and marks the document
    // unchanged. The file is read beside the window (readDocument); a long read shows a
    // progress dialog that can cancel it. On failure or cancel the content stays as it was.
    FileResult LoadFile(const QString& path);
    // Writes the content as Rich Text Format, or, for a document loaded from plain text and
    // saved under a name that does not end in ".rtf", as text in the encoding and line
    // ends it was read with (documentBytes), so that a failure never costs the file that
    // stood there (writeFileSafely). Marks the document unchanged on success.
    FileResult SaveFile(const QString& path, Unencodable unencodable = Unencodable::Refuse);

    // Refuses (returns false, changes nothing) a negative width or height.
    bool Move(float left, float top, float width, float height);
    float Width() const;
    float Height() const;
    // Where lines wrap, measured from the control's left edge; refuses a negative value.
    bool setRightMargin(float twips);
    float RightMargin() const { return m_rightMargin; }

Q_SIGNALS:
    // Raised once for every change of the selection or of the insertion point.
    void SelChange();
    // The user followed a link of the text (Ctrl and a click, as in word processors) to
    // an address outside the document.
    void LinkActivated(const QString& address);

protected:
    // Keeps the caret still in a paragraph too long for the text control to place it cheaply.
    bool eventFilter(QObject* watched, QEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    // The ways the user edits the text, each of which first keeps what was offered.
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // Qt's text, then what Qt does not draw: the markers of the lists whose numbers we
    // count, and paragraph borders.
    void paintEvent(QPaintEvent* event) override;

private:
    // Before the text from `from` to `to` changes: writes out the offered flavours that
    // still read any of it.
    void keepOffered(int from, int to) const;
    void keepAllOffered() const;
    // Before an edit at the cursor, which may reach into the paragraphs on either side.
    void keepOfferedAroundCursor() const;
    void cutSelection();
    void noteCursorMove();
    void applyWrapWidth();
    // Gives the shown document the box's own layout (DocumentLayout), whose edits cost what
    // they touch and what is shown, however long the document is.
    void useOwnLayout();
    // Tells the layout what the viewport shows.
    void followViewport();
    // Keeps a view scrolled to the end at the end.
    void followEnd();
    // Watches the text control's timers, the caret's blink among them.
    void watchCaretBlink();
    // Types a character, or takes one out, in a long paragraph itself: the text control
    // would measure the whole paragraph for the caret after every key. False for other keys.
    bool typeIntoLongParagraph(QKeyEvent& event);
    // Wraps lines so that the layout of `text`, about to be shown, stays linear.
    void chooseWrapFor(const QTextDocument& text);
    Tristate selectionHas(bool (*test)(const QTextCharFormat&)) const;
    void mergeSelection(const QTextCharFormat& format);

    std::chrono::milliseconds m_progressDelay;
    int m_lastAnchor = 0;
    int m_lastPosition = 0;
    float m_rightMargin = 0;
    // One SelChange for a whole load, not one for every edit the reader makes.
    bool m_loading = false;
    // What this box has offered to the clipboard or a drag and may still be read.
    mutable std::vector<QPointer<SelectionMimeData>> m_offered;
    // A selection offered while the mouse moves is a drag, which may move the text away.
    bool m_inMouseMove = false;
    // The numbers the lists of the shown document show, counted again after edits that
    // can change them (RichTextMarkers.cpp).
    const rtf::ListNumbering& listNumbering();
    std::shared_ptr<rtf::ListNumbering> m_listNumbering;
    QPointer<QTextDocument> m_numberedDocument;
    int m_numberedBlocks = 0;
    bool m_paragraphBorders = false; // some paragraph has a border to draw
    bool m_turnedCells = false;      // some table cell's text runs up or down
    bool m_atEnd = false;            // the view is scrolled to the document's end
    bool m_followingEnd = false;
    QObject* m_textControl = nullptr; // QTextEdit's own, whose timers blink the caret
    int m_knownMaximum = 0;
};

// The selected text with line breaks as "\n", as SelText and the plain-text flavour give it.
QString plainTextOf(const QTextCursor& cursor);

// The clipboard flavours of a piece of rich text.
QMimeData* makeRichTextMimeData(const QByteArray& rtf, const QString& plainText);
// The Rich Text Format in `source`, or nothing when it offers none.
QByteArray richTextFromMimeData(const QMimeData& source);

} // namespace quillstow::platform
