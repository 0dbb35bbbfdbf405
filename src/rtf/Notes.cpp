#include "rtf/Notes.h"

#include "rtf/Preserved.h"

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace quillstow::rtf {
namespace {

template <typename Visit>
void forEachAnchor(const QTextDocument& document, int from, int to, Visit visit)
{
    const QTextBlock last = document.findBlock(to);
    for (QTextBlock block = document.findBlock(from); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.position() + fragment.length() <= from || fragment.position() >= to)
                continue;
            const QTextCharFormat format = fragment.charFormat();
            if (!isNoteAnchor(format))
                continue;
            const QString text = fragment.text();
            for (qsizetype i = 0; i < text.size(); ++i) {
                const int position = fragment.position() + int(i);
                if (text[i] == QChar::ObjectReplacementCharacter && position >= from && position < to
                    && !visit(position, format))
                    return;
            }
        }
        if (block == last)
            return;
    }
}

} // namespace

bool isEndnoteGroup(QByteArrayView group)
{
    const qsizetype text = group.indexOf('{', 1);
    const QByteArrayView words = text < 0 ? group : group.first(text);
    for (qsizetype at = words.indexOf("\\ftnalt"); at >= 0; at = words.indexOf("\\ftnalt", at + 1)) {
        const qsizetype after = at + 7;
        if (after >= words.size() || !std::isalpha(std::uint8_t(words[after])))
            return true;
    }
    return false;
}

bool isNoteAnchor(const QTextCharFormat& format)
{
    return format.hasProperty(preserved::kNoteMark) && format.hasProperty(preserved::kVerbatim)
        && format.objectType() == QTextFormat::NoObject;
}

namespace {

// The document's few formats tell whether any note can be there at all: most documents
// have none, and a look at each of their fragments takes a while on a long one.
bool mayHoldNotes(const QTextDocument& document)
{
    const QList<QTextFormat> formats = document.allFormats();
    return std::any_of(formats.cbegin(), formats.cend(), [](const QTextFormat& format) {
        return format.isCharFormat() && isNoteAnchor(format.toCharFormat());
    });
}

// Ranges shorter than this are looked through at once: typing asks of one character.
constexpr int kLongRange = 10000;

} // namespace

std::vector<Note> notesOf(const QTextDocument& document)
{
    if (!mayHoldNotes(document))
        return {};
    std::vector<Note> notes;
    forEachAnchor(document, 0, document.characterCount(), [&notes](int position, const QTextCharFormat& format) {
        const QByteArray group = format.property(preserved::kVerbatim).toByteArray();
        notes.push_back({position, format.property(preserved::kNoteMark).toString(), format.toolTip(), group,
                         isEndnoteGroup(group)});
        return true;
    });
    return notes;
}

bool holdsNote(const QTextDocument& document, int from, int to)
{
    if (to - from > kLongRange && !mayHoldNotes(document))
        return false;
    bool found = false;
    forEachAnchor(document, from, to, [&found](int, const QTextCharFormat&) {
        found = true;
        return false;
    });
    return found;
}

} // namespace quillstow::rtf
