#pragma once

#include "rtf/ControlWords.h"

#include <QString>
#include <QTextListFormat>

namespace quillstow::rtf {

class ListTable;
struct ParaState;

// \pn: an older list definition, given inside the paragraph it describes.
class OldListReader final {
public:
    void begin() { *this = OldListReader{}; }
    void word(Word word, int param);
    // \pntxtb and \pntxta: the text before and after the number.
    void textBefore(QStringView text);
    void textAfter(QStringView text);
    // The paragraph the \pn group stands in takes the list.
    void finish(ParaState& paragraph, ListTable& lists) const;

private:
    // Longer texts around a number are no marker.
    static constexpr int kMaxAround = 32;

    QTextListFormat::Style m_style = QTextListFormat::ListStyleUndefined;
    int m_level = 0;
    int m_start = 1;
    bool m_continues = false; // \pnlvlcont: in the list, without a number
    QString m_before;
    QString m_after;
};

} // namespace quillstow::rtf
