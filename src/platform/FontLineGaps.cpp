#include "platform/FontLineGaps.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QRawFont>
#include <QSet>
#include <QtEndian>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <limits>

namespace quillstow::platform {
namespace {

// The fonts documents name most, whose metric-compatible faces come with the program.
const char* const kDocumentFamilies[] = {"Times New Roman", "Arial", "Courier New", "Calibri", "Cambria"};
// The PostScript core fonts, which converters such as pandoc name; their stand-ins come as
// Type 1 faces beside the OpenType ones.
const char* const kPostScriptFamilies[] = {"Helvetica", "Times", "Courier"};

constexpr quint32 tag(const char (&name)[5])
{
    return quint32(quint8(name[0])) << 24 | quint32(quint8(name[1])) << 16 | quint32(quint8(name[2])) << 8
        | quint32(quint8(name[3]));
}

// Lengths of the fields read from the two tables.
constexpr qsizetype kHheaLength = 10;
constexpr qsizetype kOs2Length = 78;
constexpr quint16 kUseTypoMetrics = 1 << 7;

struct FaceTables {
    qsizetype hhea = -1;
    qsizetype os2 = -1;
};

quint16 u16(QByteArrayView bytes, qsizetype at)
{
    return qFromBigEndian<quint16>(bytes.data() + at);
}

qint16 s16(QByteArrayView bytes, qsizetype at)
{
    return qFromBigEndian<qint16>(bytes.data() + at);
}

quint32 u32(QByteArrayView bytes, qsizetype at)
{
    return qFromBigEndian<quint32>(bytes.data() + at);
}

// Where the horizontal header and the OS/2 table start, when the bytes hold one face with
// both tables whole.
std::optional<FaceTables> tablesOf(QByteArrayView face)
{
    constexpr qsizetype kDirectory = 12;
    constexpr qsizetype kRecord = 16;
    if (face.size() < kDirectory)
        return std::nullopt;
    const quint32 version = u32(face, 0);
    if (version != 0x00010000 && version != tag("true") && version != tag("OTTO"))
        return std::nullopt;
    const qsizetype count = u16(face, 4);
    if (face.size() < kDirectory + count * kRecord)
        return std::nullopt;
    FaceTables tables;
    for (qsizetype index = 0; index < count; ++index) {
        const qsizetype record = kDirectory + index * kRecord;
        const quint32 name = u32(face, record);
        const qsizetype offset = u32(face, record + 8);
        const qsizetype length = u32(face, record + 12);
        if (offset > face.size() || length > face.size() - offset)
            continue;
        if (name == tag("hhea") && length >= kHheaLength)
            tables.hhea = offset;
        else if (name == tag("OS/2") && length >= kOs2Length)
            tables.os2 = offset;
    }
    if (tables.hhea < 0 || tables.os2 < 0)
        return std::nullopt;
    return tables;
}

// The family fontconfig resolves a document's font name to, as Qt's font database does.
QString resolvedFamily(const char* name)
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    QString family;
    FcChar8* value = nullptr;
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &value) == FcResultMatch)
        family = QString::fromUtf8(reinterpret_cast<const char*>(value));
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return family;
}

// The files of every style of a family that hold a face of their own.
QStringList filesOf(const QString& family)
{
    FcPattern* pattern = FcPatternCreate();
    const QByteArray name = family.toUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.constData()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    QStringList files;
    for (int index = 0; fonts && index < fonts->nfont; ++index) {
        FcChar8* file = nullptr;
        int face = 0;
        if (FcPatternGetString(fonts->fonts[index], FC_FILE, 0, &file) != FcResultMatch)
            continue;
        // A collection's faces share one file; none of the faces here come in one.
        if (FcPatternGetInteger(fonts->fonts[index], FC_INDEX, 0, &face) == FcResultMatch && face != 0)
            continue;
        files.append(QFile::decodeName(reinterpret_cast<const char*>(file)));
    }
    if (fonts)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return files;
}

} // namespace

std::optional<QByteArray> withWordProcessorLineGap(QByteArrayView face)
{
    const std::optional<FaceTables> tables = tablesOf(face);
    if (!tables)
        return std::nullopt;
    const quint16 selection = u16(face, tables->os2 + 62);
    const int winAscent = u16(face, tables->os2 + 74);
    const int winDescent = u16(face, tables->os2 + 76);
    // Typographic metrics, and faces with no Windows ones, are read alike by both.
    if ((selection & kUseTypoMetrics) || (winAscent == 0 && winDescent == 0))
        return std::nullopt;
    const int ascender = s16(face, tables->hhea + 4);
    const int descender = s16(face, tables->hhea + 6);
    const int lineGap = s16(face, tables->hhea + 8);
    const int gap = std::clamp(ascender - descender + lineGap - (winAscent + winDescent), 0,
                               int(std::numeric_limits<qint16>::max()));
    if (gap == lineGap)
        return std::nullopt;
    QByteArray patched = face.toByteArray();
    qToBigEndian<qint16>(qint16(gap), patched.data() + tables->hhea + 8);
    return patched;
}

std::optional<QByteArray> withHeaderLineHeight(QByteArrayView face)
{
    const std::optional<FaceTables> tables = tablesOf(face);
    if (!tables)
        return std::nullopt;
    const int ascender = s16(face, tables->hhea + 4);
    const int descender = s16(face, tables->hhea + 6);
    if (ascender <= 0 || descender > 0 || (u16(face, tables->os2 + 62) & kUseTypoMetrics))
        return std::nullopt;
    if (u16(face, tables->os2 + 74) == ascender && u16(face, tables->os2 + 76) == -descender)
        return std::nullopt;
    QByteArray patched = face.toByteArray();
    qToBigEndian<quint16>(quint16(ascender), patched.data() + tables->os2 + 74);
    qToBigEndian<quint16>(quint16(-descender), patched.data() + tables->os2 + 76);
    return patched;
}

std::optional<QByteArray> withFamilyName(QByteArrayView face, const QString& family, const QString& style)
{
    constexpr qsizetype kDirectory = 12;
    constexpr qsizetype kRecord = 16;
    if (!tablesOf(face))
        return std::nullopt;
    // A name table of its own, the Windows platform's names in Unicode only.
    const QString names[] = {family, style, family + u' ' + style, QString(family + style).remove(u' ')};
    constexpr quint16 kNameIds[] = {1, 2, 4, 6};
    QByteArray table(6 + 12 * 4, '\0');
    qToBigEndian<quint16>(4, table.data() + 2);
    qToBigEndian<quint16>(quint16(table.size()), table.data() + 4);
    QByteArray strings;
    for (int index = 0; index < 4; ++index) {
        char* record = table.data() + 6 + 12 * index;
        const quint16 fields[] = {3, 1, 0x409, kNameIds[index]};
        for (int field = 0; field < 4; ++field)
            qToBigEndian<quint16>(fields[field], record + 2 * field);
        qToBigEndian<quint16>(quint16(names[index].size() * 2), record + 8);
        qToBigEndian<quint16>(quint16(strings.size()), record + 10);
        for (const QChar c : names[index]) {
            strings.append(char(c.unicode() >> 8));
            strings.append(char(c.unicode() & 0xff));
        }
    }
    table += strings;
    // It goes at the end, the directory pointing there; the old one stays, unread.
    QByteArray patched = face.toByteArray();
    while (patched.size() % 4 != 0)
        patched.append('\0');
    const qsizetype at = patched.size();
    patched += table;
    const qsizetype count = u16(face, 4);
    for (qsizetype index = 0; index < count; ++index) {
        char* record = patched.data() + kDirectory + index * kRecord;
        if (u32(patched, kDirectory + index * kRecord) != tag("name"))
            continue;
        qToBigEndian<quint32>(quint32(at), record + 8);
        qToBigEndian<quint32>(quint32(table.size()), record + 12);
        return patched;
    }
    return std::nullopt;
}

namespace {

// The family the stand-ins of a PostScript core font are added as: the system's own faces of
// `family` come as Type 1 faces too, which Qt would take before any face added for it.
QString standInFamily(const QString& family)
{
    return family + u" (document lines)"_qs;
}

// Adds the faces of `family` to Qt's font database again, each as `patch` makes it (those it
// makes anything of), named `as`.
void addPatched(const QString& family, std::optional<QByteArray> (*patch)(QByteArrayView), const QString& as)
{
    for (const QString& path : filesOf(family)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Mapped, so that faces left as they are cost only the pages of their tables.
        const uchar* bytes = file.map(0, file.size());
        if (!bytes)
            continue;
        const QByteArrayView face(bytes, file.size());
        std::optional<QByteArray> patched = patch(face);
        if (patched && as != family)
            patched = withFamilyName(*patched, as, QRawFont(face.toByteArray(), 12).styleName());
        file.unmap(const_cast<uchar*>(bytes));
        if (patched)
            QFontDatabase::addApplicationFontFromData(*patched);
    }
}

// The stand-ins added for the PostScript core fonts' faces, by the family they stand in for.
QHash<QString, QString>& standIns()
{
    static QHash<QString, QString> families;
    return families;
}

} // namespace

void useWordProcessorLineGaps()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // A face added for a family and style the database already lists takes that entry
    // over; added before the system's faces are listed, it would be the one replaced.
    QFontDatabase::families();
    QSet<QString> families;
    for (const char* name : kDocumentFamilies)
        families.insert(resolvedFamily(name));
    families.remove(QString());
    QSet<QString> postScript;
    for (const char* name : kPostScriptFamilies)
        postScript.insert(resolvedFamily(name));
    for (const QString& family : std::as_const(families)) {
        if (!postScript.contains(family))
            addPatched(family, withWordProcessorLineGap, family);
    }
    for (const char* name : kPostScriptFamilies) {
        const QString family = resolvedFamily(name);
        if (family.isEmpty())
            continue;
        if (!QFontDatabase::hasFamily(standInFamily(family)))
            addPatched(family, withHeaderLineHeight, standInFamily(family));
        if (QFontDatabase::hasFamily(standInFamily(family)))
            standIns().insert(family, standInFamily(family));
    }
}

QString lineHeightStandIn(const QString& family)
{
    if (standIns().isEmpty() || family.isEmpty())
        return {};
    static QHash<QString, QString> resolved; // fontconfig is asked once a name
    auto known = resolved.find(family);
    if (known == resolved.end())
        known = resolved.insert(family, standIns().value(resolvedFamily(family.toUtf8().constData())));
    return *known;
}

} // namespace quillstow::platform
