#include "platform/PrintPreparation.h"

#include "platform/FontLineGaps.h"
#include "platform/ParagraphSpacing.h"

#include "units/Twips.h"

#include <QAbstractTextDocumentLayout>
#include <QFontInfo>
#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>

#include <tuple>
#include <utility>
#include <vector>

namespace quillstow::platform {
namespace {

constexpr qreal kLayoutScale = units::twipsPerPixel(units::kDocumentDotsPerInch);

// Qt's layout reads most lengths as pixels of 96 to the inch and scales them to its device
// itself (spacing, line heights, tab stops, list indents, tables, pictures), but takes a
// paragraph's left and right indents and its first-line indent as the device's own
// pixels: on a finer device those shrink to nothing. They are scaled here, the rest left.
QTextBlockFormat scaledIndents(QTextBlockFormat format)
{
    format.setLeftMargin(format.leftMargin() * kLayoutScale);
    format.setRightMargin(format.rightMargin() * kLayoutScale);
    format.setTextIndent(format.textIndent() * kLayoutScale);
    return format;
}

void scaleIndentsToLayout(QTextDocument& document)
{
    // Paragraphs share a handful of formats: each is scaled once.
    QHash<int, QTextBlockFormat> scaled;
    QTextCursor cursor(&document);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat format = block.blockFormat();
        if (format.leftMargin() == 0 && format.rightMargin() == 0 && format.textIndent() == 0)
            continue;
        auto known = scaled.find(block.blockFormatIndex());
        if (known == scaled.end())
            known = scaled.insert(block.blockFormatIndex(), scaledIndents(format));
        cursor.setPosition(block.position());
        cursor.setBlockFormat(*known);
    }
}

bool isFixedPitchText(const QTextCharFormat& format, const QFont& defaultFont)
{
    return !format.isImageFormat() && QFontInfo(format.font().resolve(defaultFont)).fixedPitch();
}

// Other word processors set a fixed-pitch font's characters a whole twip apart: Courier
// New at 10 points comes 6 points to the character, where its design gives 6.001, and a
// line of exactly 72 of them fills six inches. Kept at the design's fraction, that line
// would break a word early. Fully hinted, the font's advances come to whole pixels of the
// layout, which are twips; its line height stays as it was.
void wholeTwipFixedPitch(QTextDocument& document)
{
    // The runs are gathered first: a format set on one can join it to its neighbour.
    std::vector<std::pair<int, int>> runs;
    QHash<int, bool> fixedPitch; // by the document's format index
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            auto known = fixedPitch.find(fragment.charFormatIndex());
            if (known == fixedPitch.end())
                known = fixedPitch.insert(fragment.charFormatIndex(),
                                          isFixedPitchText(fragment.charFormat(), document.defaultFont()));
            if (*known)
                runs.emplace_back(fragment.position(), fragment.position() + fragment.length());
        }
    }
    QTextCharFormat hinted;
    hinted.setFontHintingPreference(QFont::PreferFullHinting);
    QTextCursor cursor(&document);
    for (const auto& [start, end] : runs) {
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(hinted);
    }
}

// The stand-in named for a format's font, when it has one (FontLineGaps.h).
QString standInFor(const QTextCharFormat& format)
{
    const QStringList families = format.fontFamilies().toStringList();
    return families.isEmpty() ? QString() : lineHeightStandIn(families.front());
}

// Text in a PostScript core font is set in the copy of its stand-in whose lines stand as far
// apart as in other word processors, the paragraph marks of empty lines too.
void useLineHeightStandIns(QTextDocument& document)
{
    std::vector<std::tuple<int, int, QString>> runs;
    std::vector<std::pair<int, QString>> marks;
    QHash<int, QString> standIns; // by the document's format index
    const auto standInOf = [&](int index, const QTextCharFormat& format) {
        auto known = standIns.find(index);
        if (known == standIns.end())
            known = standIns.insert(index, standInFor(format));
        return *known;
    };
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (const QString family = standInOf(block.charFormatIndex(), block.charFormat()); !family.isEmpty())
            marks.emplace_back(block.position(), family);
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (const QString family = standInOf(fragment.charFormatIndex(), fragment.charFormat()); !family.isEmpty())
                runs.emplace_back(fragment.position(), fragment.position() + fragment.length(), family);
        }
    }
    QTextCursor cursor(&document);
    for (const auto& [start, end, family] : runs) {
        QTextCharFormat format;
        format.setFontFamilies({family});
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(format);
    }
    for (const auto& [position, family] : marks) {
        QTextCharFormat format;
        format.setFontFamilies({family});
        cursor.setPosition(position);
        cursor.mergeBlockCharFormat(format);
    }
}

} // namespace

QImage twipsDevice()
{
    QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
    device.setDotsPerMeterX(qRound(units::kTwipsPerInch / 0.0254));
    device.setDotsPerMeterY(qRound(units::kTwipsPerInch / 0.0254));
    return device;
}

void prepareForPrinting(QTextDocument& document, QPaintDevice& device, qreal width, SpaceBetween between)
{
    // No layout until the document is ready: one laid out already would be laid out again
    // at each of the changes below, a long one taking minutes.
    document.setPageSize(QSizeF(0, 0));
    document.setUndoRedoEnabled(false);
    // Design metrics: the font's own advance widths, not hinted ones, so lines break
    // where other word processors break them.
    document.documentLayout()->setPaintDevice(&device);
    document.setUseDesignMetrics(true);
    scaleIndentsToLayout(document);
    useLineHeightStandIns(document);
    wholeTwipFixedPitch(document);
    QTextFrameFormat frame = document.rootFrame()->frameFormat();
    frame.setMargin(0); // the page's margins are the paper's, not the document's
    frame.setPadding(0);
    document.rootFrame()->setFrameFormat(frame);
    spaceAsWordProcessors(document, between);
    document.setPageSize(QSizeF(width, -1)); // one long page: the page breaker cuts it
}

} // namespace quillstow::platform
