#include "GeneratedDocument.h"

#include <QColor>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

namespace quillstow::bench {
namespace {

constexpr int kListEvery = 500; // a short list after this many paragraphs
constexpr int kListItems = 5;

const QStringList& words()
{
    static const QStringList list = {
        u"lorem"_qs, u"ipsum"_qs, u"dolor"_qs, u"sit"_qs, u"amet"_qs, u"consectetur"_qs,
        u"adipiscing"_qs, u"elit"_qs, u"sed"_qs, u"do"_qs, u"eiusmod"_qs, u"tempor"_qs,
        u"incididunt"_qs, u"labore"_qs, u"café"_qs, u"naïve"_qs, u"Grüße"_qs, u"Привет"_qs,
        u"日本語"_qs, u"“quoted”"_qs,
    };
    return list;
}

const QStringList kFonts = {u"DejaVu Sans"_qs, u"DejaVu Serif"_qs, u"DejaVu Sans Mono"_qs,
                            u"Liberation Sans"_qs};
const QList<QColor> kColors = {QColor(0xc0, 0, 0), QColor(0, 0x70, 0xc0), QColor(0, 0x80, 0),
                               QColor(0x70, 0x30, 0xa0)};

} // namespace

void generateDocument(int paragraphs, QTextDocument& document)
{
    quint32 seed = 12345;
    auto next = [&seed](quint32 range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    const QStringList& vocabulary = words();
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    document.clear();
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    QTextList* list = nullptr;
    for (int p = 0; p < paragraphs; ++p) {
        QTextBlockFormat block;
        switch (next(8)) {
        case 0: block.setAlignment(Qt::AlignHCenter); break;
        case 1: block.setAlignment(Qt::AlignJustify); break;
        case 2: block.setLeftMargin(24); break;
        default: break;
        }
        if (p > 0)
            cursor.insertBlock(block);
        else
            cursor.setBlockFormat(block);
        if (p % kListEvery < kListItems) {
            if (!list)
                list = cursor.createList((p / kListEvery) % 2 ? QTextListFormat::ListDecimal
                                                              : QTextListFormat::ListDisc);
            else
                list->add(cursor.block());
        } else {
            list = nullptr;
        }
        const int runs = 2 + int(next(3));
        for (int r = 0; r < runs; ++r) {
            QString text;
            const int count = 1 + int(next(3));
            for (int w = 0; w < count; ++w)
                text += vocabulary[int(next(quint32(vocabulary.size())))] + u' ';
            QTextCharFormat format;
            switch (next(6)) {
            case 0: format.setFontWeight(QFont::Bold); break;
            case 1: format.setFontItalic(true); break;
            case 2: format.setFontUnderline(true); break;
            case 3: format.setForeground(kColors[int(next(quint32(kColors.size())))]); break;
            case 4: format.setFontFamilies({kFonts[int(next(quint32(kFonts.size())))]}); break;
            default: break;
            }
            if (next(10) == 0)
                format.setFontPointSize(14);
            cursor.insertText(text, format);
        }
        if (p == paragraphs / 2) {
            QTextTable* table = cursor.insertTable(20, 4);
            for (int cell = 0; cell < 80; ++cell)
                table->cellAt(cell / 4, cell % 4).firstCursorPosition().insertText(
                    vocabulary[cell % vocabulary.size()]);
            cursor.movePosition(QTextCursor::End);
        }
    }
    cursor.endEditBlock();
    document.setUndoRedoEnabled(undo);
}

} // namespace quillstow::bench
