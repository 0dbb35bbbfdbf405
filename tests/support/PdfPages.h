#pragma once

#include <QList>
#include <QProcess>
#include <QString>
#include <QXmlStreamReader>

#include <algorithm>

namespace quillstow::testing {

struct PdfWord {
    QString text;
    double x = 0;
    double y = 0;
    double height = 0; // as tall as its font is set
    double width = 0;
};

struct PdfPage {
    double width = 0;
    double height = 0;
    QList<PdfWord> words; // in the order the page's content draws them
    QString firstWord() const { return words.isEmpty() ? QString() : words.first().text; }
};

// The pages and words of a PDF as another program reads them: pdftotext's bounding boxes,
// in points from the paper's top left corner. pdftotext also lists text that a page's clip
// hides (lines of a paragraph that goes on to the next page, drawn and clipped away), so
// words outside the band between `top` and `bottom` points from the paper's edges are
// left out.
inline QList<PdfPage> pdfPages(const QString& path, double top = 0, double bottom = 0)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    process.waitForFinished(60000);
    QXmlStreamReader xml(process.readAllStandardOutput());
    QList<PdfPage> pages;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (xml.name() == u"page") {
            pages.append(PdfPage{attributes.value(QStringLiteral("width")).toDouble(), attributes.value(QStringLiteral("height")).toDouble(), {}});
        } else if (xml.name() == u"word" && !pages.isEmpty()) {
            const double x = attributes.value(QStringLiteral("xMin")).toDouble();
            const double y = attributes.value(QStringLiteral("yMin")).toDouble();
            const double height = attributes.value(QStringLiteral("yMax")).toDouble() - y;
            const double width = attributes.value(QStringLiteral("xMax")).toDouble() - x;
            const QString text = xml.readElementText();
            if (y >= top - 2 && y < pages.last().height - bottom)
                pages.last().words.append({text, x, y, height, width});
        }
    }
    return pages;
}

// A page's words as a reader goes through them: line by line from the top (words whose
// tops are within `tolerance` points of one another share a line), each line from the left.
inline QList<QList<PdfWord>> linesByPosition(const PdfPage& page, double tolerance = 3)
{
    QList<PdfWord> words = page.words;
    std::stable_sort(words.begin(), words.end(), [](const PdfWord& a, const PdfWord& b) { return a.y < b.y; });
    QList<QList<PdfWord>> lines;
    for (const PdfWord& word : words) {
        if (lines.isEmpty() || word.y - lines.last().first().y > tolerance)
            lines.append(QList<PdfWord>());
        lines.last().append(word);
    }
    for (QList<PdfWord>& line : lines)
        std::stable_sort(line.begin(), line.end(), [](const PdfWord& a, const PdfWord& b) { return a.x < b.x; });
    return lines;
}

} // namespace quillstow::testing
