#include "platform/ParagraphSpacing.h"

#include "platform/ParagraphDecorations.h"

#include "rtf/FormatProperties.h"
#include "rtf/ParagraphBorders.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <utility>
#include <vector>

namespace quillstow::platform {
namespace {

struct BlockChange {
    int position = 0;
    qreal top = 0;
    qreal bottom = 0;
    bool background = false; // a clear one, which Qt's layout tells apart from none
};

// What a flow (the document, a frame, a table cell) asks of the frame or cell around it:
// the space before its first paragraph and after its last.
struct FlowEnds {
    qreal top = 0;
    qreal bottom = 0;
};

class Spacer {
public:
    Spacer(QTextDocument& document, SpaceBetween between) : m_document(document), m_between(between) {}

    FlowEnds flow(QTextFrame::iterator it, const QTextFrame::iterator& end)
    {
        FlowEnds ends;
        QTextBlock previous;
        QTextFrame* frameBefore = nullptr; // a frame the next paragraph follows
        bool first = true;
        for (; it != end; ++it) {
            if (QTextFrame* child = it.currentFrame()) {
                auto* table = qobject_cast<QTextTable*>(child);
                if (table)
                    cells(*table);
                else
                    frame(*child);
                // The space after the paragraph before the frame, above it.
                if (previous.isValid() && table && previous.length() == 1)
                    showBeforeTable(previous);
                if (previous.isValid()) {
                    QTextFrameFormat& format = frameChange(child);
                    format.setTopMargin(format.topMargin() + takeBottom(previous));
                }
                frameBefore = child;
                previous = QTextBlock();
                first = false;
                continue;
            }
            const QTextBlock block = it.currentBlock();
            const QTextBlockFormat format = block.blockFormat();
            BlockChange change{block.position(), format.topMargin(), format.bottomMargin()};
            addBorderRoom(block, change);
            if (first)
                ends.top = std::exchange(change.top, 0);
            else if (previous.isValid())
                joinSpacing(previous, block, change);
            else if (frameBefore)
                addBelowFrame(frameBefore, std::exchange(change.top, 0));
            m_blocks.push_back(change);
            previous = block;
            frameBefore = nullptr;
            first = false;
        }
        if (previous.isValid())
            ends.bottom = takeBottom(previous);
        return ends;
    }

    void apply()
    {
        QTextCursor cursor(&m_document);
        for (const BlockChange& change : m_blocks) {
            cursor.setPosition(change.position);
            QTextBlockFormat format = cursor.blockFormat();
            if (format.topMargin() == change.top && format.bottomMargin() == change.bottom && !change.background)
                continue;
            format.setTopMargin(change.top);
            format.setBottomMargin(change.bottom);
            if (change.background)
                format.setBackground(Qt::transparent);
            cursor.setBlockFormat(format);
        }
        for (const auto& [frame, format] : m_frames)
            frame->setFrameFormat(format);
        for (const auto& [cell, format] : m_cells)
            QTextTableCell(cell).setFormat(format);
    }

private:
    void frame(QTextFrame& frame)
    {
        const FlowEnds ends = flow(frame.begin(), frame.end());
        QTextFrameFormat& format = frameChange(&frame);
        format.setTopMargin(format.topMargin() + ends.top);
        format.setBottomMargin(format.bottomMargin() + ends.bottom);
    }

    // Each cell is a flow of its own: its first paragraph's space before and its last's
    // after go into the cell's padding.
    void cells(QTextTable& table)
    {
        for (int row = 0; row < table.rows(); ++row) {
            for (int column = 0; column < table.columns(); ++column) {
                const QTextTableCell cell = table.cellAt(row, column);
                if (cell.row() != row || cell.column() != column)
                    continue;
                const FlowEnds ends = flow(cell.begin(), cell.end());
                QTextTableCellFormat format = cell.format().toTableCellFormat();
                // Word processors draw the row's borders over the edges of its cells, where
                // Qt's layout gives them room of their own: that room is taken back.
                const int rowSides = format.intProperty(rtf::kRowBorderSides);
                const qreal top = ends.top - (rowSides & 1 ? format.topBorder() / 2 : 0);
                const qreal bottom = ends.bottom - (rowSides & 4 ? format.bottomBorder() / 2 : 0);
                // Their text stands its padding in from the cell's edge, over which the side
                // borders are drawn: Qt's layout would set it in by the borders too.
                const qreal left = -std::min(format.leftBorder(), format.leftPadding());
                const qreal right = -std::min(format.rightBorder(), format.rightPadding());
                if (top == 0 && bottom == 0 && left == 0 && right == 0)
                    continue;
                format.setTopPadding(format.topPadding() + top);
                format.setBottomPadding(format.bottomPadding() + bottom);
                format.setLeftPadding(format.leftPadding() + left);
                format.setRightPadding(format.rightPadding() + right);
                m_cells.emplace_back(cell, format);
            }
        }
    }

    // The space between two paragraphs: the one's after and the other's before added up, less
    // what a paragraph that asks for none beside one of its own style leaves out.
    void joinSpacing(const QTextBlock& previous, const QTextBlock& block, BlockChange& change)
    {
        const QTextBlockFormat above = previous.blockFormat();
        const QTextBlockFormat below = block.blockFormat();
        const bool sameStyle = above.hasProperty(rtf::kParagraphStyle)
            && above.intProperty(rtf::kParagraphStyle) == below.intProperty(rtf::kParagraphStyle)
            && below.hasProperty(rtf::kParagraphStyle);
        if (sameStyle && above.boolProperty(rtf::kContextualSpacing))
            changeOf(previous).bottom -= above.bottomMargin();
        if (sameStyle && below.boolProperty(rtf::kContextualSpacing))
            change.top = 0;
        // A paragraph the file puts on a new page keeps its space before at that page's top.
        if ((below.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
            || (above.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter))
            return;
        const qreal top = std::exchange(change.top, 0);
        BlockChange& before = changeOf(previous);
        before.bottom = m_between == SpaceBetween::Larger ? std::max(before.bottom, top) : before.bottom + top;
    }

    // A border stands its spacing and its width away from the text, in room of its own
    // (paragraphs that share one box have it around them all).
    static void addBorderRoom(const QTextBlock& block, BlockChange& change)
    {
        if (!block.blockFormat().hasProperty(rtf::kParagraphBorders))
            return;
        const rtf::ParagraphBorders borders = rtf::paragraphBorders(block.blockFormat());
        if (!sharesBorderBox(block.previous(), borders))
            change.top += borderRoom(borders[0]);
        if (!sharesBorderBox(block.next(), borders))
            change.bottom += borderRoom(borders[2]);
    }

    // Qt's layout lays an empty paragraph just before a table over the table's top, unless
    // it has a background: word processors give it its line, as any empty paragraph.
    void showBeforeTable(const QTextBlock& block)
    {
        if (block.blockFormat().hasProperty(QTextFormat::BackgroundBrush))
            return;
        changeOf(block).background = true;
    }

    BlockChange& changeOf(const QTextBlock& block)
    {
        for (auto it = m_blocks.rbegin(); it != m_blocks.rend(); ++it) {
            if (it->position == block.position())
                return *it;
        }
        return m_blocks.back(); // not reached: a block is recorded before any after it
    }

    void addToBottom(const QTextBlock& block, qreal space) { changeOf(block).bottom += space; }
    qreal takeBottom(const QTextBlock& block) { return std::exchange(changeOf(block).bottom, 0); }

    // The format a frame is to have, as changed so far.
    QTextFrameFormat& frameChange(QTextFrame* frame)
    {
        for (auto it = m_frames.rbegin(); it != m_frames.rend(); ++it) {
            if (it->first == frame)
                return it->second;
        }
        return m_frames.emplace_back(frame, frame->frameFormat()).second;
    }

    void addBelowFrame(QTextFrame* frame, qreal space)
    {
        QTextFrameFormat& format = frameChange(frame);
        format.setBottomMargin(format.bottomMargin() + space);
    }

    QTextDocument& m_document;
    SpaceBetween m_between;
    std::vector<BlockChange> m_blocks;
    std::vector<std::pair<QTextFrame*, QTextFrameFormat>> m_frames;
    std::vector<std::pair<QTextTableCell, QTextTableCellFormat>> m_cells;
};

} // namespace

void spaceAsWordProcessors(QTextDocument& document, SpaceBetween between)
{
    Spacer spacer(document, between);
    QTextFrame* root = document.rootFrame();
    const FlowEnds ends = spacer.flow(root->begin(), root->end());
    spacer.apply();
    QTextFrameFormat format = root->frameFormat();
    format.setTopMargin(format.topMargin() + ends.top);
    root->setFrameFormat(format);
}

} // namespace quillstow::platform
