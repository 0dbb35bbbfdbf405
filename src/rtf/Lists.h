#pragma once

#include "rtf/ControlWords.h"
#include "rtf/Limits.h"
#include "rtf/ReaderState.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QTextListFormat>

#include <array>
#include <optional>

namespace quillstow::rtf {

// A number as a list level of this style shows it ("iv", "D", "12").
QString listNumberText(int value, QTextListFormat::Style style);

// The lists a document defines: \listtable levels, reached through \listoverridetable's
// \ls numbers, and the older per-paragraph \pn definitions.
class ListTable final {
public:
    // \listtable
    void beginList() { m_current = List{}; }
    void setListId(int id) { m_current.id = id; }
    void endList();
    void beginLevel();
    void levelWord(Word word, int param);
    void levelText(QStringView text);

    // \listoverridetable
    void beginOverride()
    {
        m_overrideList = 0, m_overrideNumber = 0, m_overrideLevel = -1;
        m_restarts.fill(-1);
    }
    // \lfolevel: the override of the next level, which may start it at a number of its own.
    void beginOverrideLevel() { m_overrideLevel = std::min(m_overrideLevel + 1, limits::kMaxListLevels - 1); }
    void overrideWord(Word word, int param);
    void endOverride();

    // The file's \listtable and \listoverridetable groups, kept to be written back as they came.
    void keepTable(QByteArray group) { m_keptTable = std::move(group); }
    void keepOverrideTable(QByteArray group) { m_keptOverrides = std::move(group); }
    const QByteArray& keptTable() const { return m_keptTable; }
    const QByteArray& keptOverrideTable() const { return m_keptOverrides; }
    // True when the lists read keep the file's \ls numbers (kListOverride).
    bool keepsNumbers() const { return !m_keptTable.isEmpty() && !m_keptOverrides.isEmpty(); }

    // The format for paragraphs with \lsN\ilvlM; a bullet list when nothing defines it, and
    // ListStyleUndefined for a level without a marker. A level text that shows more than
    // the level's own number between a prefix and a suffix ("1.1.") is kept whole as
    // kListLevelText.
    QTextListFormat format(int override, int level) const;

    // Where paragraphs with \lsN\ilvlM stand in their list; nothing when they stand in none
    // (a level that shows no marker, as headings in an outline list).
    std::optional<ListPlacement> placement(int override, int level) const;

    // The last \listtext marker: what a list that nothing defines shows ("10.").
    void setMarkerText(const QString& text) { m_marker = text; }
    void appendMarkerText(QStringView text)
    {
        if (m_marker.size() < limits::kMaxMarkerLength)
            m_marker += text;
    }

    // \pn: the key of an older list definition, to use in place of \ls (always negative).
    int oldStyleList(QTextListFormat::Style style, int level, int start, const QString& before,
                     const QString& after);

private:
    struct Level {
        int numberFormat = codes::kLevelBullet;
        int start = 1;         // \levelstartat
        QString text;          // \leveltext: length, then characters and level placeholders
        std::optional<int> leftIndent;  // \li
        std::optional<int> firstIndent; // \fi
    };
    // The level paragraphs with \lsN\ilvlM take their marker from, if a list defines it;
    // `level` becomes the one whose definition that is (the last, for a level past it).
    const Level* definedLevel(int override, int& level) const;
    struct OldStyle {
        QTextListFormat::Style style;
        int start;
        QString before; // \pntxtb
        QString after;  // \pntxta
    };
    struct List {
        int id = 0;
        QList<Level> levels;
    };

    QHash<int, List> m_lists;     // by \listid
    QHash<int, int> m_overrides;  // \ls to \listid
    QHash<int, int> m_startsAt;   // \ls * kMaxListLevels + level to the number it starts at
    QHash<QString, int> m_oldStyle; // the definition, spelt out, to key
    QHash<int, OldStyle> m_oldStyleById;
    List m_current;
    QString m_marker;
    int m_overrideList = 0;
    int m_overrideNumber = 0;
    int m_overrideLevel = -1;
    std::array<int, limits::kMaxListLevels> m_restarts{};
    QByteArray m_keptTable;
    QByteArray m_keptOverrides;
};

} // namespace quillstow::rtf
