#pragma once

// What LibreOffice made of a document, in the terms a person compares two readings by:
// each paragraph of the body with its style, list, indents, breaks and fields, and each
// character with its formatting. Built from LibreOffice's flat ODF (`--convert-to fodt`)
// and its text export, which alone shows the numbers and bullets of list items.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

namespace fidelity {

// Feature name to value; an absent feature reads as empty.
using Features = QMap<QString, QString>;

struct Paragraph {
    QString text;
    Features features;        // "style", "list number", "indent", "break", "fields", ...
    QList<int> characterFormats; // one per character of `text`: an index into Reading::formats
};

struct Reading {
    Features document;             // "page": size, margins and orientation of the first page
    QList<Paragraph> paragraphs;   // the body's, in reading order; a text box's before its anchor's
    QList<Features> formats;       // distinct character formats: "bold", "underline", "size", ...
};

// `flatOdf` is LibreOffice's flat ODF of a file; `text` its text export of the same file
// (UTF-8), from which list items take their numbering text.
Reading readLibreOffice(const QByteArray& flatOdf, const QByteArray& text);

// A length as LibreOffice writes it ("0.5in", "1.27cm", "12pt") in twips; 0 when empty.
int twips(const QString& length);

} // namespace fidelity
