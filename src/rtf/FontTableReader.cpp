#include "rtf/FontTableReader.h"

#include "rtf/Limits.h"

#include <QStringList>
#include <QVariantList>

#include <map>

namespace quillstow::rtf {

bool FontTableReader::word(Word word, int param)
{
    switch (word) {
    case Word::F:
        commit();
        m_number = param;
        m_entry = FontEntry{};
        return true;
    case Word::Fcharset: m_entry.charset = param; return true;
    case Word::Cpg: m_entry.codePage = param; return true;
    case Word::Fnil: case Word::Froman: case Word::Fswiss: case Word::Fmodern:
    case Word::Fscript: case Word::Fdecor: case Word::Ftech: case Word::Fbidi:
        m_entry.family = word;
        return true;
    default: return false;
    }
}

void FontTableReader::text(QStringView text)
{
    for (;;) {
        const qsizetype semicolon = text.indexOf(u';');
        const QStringView part = semicolon < 0 ? text : text.left(semicolon);
        if (m_entry.name.size() < limits::kMaxNameLength)
            m_entry.name += part;
        if (semicolon < 0)
            return;
        commit();
        text = text.sliced(semicolon + 1);
    }
}

void FontTableReader::commit()
{
    if (m_number < 0 && m_entry.name.isEmpty())
        return;
    if (m_tables.fonts.size() < limits::kMaxTableEntries || m_tables.fonts.contains(m_number)) {
        m_entry.name = m_entry.name.trimmed();
        m_tables.fonts.insert(m_number, m_entry);
        ++m_generation;
    }
    m_entry = FontEntry{};
    m_number = -1;
}

QVariant FontTableReader::kept() const
{
    if (m_bytes.isEmpty())
        return {};
    std::map<int, QString> fonts;
    for (auto it = m_tables.fonts.cbegin(); it != m_tables.fonts.cend(); ++it)
        fonts.emplace(it.key(), it->name);
    QVariantList numbers;
    QStringList names;
    for (const auto& [number, name] : fonts) {
        numbers.append(number);
        names.append(name);
    }
    return QVariantList{m_bytes, numbers, names};
}

} // namespace quillstow::rtf
