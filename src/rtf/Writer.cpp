#include "rtf/Codec.h"
#include "rtf/FormatProperties.h"
#include "rtf/ParagraphBorders.h"
#include "rtf/Preserved.h"
#include "rtf/WriterDocument.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>

#include <cstring>
#include <utility>

namespace quillstow::rtf {

namespace writer {

// Walks a frame's blocks and child frames in document order, recursing into child frames. Only a
// table raises the depth; the content of another frame is written at its parent's level, as if the
// frame were not there.
void DocumentWriter::writeFrame(const QTextFrame* frame, int depth, const char* lastEnd, int widthTwips)
{
    // Blocks end with \par except the container's last, which ends as the caller says
    // (\cell in a table, nothing at the end of a selection).
    bool atStart = true;
    for (auto it = frame->begin(); !it.atEnd();) {
        const QTextFrame* child = it.currentFrame();
        const QTextBlock block = it.currentBlock();
        const bool first = std::exchange(atStart, false);
        // The iterator moves on before anything is written, because whether this item is the last
        // decides its end word.
        ++it;
        const bool last = it.atEnd();
        // Qt keeps an empty block before a table that opens the document; it is no
        // paragraph of the file.
        if (first && !child && block.isValid() && block.length() == 1 && !last && it.currentFrame()
            && frame == m_document.rootFrame())
            continue;
        // A plain frame that comes last passes lastEnd on to its own last block. Elsewhere that
        // block needs \par, or it would run into what follows the frame.
        if (child) {
            if (const auto* table = qobject_cast<const QTextTable*>(child))
                writeTable(table, depth + 1, widthTwips);
            else
                writeFrame(child, depth, last ? lastEnd : "par", widthTwips);
        } else if (block.isValid()) {
            writeBlock(block, depth, last ? lastEnd : "par");
        }
    }
}

void DocumentWriter::limitTo(int start, int end)
{
    Piece piece;
    piece.start = start;
    piece.end = end;
    piece.container = m_document.frameAt(start);
    piece.first = m_document.findBlock(start);
    piece.last = m_document.findBlock(end);
    // A paragraph copied whole, from its start to past its end, carries its formatting (its
    // style, its list) to where it is pasted, as its mark does in other word processors.
    const bool wholeFirst = start == piece.first.position() && end >= piece.first.position() + piece.first.length();
    piece.detachedFirst = start != 0 && !wholeFirst;
    m_piece = std::move(piece);
}

void DocumentWriter::writePiece()
{
    Piece& piece = *m_piece;
    const bool inCell = piece.container != m_document.rootFrame();
    // While writingLead is set, isDetached() holds and textOf() returns nothing, so this call
    // writes an empty plain paragraph. Clearing detachedFirst afterwards lets the loop write the
    // same block again as a real list item, with its own format.
    if (piece.detachedFirst && piece.first.textList()) {
        piece.writingLead = true;
        writeBlock(piece.first, 0, "par");
        piece.writingLead = false;
        piece.detachedFirst = false;
    }
    for (QTextBlock block = piece.first; block.isValid();) {
        // Inside a cell the range holds no child frames (isPieceWritable refuses them), so the
        // container stands for each block and the lookup is skipped.
        const QTextFrame* frame = inCell ? piece.container : m_document.frameAt(block.position());
        if (frame != piece.container) {
            // A table the range holds whole; the block after it comes next.
            while (frame->parentFrame() != piece.container)
                frame = frame->parentFrame();
            if (const auto* table = qobject_cast<const QTextTable*>(frame))
                writeTable(table, 1, kDefaultTextWidthTwips);
            block = m_document.findBlock(frame->lastPosition() + 1);
            continue;
        }
        const bool last = block == piece.last;
        writeBlock(block, 0, last ? nullptr : "par");
        if (last)
            break;
        block = block.next();
    }
}

// True for a block to be written without its own paragraph properties: the lead paragraph, or the
// first block of a piece that starts after position 0.
bool DocumentWriter::isDetached(const QTextBlock& block) const
{
    return m_piece && (m_piece->writingLead || (m_piece->detachedFirst && block == m_piece->first));
}

const QTextList* DocumentWriter::listOf(const QTextBlock& block) const
{
    return isDetached(block) ? nullptr : block.textList();
}

// Counts as it goes, so it must be called once for each list item written, in order. If a piece
// starts at the fourth item of a list, the first call returns the block of item 0, the next that
// of item 1, and the piece numbers from the list's beginning. Without a piece the block stands for
// itself.
QTextBlock DocumentWriter::numberedAs(const QTextBlock& block, const QTextList* list)
{
    if (!m_piece)
        return block;
    const int number = ++m_piece->items[list];
    return list->item(number - 1);
}

// Cuts a fragment to the piece. A fragment at 10 with 8 characters, in a piece from 12 to 15,
// gives from = 12 and to = 15, hence sliced(2, 3). One outside the range gives an empty string.
QString DocumentWriter::textOf(const QTextFragment& fragment) const
{
    if (!m_piece)
        return fragment.text();
    if (m_piece->writingLead)
        return {};
    const int from = qMax(fragment.position(), m_piece->start);
    const int to = qMin(fragment.position() + fragment.length(), m_piece->end);
    if (to <= from)
        return {};
    if (from == fragment.position() && to - from == fragment.length())
        return fragment.text();
    return fragment.text().sliced(from - fragment.position(), to - from);
}

bool isPieceWritable(const QTextDocument& document, int start, int end)
{
    const QTextFrame* frame = document.frameAt(start);
    if (document.frameAt(end) != frame)
        return false;
    // Two positions in the same table frame can still be in different cells, and such a range is a
    // block of cells rather than running text.
    const auto* table = qobject_cast<const QTextTable*>(frame);
    if (table && table->cellAt(start) != table->cellAt(end))
        return false;
    if (!table && frame != document.rootFrame())
        return false;
    // A child frame that the range does not touch is skipped. One that it does touch is accepted
    // only as a table directly in the root frame, with both its opening and closing characters in
    // range. A table inside a cell therefore sends the selection down the copying path.
    for (const QTextFrame* child : frame->childFrames()) {
        const int first = child->firstPosition() - 1; // the character that opens it
        const int last = child->lastPosition();
        if (last < start || first >= end)
            continue;
        if (table || !qobject_cast<const QTextTable*>(child) || first < start || last >= end)
            return false;
    }
    return true;
}

void DocumentWriter::writeParagraphFormat(const QTextBlock& block, int depth)
{
    // Detached blocks bypass the cache: its key is built from the block's real format and list,
    // which are not what is written here.
    if (isDetached(block)) {
        m_out->wordSequence(paragraphWords(QTextBlockFormat(), nullptr, depth));
        return;
    }
    const QTextList* list = block.textList();
    const ParagraphKey key{block.blockFormatIndex(), depth, list};
    auto it = m_paragraphCache.constFind(key);
    // A cache hit skips the table lookups in paragraphWords. That is harmless, since the first
    // build already entered the colours and the list, and their numbers do not change.
    if (it == m_paragraphCache.cend())
        it = m_paragraphCache.insert(key, paragraphWords(block.blockFormat(), list, depth));
    m_out->wordSequence(*it);
}

// The paragraph's properties one after another, in the order readers expect them.
QByteArray DocumentWriter::paragraphWords(const QTextBlockFormat& format, const QTextList* list, int depth)
{
    QByteArray words;
    const auto add = [&words](const char* word) {
        words.append('\\');
        words.append(word);
    };
    const auto addValue = [&words](const char* word, int value) {
        words.append('\\');
        words.append(word);
        words.append(QByteArray::number(value));
    };
    // \plain first: some readers take a \plain after \intbl or \ls as the end of the
    // table or list.
    add("plain");
    if (m_defaultHalfPoints != kDefaultFontHalfPoints)
        addValue("fs", m_defaultHalfPoints);
    add("pard");
    if (depth > 0) {
        add("intbl");
        if (depth > 1)
            addValue("itap", depth);
    }
    // A style a paragraph names gives it what the paragraph does not say against it, so
    // where the paragraph has the default against its style, the default is said.
    const StyleSheet::ParagraphStyle* style =
        format.hasProperty(kParagraphStyle) ? m_styles.paragraphStyle(format.intProperty(kParagraphStyle)) : nullptr;
    if (format.hasProperty(kParagraphStyle))
        addValue("s", format.intProperty(kParagraphStyle));
    const Qt::Alignment alignment = format.alignment() & Qt::AlignHorizontal_Mask;
    if (alignment & Qt::AlignJustify)
        add("qj");
    else if (alignment & Qt::AlignHCenter)
        add("qc");
    else if (alignment & (Qt::AlignRight | Qt::AlignTrailing))
        add("qr");
    else if (style && style->para.alignment != Qt::AlignLeft)
        add("ql");
    if (format.layoutDirection() == Qt::RightToLeft)
        add("rtlpar");

    const double indentWidth = m_document.indentWidth();
    double left = format.leftMargin() + format.indent() * indentWidth;
    if (list)
        left += list->format().indent() * indentWidth;
    // A list item keeps its indents even where they are none: a reader would otherwise
    // take those of the list's level, or of the paragraph's style where they are the style's.
    if (left != 0 || list != nullptr)
        addValue("li", wholeTwips(left));
    if (format.rightMargin() != 0 || list != nullptr)
        addValue("ri", wholeTwips(format.rightMargin()));
    if (const qreal first = firstLineIndent(format, list != nullptr); first != 0 || list != nullptr)
        addValue("fi", wholeTwips(first));
    if (format.topMargin() != 0)
        addValue("sb", wholeTwips(format.topMargin()));
    if (format.bottomMargin() != 0)
        addValue("sa", wholeTwips(format.bottomMargin()));
    switch (format.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
        addValue("sl", int(240 * format.lineHeight() / 100 + 0.5));
        addValue("slmult", 1);
        break;
    case QTextBlockFormat::FixedHeight:
        addValue("sl", -wholeTwips(format.lineHeight()));
        addValue("slmult", 0);
        break;
    case QTextBlockFormat::MinimumHeight:
        addValue("sl", wholeTwips(format.lineHeight()));
        addValue("slmult", 0);
        break;
    default:
        if (style && style->para.lineSpacing != 0) {
            addValue("sl", 0);
            addValue("slmult", 0);
        }
        break;
    }
    const QString leaders = format.stringProperty(kTabLeaders);
    qsizetype stop = 0;
    for (const QTextOption::Tab& tab : format.tabPositions()) {
        static constexpr const char* kLeaderWords[] = {nullptr, "tldot", "tlhyph", "tlul", "tlth", "tleq"};
        const int leader = stop < leaders.size() ? leaders.at(stop).unicode() - u'0' : 0;
        ++stop;
        if (leader > 0 && leader < int(std::size(kLeaderWords)))
            add(kLeaderWords[leader]);
        switch (tab.type) {
        case QTextOption::RightTab: add("tqr"); break;
        case QTextOption::CenterTab: add("tqc"); break;
        case QTextOption::DelimiterTab: add("tqdec"); break;
        default: break;
        }
        addValue("tx", wholeTwips(tab.position));
    }
    // A section's first page is its \sect's and section words'.
    if ((format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) && !format.boolProperty(kSectionStart))
        add("pagebb");
    if (format.hasProperty(kWidowControl))
        add(format.boolProperty(kWidowControl) ? "widctlpar" : "nowidctlpar");
    if (format.boolProperty(kKeepTogether))
        add("keep");
    if (format.boolProperty(kKeepWithNext))
        add("keepn");
    if (format.boolProperty(kContextualSpacing))
        add("contextualspace");
    if (format.hasProperty(kOutlineLevel))
        addValue("outlinelevel", format.intProperty(kOutlineLevel));
    if (format.hasProperty(QTextFormat::BackgroundBrush) && format.background().style() != Qt::NoBrush)
        addValue("cbpat", m_tables.colorIndex(format.background().color()));
    static constexpr const char* kBorderSides[] = {"brdrt", "brdrl", "brdrb", "brdrr"};
    const ParagraphBorders borders = paragraphBorders(format);
    for (std::size_t side = 0; side < borders.size(); ++side) {
        if (!borders[side].isPresent())
            continue;
        add(kBorderSides[side]);
        add(borderStyleWord(borders[side].style));
        if (borders[side].width > 0)
            addValue("brdrw", borders[side].width);
        if (borders[side].color.isValid())
            addValue("brdrcf", m_tables.colorIndex(borders[side].color));
        if (borders[side].spacing > 0)
            addValue("brsp", borders[side].spacing);
    }
    if (list) {
        addValue("ls", m_tables.listIndex(list));
        addValue("ilvl", listLevel(list->format()));
    } else if (m_tables.hasKeptLists() && format.hasProperty(kListOverride)) {
        addValue("ls", format.intProperty(kListOverride));
        addValue("ilvl", format.intProperty(kListLevel));
    }
    return words;
}

void DocumentWriter::writeBlock(const QTextBlock& block, int depth, const char* end)
{
    const QTextBlockFormat format = block.blockFormat();
    if (format.boolProperty(preserved::kShownOnly)) {
        // A mark made inside a kept group: the group holds it. Text before it is the
        // start of the paragraph the next block ends.
        bool written = false;
        for (auto it = block.begin(); !it.atEnd() && !written; ++it)
            written = !it.fragment().charFormat().boolProperty(preserved::kShownOnly);
        if (!written)
            return;
        end = nullptr;
    }
    QByteArray keptEnd;
    if (end && std::strcmp(end, "par") == 0 && format.hasProperty(preserved::kParagraphEnd)) {
        keptEnd = format.property(preserved::kParagraphEnd).toByteArray();
        if (keptEnd == "sect")
            end = "sect";
    }
    if (format.boolProperty(kColumnBreakBefore) && !isDetached(block))
        m_out->word("column");
    writeParagraphFormat(block, depth);
    if (const QTextList* list = listOf(block))
        writeListText(block, list);
    writeRuns(block);
    if (end) {
        // An empty paragraph's mark carries the block's own character format: it is what
        // the paragraph shows and what typing there takes. Elsewhere typing takes the
        // format of the text before it, and marks of one paragraph state cost readers
        // nothing.
        if (block.length() == 1 && !isDetached(block))
            m_out->words(characterProperties(block.charFormat(), block.charFormatIndex()));
        m_out->word(end);
    }
}

} // namespace writer

QByteArray write(const QTextDocument& document, const WriteOptions& options)
{
    return writer::DocumentWriter(document, document, true, options.fonts).run();
}

QByteArray writeRange(const QTextDocument& document, int start, int end, const WriteOptions& options)
{
    // A cursor widens a range that cuts into a table to the whole table, as a selection does.
    QTextCursor cursor(const_cast<QTextDocument*>(&document));
    cursor.setPosition(qBound(0, start, document.characterCount() - 1));
    cursor.setPosition(qBound(0, end, document.characterCount() - 1), QTextCursor::KeepAnchor);
    return writeSelection(cursor, options);
}

QByteArray writeSelection(const QTextCursor& cursor, const WriteOptions& options)
{
    const QTextDocument* source = cursor.document();
    if (source && cursor.hasSelection() && !cursor.hasComplexSelection()
        && writer::isPieceWritable(*source, cursor.selectionStart(), cursor.selectionEnd())) {
        writer::DocumentWriter writer(*source, *source, false, options.fonts);
        writer.limitTo(cursor.selectionStart(), cursor.selectionEnd());
        return writer.run();
    }
    // Cells picked out of a table, and an empty selection: written from a copy.
    QTextDocument selection;
    if (source) {
        selection.setDefaultFont(source->defaultFont());
        selection.setIndentWidth(source->indentWidth());
        selection.setDefaultTextOption(source->defaultTextOption());
        // Kept groups in the selection name fonts and colours by the source's numbers.
        const QTextFrameFormat kept = source->rootFrame()->frameFormat();
        QTextFrameFormat root = selection.rootFrame()->frameFormat();
        for (const int property : {preserved::kFontTable, preserved::kColorTable, preserved::kDefaultFont,
                                   preserved::kCodePage, preserved::kDocumentGroups, preserved::kListTable,
                                   preserved::kListOverrideTable}) {
            if (kept.hasProperty(property))
                root.setProperty(property, kept.property(property));
        }
        selection.rootFrame()->setFrameFormat(root);
    }
    if (cursor.hasSelection()) {
        QTextCursor target(&selection);
        target.insertFragment(cursor.selection());
    }
    return writer::DocumentWriter(selection, source ? *source : selection, false, options.fonts).run();
}

} // namespace quillstow::rtf
