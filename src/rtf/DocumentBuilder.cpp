#include "rtf/DocumentBuilder.h"

#include "rtf/FormatKey.h"
#include "rtf/FormatProperties.h"
#include "rtf/Limits.h"
#include "rtf/ListNumbering.h"
#include "rtf/Preserved.h"

#include <QPointer>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextList>

#include <algorithm>

namespace quillstow::rtf {
namespace {

// A cursor holding [from, to) of the document, for the few edits made behind the build.
QTextCursor rangeOf(QTextDocument* document, int from, int to)
{
    QTextCursor range(document);
    range.setPosition(from);
    range.setPosition(to, QTextCursor::KeepAnchor);
    return range;
}

} // namespace

DocumentBuilder::DocumentBuilder(QTextCursor& cursor, const DocumentTables& tables,
                                 const ListTable& lists)
    : m_cursor(cursor), m_formats(tables, lists), m_listBuilder(lists), m_tableBuilder(*this, tables)
{
}

void DocumentBuilder::appendText(QStringView text, const CharState& chr, const ParaState& para)
{
    if (text.isEmpty())
        return;
    prepareRun(chr, para);
    // Most pieces that come this way are one character (\u, a symbol): appending a QChar
    // costs a fraction of the general append.
    if (text.size() == 1)
        m_pending += text.front();
    else
        m_pending += text;
}

void DocumentBuilder::appendText(QLatin1StringView text, const CharState& chr, const ParaState& para)
{
    if (text.isEmpty())
        return;
    prepareRun(chr, para);
    m_pending += text;
}

void DocumentBuilder::prepareRun(const CharState& chr, const ParaState& para)
{
    if (m_tableBuilder.outOfStep(para))
        m_tableBuilder.sync(para);
    openBlock(&para);
    if (!m_pending.isEmpty() && !(chr == m_pendingState))
        flushText();
    if (m_pending.isEmpty())
        m_pendingState = chr;
    m_trailingBreak = false;
    m_tableBuilder.noteContent();
}

void DocumentBuilder::appendImage(const QString& resourceName, qreal width, qreal height,
                                  const ParaState& para, bool shownOnly)
{
    m_tableBuilder.sync(para);
    flushText();
    openBlock(&para);
    QTextImageFormat format;
    format.setName(resourceName);
    if (shownOnly)
        format.setProperty(preserved::kShownOnly, true);
    if (width > 0)
        format.setWidth(width);
    if (height > 0)
        format.setHeight(height);
    m_cursor.insertImage(format);
    m_trailingBreak = false;
    m_tableBuilder.noteContent();
}

void DocumentBuilder::appendAnchor(const QTextCharFormat& format, const ParaState& para)
{
    m_tableBuilder.sync(para);
    flushText();
    openBlock(&para);
    QTextCharFormat keyed = format; // its kept bytes
    keyContents(keyed);
    m_cursor.insertText(QString(QChar::ObjectReplacementCharacter), keyed);
    m_trailingBreak = false;
}

int DocumentBuilder::position()
{
    flushText();
    openBlock();
    return m_cursor.position();
}

bool DocumentBuilder::attachToObject(int from, const QByteArray& bytes)
{
    flushText();
    openBlock();
    const int to = m_cursor.position();
    QTextDocument* document = m_cursor.document();
    if (to != from + 1 || document->characterAt(from) != QChar::ObjectReplacementCharacter)
        return false;
    QTextCursor object = rangeOf(document, from, to);
    QTextCharFormat format = object.charFormat();
    format.clearProperty(preserved::kShownOnly);
    format.setProperty(preserved::kVerbatim, bytes);
    keyContents(format);
    object.setCharFormat(format);
    return true;
}

void DocumentBuilder::extendKept(int at, const QByteArray& bytes)
{
    flushText();
    openBlock();
    QTextCursor object = rangeOf(m_cursor.document(), at, at + 1);
    QTextCharFormat format = object.charFormat();
    format.setProperty(preserved::kVerbatim, QByteArray(format.property(preserved::kVerbatim).toByteArray() + bytes));
    keyContents(format);
    object.setCharFormat(format);
}

void DocumentBuilder::replaceText(int from, int to, const QString& text)
{
    flushText();
    openBlock();
    if (to <= from)
        return;
    QTextCursor range = rangeOf(m_cursor.document(), from, to);
    QTextCursor first(m_cursor.document());
    first.setPosition(from + 1); // the format of the character before the cursor
    range.insertText(text, first.charFormat());
}

void DocumentBuilder::mergeRange(int from, int to, const QTextCharFormat& format)
{
    flushText();
    openBlock();
    if (to <= from)
        return;
    rangeOf(m_cursor.document(), from, to).mergeCharFormat(format);
}

void DocumentBuilder::flushText()
{
    if (m_pending.isEmpty())
        return;
    BuilderFormats::Entry& entry = m_formats.charFormat(m_pendingState);
    m_cursor.insertText(m_pending, entry.format);
    m_pending.resize(0);
    if (!entry.settled)
        m_formats.settle(entry, m_cursor.charFormat());
}

void DocumentBuilder::openPendingBlock(const ParaState* para)
{
    m_blockPending = false;
    const ParaState& state = para ? *para : m_lastParagraph;
    m_cursor.insertBlock(m_formats.blockFormat(state), m_pendingMark);
    m_provisional = para && !(state == m_lastParagraph);
    m_blockState = state;
    m_blockStateValid = true;
}

void DocumentBuilder::settleBlock()
{
    if (!m_provisional)
        return;
    m_provisional = false;
    m_cursor.setBlockFormat(m_formats.blockFormat(m_lastParagraph));
}

void DocumentBuilder::closeBlock(const ParaState& para)
{
    openBlock(&para);
    m_provisional = false;
    const bool sectionPage = m_sectionPending && m_sectionNewPage;
    if (m_breakBefore || m_columnBreak || sectionPage) {
        QTextBlockFormat format = m_formats.blockFormat(para);
        if (m_breakBefore || sectionPage)
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        if (sectionPage && !m_breakBefore)
            format.setProperty(kSectionStart, true);
        if (m_columnBreak)
            format.setProperty(kColumnBreakBefore, true);
        m_cursor.setBlockFormat(format);
    } else if (!m_blockStateValid || !(para == m_blockState)) {
        m_cursor.setBlockFormat(m_formats.blockFormat(para));
    }
    m_breakBefore = m_columnBreak = m_sectionPending = false;
    if (m_listBuilder.attach(m_cursor, para))
        m_blockStateValid = false;
}

void DocumentBuilder::markBlock(const CharState& chr)
{
    // The paragraph mark takes the state at its own \par, not the one its block was opened
    // with: an empty paragraph shows it, typing at the end takes it.
    if (m_markValid && chr == m_markState)
        return;
    QTextCharFormat own = m_formats.charFormat(chr).format;
    if (m_tableBuilder.inTable())
        m_tableBuilder.keepCellFormat(own);
    if (m_cursor.blockCharFormat() != own)
        m_cursor.setBlockCharFormat(own);
}

void DocumentBuilder::endParagraph(const ParaState& para, const CharState& chr, const char* end)
{
    if (end && startsParagraph() && !para.inTable) {
        // Right after a \par: the paragraph that ended there ends in this word instead,
        // rather than an empty one made for it.
        QTextBlockFormat mark;
        mark.setProperty(preserved::kParagraphEnd, QByteArray(end));
        m_cursor.mergeBlockFormat(mark);
        return;
    }
    m_tableBuilder.sync(para);
    flushText();
    openBlock(&para);
    closeBlock(para);
    if (end || chr.shownOnly) {
        QTextBlockFormat mark;
        if (end)
            mark.setProperty(preserved::kParagraphEnd, QByteArray(end));
        if (chr.shownOnly)
            mark.setProperty(preserved::kShownOnly, true);
        m_cursor.mergeBlockFormat(mark);
        m_blockStateValid = false;
    }
    markBlock(chr);
    m_lastParagraph = para;
    m_lastParagraph.listOverride = 0; // list membership is given to each paragraph on its own
    m_pendingMark = m_formats.charFormat(chr).format;
    m_blockPending = true;
    m_markState = chr;
    m_markValid = true;
    m_trailingBreak = true;
}

void DocumentBuilder::pageBreak(const ParaState& para, const CharState& chr)
{
    if (!startsParagraph())
        endParagraph(para, chr);
    m_breakBefore = true;
}

void DocumentBuilder::columnBreak(const ParaState& para, const CharState& chr)
{
    if (!startsParagraph())
        endParagraph(para, chr);
    m_columnBreak = true;
}

void DocumentBuilder::finish(const ParaState& para, bool wholeDocument)
{
    flushText();
    if (m_tableBuilder.inTable())
        m_tableBuilder.leave();
    if (wholeDocument && m_trailingBreak) {
        // The last \par ends the last paragraph; it does not open an empty one.
        if (m_blockPending)
            m_blockPending = false;
        else
            m_cursor.deletePreviousChar();
        return;
    }
    openBlock(&para);
    closeBlock(para);
}

} // namespace quillstow::rtf
