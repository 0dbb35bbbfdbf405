#include "rtf/Codec.h"
#include "rtf/FormatProperties.h"
#include "rtf/Preserved.h"
#include "rtf/WriterDocument.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>

#include <cstring>

namespace quillstow::rtf {

namespace writer {

void DocumentWriter::writeFrame(const QTextFrame* frame, int depth, const char* lastEnd, int widthTwips)
{
    // Blocks end with \par except the container's last, which ends as the caller says
    // (\cell in a table, nothing at the end of a selection).
    for (auto it = frame->begin(); !it.atEnd();) {
        const QTextFrame* child = it.currentFrame();
        const QTextBlock block = it.currentBlock();
        const bool first = it == frame->begin();
        ++it;
        const bool last = it.atEnd();
        // Qt keeps an empty block before a table that opens the document; it is no
        // paragraph of the file.
        if (first && !child && block.isValid() && block.length() == 1 && !last && it.currentFrame()
            && frame == document_.rootFrame())
            continue;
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

void DocumentWriter::writeParagraphFormat(const QTextBlock& block, int depth)
{
    const QTextBlockFormat format = block.blockFormat();
    // \plain first: some readers take a \plain after \intbl or \ls as the end of the
    // table or list.
    out_->word("plain");
    if (defaultHalfPoints_ != kDefaultFontHalfPoints)
        out_->word("fs", defaultHalfPoints_);
    out_->word("pard");
    if (depth > 0) {
        out_->word("intbl");
        if (depth > 1)
            out_->word("itap", depth);
    }
    const Qt::Alignment alignment = format.alignment() & Qt::AlignHorizontal_Mask;
    if (alignment & Qt::AlignJustify)
        out_->word("qj");
    else if (alignment & Qt::AlignHCenter)
        out_->word("qc");
    else if (alignment & (Qt::AlignRight | Qt::AlignTrailing))
        out_->word("qr");
    if (format.layoutDirection() == Qt::RightToLeft)
        out_->word("rtlpar");

    const QTextList* list = block.textList();
    const double indentWidth = document_.indentWidth();
    double left = format.leftMargin() + format.indent() * indentWidth;
    if (list)
        left += list->format().indent() * indentWidth;
    if (left != 0)
        out_->word("li", pixelsToTwips(left));
    if (format.rightMargin() != 0)
        out_->word("ri", pixelsToTwips(format.rightMargin()));
    if (format.textIndent() != 0)
        out_->word("fi", pixelsToTwips(format.textIndent()));
    if (format.topMargin() != 0)
        out_->word("sb", pixelsToTwips(format.topMargin()));
    if (format.bottomMargin() != 0)
        out_->word("sa", pixelsToTwips(format.bottomMargin()));
    switch (format.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
        out_->word("sl", int(240 * format.lineHeight() / 100 + 0.5));
        out_->word("slmult", 1);
        break;
    case QTextBlockFormat::FixedHeight:
        out_->word("sl", -pixelsToTwips(format.lineHeight()));
        out_->word("slmult", 0);
        break;
    case QTextBlockFormat::MinimumHeight:
        out_->word("sl", pixelsToTwips(format.lineHeight()));
        out_->word("slmult", 0);
        break;
    default:
        break;
    }
    const QString leaders = format.stringProperty(kTabLeaders);
    qsizetype stop = 0;
    for (const QTextOption::Tab& tab : format.tabPositions()) {
        static constexpr const char* kLeaderWords[] = {nullptr, "tldot", "tlhyph", "tlul", "tlth", "tleq"};
        const int leader = stop < leaders.size() ? leaders.at(stop).unicode() - u'0' : 0;
        ++stop;
        if (leader > 0 && leader < int(std::size(kLeaderWords)))
            out_->word(kLeaderWords[leader]);
        switch (tab.type) {
        case QTextOption::RightTab: out_->word("tqr"); break;
        case QTextOption::CenterTab: out_->word("tqc"); break;
        case QTextOption::DelimiterTab: out_->word("tqdec"); break;
        default: break;
        }
        out_->word("tx", pixelsToTwips(tab.position));
    }
    if (format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
        out_->word("pagebb");
    if (format.hasProperty(QTextFormat::BackgroundBrush) && format.background().style() != Qt::NoBrush)
        out_->word("cbpat", tables_.colorIndex(format.background().color()));
    if (list) {
        out_->word("ls", tables_.listIndex(list));
        out_->word("ilvl", listLevel(list->format()));
    }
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
    writeParagraphFormat(block, depth);
    if (const QTextList* list = block.textList())
        writeListText(block, list);
    writeRuns(block);
    if (end) {
        // An empty paragraph's mark carries the block's own character format: it is what
        // the paragraph shows and what typing there takes. Elsewhere typing takes the
        // format of the text before it, and marks of one paragraph state cost readers
        // nothing.
        if (block.length() == 1)
            out_->words(characterProperties(block.charFormat(), block.charFormatIndex()));
        out_->word(end);
    }
}

} // namespace writer

QByteArray write(const QTextDocument& document)
{
    return writer::DocumentWriter(document, document, true).run();
}

QByteArray writeSelection(const QTextCursor& cursor)
{
    const QTextDocument* source = cursor.document();
    QTextDocument selection;
    if (source) {
        selection.setDefaultFont(source->defaultFont());
        selection.setIndentWidth(source->indentWidth());
        selection.setDefaultTextOption(source->defaultTextOption());
        // Kept groups in the selection name fonts and colours by the source's numbers.
        const QTextFrameFormat kept = source->rootFrame()->frameFormat();
        QTextFrameFormat root = selection.rootFrame()->frameFormat();
        for (const int property : {preserved::kFontTable, preserved::kColorTable, preserved::kDefaultFont,
                                   preserved::kCodePage}) {
            if (kept.hasProperty(property))
                root.setProperty(property, kept.property(property));
        }
        selection.rootFrame()->setFrameFormat(root);
    }
    if (cursor.hasSelection()) {
        QTextCursor target(&selection);
        target.insertFragment(cursor.selection());
    }
    return writer::DocumentWriter(selection, source ? *source : selection, false).run();
}

} // namespace quillstow::rtf
