#pragma once

#include "rtf/ControlWords.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QTextListFormat>

namespace quillstow::rtf {

// The lists a document defines: \listtable levels, reached through \listoverridetable's
// \ls numbers, and the older per-paragraph \pn definitions.
class ListTable final {
public:
    // \listtable
    void beginList() { current_ = List{}; }
    void setListId(int id) { current_.id = id; }
    void endList();
    void beginLevel();
    void levelWord(Word word, int param);
    void levelText(QStringView text);

    // \listoverridetable
    void beginOverride() { overrideList_ = 0, overrideNumber_ = 0; }
    void overrideWord(Word word, int param);
    void endOverride();

    // The format for paragraphs with \lsN\ilvlM; a bullet list when nothing defines it, and
    // ListStyleUndefined for a level without a marker.
    QTextListFormat format(int override, int level) const;

    // \pn: the key of an older list definition, to use in place of \ls (always negative).
    int oldStyleList(QTextListFormat::Style style, int level);

private:
    struct Level {
        int numberFormat = 23; // bullet
        QString text;          // \leveltext: length, then characters and level placeholders
    };
    struct List {
        int id = 0;
        QList<Level> levels;
    };

    QHash<int, List> lists_;     // by \listid
    QHash<int, int> overrides_;  // \ls to \listid
    QHash<qint64, int> oldStyle_; // (style, level) to key
    QHash<int, QTextListFormat::Style> oldStyleById_;
    List current_;
    int overrideList_ = 0;
    int overrideNumber_ = 0;
};

} // namespace quillstow::rtf
