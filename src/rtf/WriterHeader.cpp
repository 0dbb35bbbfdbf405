#include "rtf/WriterDocument.h"

namespace quillstow::rtf::writer {

void DocumentWriter::writeHeader()
{
    out_->open();
    out_->word("rtf", 1);
    out_->word("ansi");
    out_->word("ansicpg", 1252);
    out_->word("deff", 0);
    out_->word("uc", 1);
    out_->word("deftab", pixelsToTwips(document_.defaultTextOption().tabStopDistance()));
    out_->newline();

    out_->open();
    out_->word("fonttbl");
    const auto& fonts = tables_.fontNames();
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        out_->open();
        out_->word("f", int(i));
        out_->word("fnil");
        out_->word("fcharset", fonts[i] == u"Symbol" ? 2 : 0);
        out_->text(fonts[i]);
        out_->text(u";");
        out_->close();
    }
    out_->close();
    out_->newline();

    out_->open();
    out_->word("colortbl");
    out_->text(u";");
    for (const QRgb rgb : tables_.colors()) {
        out_->word("red", qRed(rgb));
        out_->word("green", qGreen(rgb));
        out_->word("blue", qBlue(rgb));
        out_->text(u";");
    }
    out_->close();
    out_->newline();

    if (!tables_.lists().empty())
        writeListTable();

    const QString title = document_.metaInformation(QTextDocument::DocumentTitle);
    if (!title.isEmpty()) {
        out_->open();
        out_->word("info");
        out_->open();
        out_->word("title");
        out_->text(title);
        out_->close();
        out_->close();
        out_->newline();
    }
}

} // namespace quillstow::rtf::writer
