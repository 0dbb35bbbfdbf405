#pragma once

#include <QRectF>

#include <memory>
#include <vector>

class QPaintDevice;
class QPainter;
class QPalette;
class QTextDocument;
class QTextTableCell;

namespace quillstow::platform {

// Table cells whose text runs up or down the cell (rtf/FormatProperties.h, kCellTextFlow):
// Qt lays their text out across, so it is drawn turned here, its lines as long as the cell
// is tall, from the cell's foot for text that runs up and from its top for text that runs
// down.

// Whether any cell of the document turns its text (found in its format collection).
bool hasTurnedCells(const QTextDocument& document);

// Draws the turned cells that reach into `area` over what Qt drew there: each cell's text
// box is filled with its background (the box's base colour when it has none) and its text
// drawn turned on it. For the rich-text box, where the document is the user's.
void drawTurnedCells(QPainter& painter, const QTextDocument& document, const QRectF& area, const QPalette& palette);

// A turned cell's text taken out of a document laid out to print, so that its row is as
// tall as its other cells make it (as in other word processors), drawn turned afterwards.
class TurnedCellTexts final {
public:
    // Takes the text out of every turned cell of `document`, which must not be laid out yet.
    explicit TurnedCellTexts(QTextDocument& document);
    ~TurnedCellTexts();
    TurnedCellTexts(const TurnedCellTexts&) = delete;
    TurnedCellTexts& operator=(const TurnedCellTexts&) = delete;

    bool isEmpty() const { return m_cells.empty(); }
    // Lays each text out on `device`, as the document is, once the document is laid out.
    void layOut(QPaintDevice& device);
    // Draws the texts of the cells that reach into `area`.
    void draw(QPainter& painter, const QRectF& area) const;

private:
    struct Cell;
    const QTextDocument& m_document;
    std::vector<std::unique_ptr<Cell>> m_cells;
};

} // namespace quillstow::platform
