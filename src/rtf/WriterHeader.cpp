#include "rtf/Preserved.h"
#include "rtf/WriterDocument.h"

#include "rtf/PageSetup.h"

#include <utility>

namespace quillstow::rtf::writer {

Tables::Tables(const QTextFrameFormat& root, const QString& defaultFamily)
{
    const QVariantList kept = root.property(preserved::kFontTable).toList();
    if (kept.size() == 3) {
        keptFonts_ = kept[0].toByteArray();
        const QVariantList numbers = kept[1].toList();
        const QStringList names = kept[2].toStringList();
        defaultFont_ = root.intProperty(preserved::kDefaultFont);
        for (qsizetype i = 0; i < numbers.size() && i < names.size(); ++i) {
            const int number = numbers[i].toInt();
            nextFont_ = qMax(nextFont_, number + 1);
            // The default font's name stands for it; otherwise the first font of a name.
            if (number == defaultFont_ || !fonts_.contains(names[i]))
                fonts_.insert(names[i], number);
        }
    }
    if (keptFonts_.isEmpty())
        defaultFont_ = fontIndex(defaultFamily);
    else if (!fonts_.contains(defaultFamily))
        fonts_.insert(defaultFamily, defaultFont_); // text without a font of its own
    const QVariantList colors = root.property(preserved::kColorTable).toList();
    for (const QVariant& entry : colors) {
        const QColor color = entry.value<QColor>();
        const int index = int(colorEntries_.size());
        colorEntries_.push_back(color);
        if (index > 0 && color.isValid() && !colors_.contains(color.rgb() & 0xffffff))
            colors_.insert(color.rgb() & 0xffffff, index);
    }
    if (colorEntries_.empty())
        colorEntries_.push_back(QColor()); // the automatic colour
}

void DocumentWriter::writeHeader()
{
    const QTextFrameFormat root = document_.rootFrame()->frameFormat();
    out_->open();
    out_->word("rtf", 1);
    out_->word("ansi");
    out_->word("ansicpg", root.hasProperty(preserved::kCodePage) ? root.intProperty(preserved::kCodePage) : 1252);
    out_->word("deff", tables_.defaultFont());
    out_->word("uc", 1);
    out_->word("deftab", pixelsToTwips(document_.defaultTextOption().tabStopDistance()));
    out_->newline();

    const QByteArray& keptFonts = tables_.keptFonts();
    if (!keptFonts.isEmpty() && keptFonts.endsWith('}')) {
        out_->raw(QByteArrayView(keptFonts).chopped(1));
    } else {
        out_->open();
        out_->word("fonttbl");
    }
    for (const auto& [number, name] : tables_.newFonts()) {
        out_->open();
        out_->word("f", number);
        out_->word("fnil");
        out_->word("fcharset", name == u"Symbol" ? 2 : 0);
        out_->text(name);
        out_->text(u";");
        out_->close();
    }
    out_->close();
    out_->newline();

    out_->open();
    out_->word("colortbl");
    for (const QColor& color : tables_.colors()) {
        if (color.isValid()) {
            out_->word("red", color.red());
            out_->word("green", color.green());
            out_->word("blue", color.blue());
        }
        out_->text(u";");
    }
    out_->close();
    out_->newline();

    if (!tables_.lists().empty())
        writeListTable();

    // What the file held before its text and the writer does not make: the style sheet,
    // document and first section formatting, headers and footers, ... (Preserved.h). A
    // selection is not the document: these and the title stay behind.
    const QByteArray kept = wholeDocument_ ? root.property(preserved::kDocumentGroups).toByteArray() : QByteArray();
    if (!kept.isEmpty()) {
        out_->raw(kept);
        out_->newline();
    }

    const QString title = wholeDocument_ ? document_.metaInformation(QTextDocument::DocumentTitle) : QString();
    if (!title.isEmpty() && !kept.contains("{\\info")) {
        out_->open();
        out_->word("info");
        out_->open();
        out_->word("title");
        out_->text(title);
        out_->close();
        out_->close();
        out_->newline();
    }
    writePageSetup();
}

void DocumentWriter::writePageSetup()
{
    const PageSetup page = pageSetupOf(document_);
    if (page == PageSetup())
        return;
    const std::pair<const char*, std::optional<int>> lengths[] = {
        {"paperw", page.paperWidth}, {"paperh", page.paperHeight}, {"margl", page.marginLeft},
        {"margr", page.marginRight}, {"margt", page.marginTop},    {"margb", page.marginBottom},
    };
    for (const auto& [name, value] : lengths) {
        if (value)
            out_->word(name, *value);
    }
    if (page.landscape)
        out_->word("landscape");
    out_->newline();
}

} // namespace quillstow::rtf::writer
