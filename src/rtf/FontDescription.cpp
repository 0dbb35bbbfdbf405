#include "rtf/FontDescription.h"

#include <QFontDatabase>
#include <QRawFont>

namespace quillstow::rtf {
namespace {

// The PANOSE bytes sit at this offset of a face's OS/2 table.
constexpr qsizetype kPanoseOffset = 32;
constexpr qsizetype kPanoseLength = 10;

const char* familyOfGenericName(const QString& name)
{
    const QString generic = name.toLower();
    if (generic == u"serif")
        return "froman";
    if (generic == u"sans-serif" || generic == u"sans serif" || generic == u"sans")
        return "fswiss";
    if (generic == u"monospace")
        return "fmodern";
    if (generic == u"cursive")
        return "fscript";
    if (generic == u"fantasy")
        return "fdecor";
    return nullptr;
}

// The family word a face's PANOSE classification gives, or nullptr when it tells none.
const char* familyOfPanose(QByteArrayView panose)
{
    if (panose.size() < kPanoseLength)
        return nullptr;
    const auto familyType = std::uint8_t(panose[0]);
    const auto serifStyle = std::uint8_t(panose[1]);
    const auto proportion = std::uint8_t(panose[3]);
    switch (familyType) {
    case 2: // Latin text
        if (proportion == 9)
            return "fmodern";
        if (serifStyle >= 2 && serifStyle <= 10)
            return "froman";
        if (serifStyle >= 11 && serifStyle <= 15)
            return "fswiss";
        return nullptr;
    case 3: return "fscript"; // hand written
    case 4: return "fdecor";
    case 5: return "ftech"; // symbols
    default: return nullptr;
    }
}

} // namespace

FontDescription describeFont(const QString& family, Fonts fonts)
{
    FontDescription description;
    if (family.compare(u"Symbol", Qt::CaseInsensitive) == 0) {
        description.family = "ftech";
        description.charset = 2;
    }
    if (const char* generic = familyOfGenericName(family))
        description.family = generic;
    if (fonts != Fonts::Installed)
        return description;

    // The face the text is drawn in here: another program without this family falls back
    // to one like it, so the text looks there as it does here.
    const QRawFont face = QRawFont::fromFont(QFont(family));
    if (!face.isValid())
        return description;
    const QString drawn = face.familyName();
    description.pitch = QFontDatabase::isFixedPitch(drawn) ? 1 : 2;
    const QByteArray os2 = face.fontTable("OS/2");
    const QByteArrayView panose = os2.size() >= kPanoseOffset + kPanoseLength
        ? QByteArrayView(os2).sliced(kPanoseOffset, kPanoseLength)
        : QByteArrayView();
    const bool symbolsOnly = QFontDatabase::writingSystems(drawn) == QList{QFontDatabase::Symbol};
    if (description.family == FontDescription().family) {
        if (const char* fromPanose = familyOfPanose(panose))
            description.family = fromPanose;
        else if (symbolsOnly)
            description.family = "ftech";
        else if (description.pitch == 1)
            description.family = "fmodern";
    }
    // PANOSE names one face: it is written only when that face is the one asked for.
    if (!panose.isEmpty() && panose[0] != 0 && drawn.compare(family, Qt::CaseInsensitive) == 0)
        description.panose = panose.toByteArray();
    return description;
}

} // namespace quillstow::rtf
