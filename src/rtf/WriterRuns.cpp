/*
 * Turns the text fragments of a block into RTF: formatted text, hyperlinks as fields, bookmarks,
 * pictures and bytes kept from the file. writeRuns walks the fragments, asks runFormat what kind
 * of run each one is and hands it to the kept-byte, picture or text path. Two caches keyed by
 * character format index hold the results, so a format shared by many fragments is worked out
 * once. A link may span several fragments: its groups stay open between loop passes until the
 * target changes or the block ends.
 */
#include "rtf/CharacterKinds.h"
#include "rtf/FormatProperties.h"
#include "rtf/Hyperlinks.h"
#include "rtf/Preserved.h"
#include "rtf/WriterDocument.h"

#include <QTextBlock>

#include <algorithm>
#include <cmath>

namespace quillstow::rtf::writer {

namespace {

QString familyOf(const QTextCharFormat& format, const QString& fallback)
{
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.front().isEmpty())
        return families.front();
    return fallback;
}

} // namespace

void DocumentWriter::writeRuns(const QTextBlock& block)
{
    QString openLink;
    bool linkOpen = false;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid())
            continue;
        const QString text = textOf(fragment);
        if (text.isEmpty())
            continue;
        const int formatIndex = fragment.charFormatIndex();
        const RunFormat& run = runFormat(fragment);
        if (run.shownOnly)
            continue; // the kept group it comes from holds it
        const QString href = run.href;
        // Neighbouring fragments with the same target share one field, so a half-bold link stays
        // one link. A fragment with another target, or none, must close the groups first, or its
        // text would fall inside the old link.
        if (linkOpen && href != openLink) {
            closeLink();
            linkOpen = false;
        }
        if (!href.isEmpty() && !linkOpen) {
            // The link's own formatting around the field too: readers take the field's from there.
            m_out->open();
            m_out->words(characterProperties(fragment.charFormat(), formatIndex));
            // The instruction's two groups are closed at once, while the outer group, the field,
            // its result and the group inside the result stay open: the four that closeLink()
            // ends. A change here must keep that count.
            m_out->open();
            m_out->word("field");
            m_out->destination("fldinst");
            m_out->open();
            m_out->text(run.instruction);
            m_out->close();
            m_out->close();
            m_out->open();
            m_out->word("fldrslt");
            m_out->open();
            openLink = href;
            linkOpen = true;
        }
        if (!run.plain) {
            const QTextCharFormat format = fragment.charFormat();
            // Start and end are written together, so a name marks the point before the fragment's
            // text, not a stretch of it. This precedes the kept-byte and picture branches because
            // they leave the loop pass early.
            for (const QString& name : format.anchorNames()) {
                m_out->destination("bkmkstart");
                m_out->text(name);
                m_out->close();
                m_out->destination("bkmkend");
                m_out->text(name);
                m_out->close();
            }
            // writeKept() declines when the fragment holds anything but object characters; the run
            // then goes on below and is written as a picture or as text.
            if ((format.hasProperty(preserved::kVerbatim) || format.hasProperty(preserved::kHiddenText))
                && writeKept(format, formatIndex, fragment.text()))
                continue;
            if (format.isImageFormat()) {
                // Equal pictures side by side share a format and so one fragment: three object
                // characters mean the picture is written three times.
                for (qsizetype i = 0; i < text.size(); ++i)
                    writeImage(format.toImageFormat());
                continue;
            }
        }
        const auto cached = m_characterCache.constFind(formatIndex);
        // characterProperties() looks in the cache as well; looking here first saves building the
        // fragment's QTextCharFormat on a hit.
        const QByteArray& properties = cached != m_characterCache.cend()
            ? *cached : characterProperties(fragment.charFormat(), formatIndex);
        if (properties.isEmpty()) {
            m_out->text(text);
            continue;
        }
        m_out->open();
        m_out->words(properties);
        m_out->text(text);
        m_out->close();
    }
    if (linkOpen)
        closeLink();
}

void DocumentWriter::closeLink()
{
    for (int group = 0; group < 4; ++group) // the result's run, the result, the field, its formatting
        m_out->close();
}

// The answer depends on the format alone, so the index can serve as key. The reference points into
// the cache: finish with it before the next call, which may add an entry.
const DocumentWriter::RunFormat& DocumentWriter::runFormat(const QTextFragment& fragment)
{
    const int index = fragment.charFormatIndex();
    const auto it = m_runCache.constFind(index);
    if (it != m_runCache.cend())
        return *it;
    const QTextCharFormat format = fragment.charFormat();
    RunFormat run;
    run.shownOnly = format.hasProperty(preserved::kShownOnly) && format.boolProperty(preserved::kShownOnly);
    run.href = format.isAnchor() ? format.anchorHref() : QString();
    if (!run.href.isEmpty()) {
        // The file's own instruction while it still leads where the link does.
        const QString kept = format.stringProperty(kLinkInstruction);
        if (!kept.isEmpty() && hyperlinkTarget(kept) == run.href) {
            run.instruction = kept;
        } else {
            // A quote inside the target would end the quoted argument early, so a"b becomes
            // HYPERLINK "a%22b".
            QString target = run.href;
            target.replace(u'"', QStringLiteral("%22"));
            run.instruction = QStringLiteral("HYPERLINK \"") + target + u'"';
        }
    }
    // Lets writeRuns() skip the bookmark, kept-byte and picture steps. A new property that needs
    // such a step has to be tested here too, or writeRuns() will pass over it.
    run.plain = format.anchorNames().isEmpty() && !format.hasProperty(preserved::kVerbatim)
        && !format.hasProperty(preserved::kHiddenText) && !format.isImageFormat();
    return *m_runCache.insert(index, run);
}

bool DocumentWriter::writeKept(const QTextCharFormat& format, int formatIndex, const QString& text)
{
    // Only object characters stand for kept bytes: typed text that took an anchor's
    // format is text.
    if (text.isEmpty() || !std::all_of(text.cbegin(), text.cend(),
                                       [](QChar c) { return c == QChar::ObjectReplacementCharacter; }))
        return false;
    for (qsizetype i = 0; i < text.size(); ++i)
        writeKeptOne(format, formatIndex);
    return true;
}

// Hidden text wins over kept bytes when a format has both. A group is opened only when there is
// formatting or \v to confine; otherwise the bytes go out bare. The closing test must stay equal
// to the opening one, or the braces no longer balance.
void DocumentWriter::writeKeptOne(const QTextCharFormat& format, int formatIndex)
{
    const QByteArray& properties = characterProperties(format, formatIndex);
    const QByteArray verbatim = format.property(preserved::kVerbatim).toByteArray();
    const QString hidden = format.property(preserved::kHiddenText).toString();
    if (!properties.isEmpty() || !hidden.isEmpty()) {
        m_out->open();
        m_out->words(properties);
    }
    if (!hidden.isEmpty()) {
        m_out->word("v");
        m_out->text(hidden);
    } else {
        m_out->raw(verbatim);
    }
    if (!properties.isEmpty() || !hidden.isEmpty())
        m_out->close();
}

// The control words of a character format, relative to \plain with the document's
// default font and size.
const QByteArray& DocumentWriter::characterProperties(const QTextFormat& anyFormat, int formatIndex)
{
    // The index alone finds the entry, so the format passed with it must be the one the document
    // has under that index.
    auto it = m_characterCache.constFind(formatIndex);
    if (it != m_characterCache.cend())
        return *it;
    const QTextCharFormat format = anyFormat.toCharFormat();
    QByteArray words;
    // INT_MIN means the word takes no number, which leaves 0 free as a real value, as in \cf0.
    auto add = [&words](const char* word, int value = INT_MIN) {
        words.append('\\');
        words.append(word);
        if (value != INT_MIN)
            words.append(QByteArray::number(value));
    };
    if (format.hasProperty(kCharacterStyle))
        add("cs", format.intProperty(kCharacterStyle));
    const int font = m_tables.fontIndex(familyOf(format, m_defaultFamily));
    if (font != m_tables.defaultFont())
        add("f", font);
    const double size = format.fontPointSize();
    if (size > 0 && halfPoints(size) != m_defaultHalfPoints)
        add("fs", halfPoints(size));
    if (format.fontWeight() >= QFont::DemiBold)
        add("b");
    if (format.fontItalic())
        add("i");
    const QTextCharFormat::UnderlineStyle underline = format.underlineStyle();
    UnderlineKind kind = kindOfQtUnderline(underline);
    // The file's own kind while the text still shows the line Qt draws for it.
    if (const int kept = format.intProperty(kUnderlineKind);
        kept > 0 && kept <= int(UnderlineKind::DoubleWave) && qtUnderline(UnderlineKind(kept)) == underline)
        kind = UnderlineKind(kept);
    if (kind != UnderlineKind::None)
        add(underlineWord(kind));
    if (format.fontStrikeOut())
        add(format.boolProperty(kDoubleStrike) ? "striked1" : "strike");
    if (format.boolProperty(kRightToLeftRun))
        add("rtlch");
    switch (format.verticalAlignment()) {
    case QTextCharFormat::AlignSuperScript: add("super"); break;
    case QTextCharFormat::AlignSubScript: add("sub"); break;
    default: break;
    }
    if (const qreal offset = format.baselineOffset(); offset != 0) {
        const int fontHalfPoints = size > 0 ? halfPoints(size) : m_defaultHalfPoints;
        const int raise = int(std::lround(offset * fontHalfPoints / 100));
        if (raise != 0)
            add(raise > 0 ? "up" : "dn", std::abs(raise));
    }
    if (const int stretch = format.fontStretch(); stretch > 0 && stretch != 100)
        add("charscalex", stretch);
    if (format.fontLetterSpacingType() == QFont::AbsoluteSpacing && format.fontLetterSpacing() != 0) {
        const int twips = wholeTwips(format.fontLetterSpacing());
        add("expnd", int(std::lround(twips / 5.0))); // for readers that take quarter points only
        add("expndtw", twips);
    }
    switch (format.fontCapitalization()) {
    case QFont::AllUppercase: add("caps"); break;
    case QFont::SmallCaps: add("scaps"); break;
    default: break;
    }
    // A foreground brush that paints wins over the automatic colour mark; with neither, no colour
    // word is written.
    if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush)
        add("cf", m_tables.colorIndex(format.foreground().color()));
    else if (format.boolProperty(kAutomaticColor))
        add("cf", 0);
    if (format.hasProperty(QTextFormat::BackgroundBrush) && format.background().style() != Qt::NoBrush)
        add("highlight", m_tables.colorIndex(format.background().color()));
    return *m_characterCache.insert(formatIndex, words);
}

} // namespace quillstow::rtf::writer
