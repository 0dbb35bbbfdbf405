#include "rtf/ControlWords.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace quillstow::rtf {
namespace {

struct Entry {
    std::string_view name;
    WordInfo info;
};

constexpr Entry flag(std::string_view name, Word word) { return {name, {word, WordKind::Flag, 0}}; }
constexpr Entry toggle(std::string_view name, Word word) { return {name, {word, WordKind::Toggle, 1}}; }
constexpr Entry value(std::string_view name, Word word, int defaultParam = 0)
{
    return {name, {word, WordKind::Value, defaultParam}};
}
constexpr Entry dest(std::string_view name, Word word) { return {name, {word, WordKind::Destination, 0}}; }
constexpr Entry symbol(std::string_view name, Word word) { return {name, {word, WordKind::Symbol, 0}}; }

// Every control word the reader acts on. Destinations that are only skipped are listed too,
// so their text never leaks even when a writer leaves out the \* in front of them.
constexpr Entry kUnsorted[]{
    value("rtf", Word::Rtf, 1), flag("ansi", Word::Ansi), value("ansicpg", Word::Ansicpg, 1252),
    flag("mac", Word::Mac), flag("pc", Word::Pc), flag("pca", Word::Pca), value("deff", Word::Deff),
    value("uc", Word::Uc, 1), value("u", Word::U), value("bin", Word::Bin),
    value("deftab", Word::Deftab, 720),

    dest("fonttbl", Word::Fonttbl), dest("colortbl", Word::Colortbl),
    dest("stylesheet", Word::Stylesheet), dest("info", Word::Info), dest("title", Word::Title),
    dest("header", Word::Header), dest("footer", Word::Footer), dest("footnote", Word::Footnote),
    dest("object", Word::Object), dest("themedata", Word::Themedata),
    dest("datastore", Word::Datastore), dest("latentstyles", Word::Latentstyles),
    dest("generator", Word::Generator), dest("pict", Word::Pict), dest("field", Word::Field),
    dest("fldinst", Word::Fldinst), dest("fldrslt", Word::Fldrslt),
    dest("listtable", Word::Listtable), dest("list", Word::List),
    dest("listlevel", Word::Listlevel), dest("leveltext", Word::Leveltext),
    dest("levelnumbers", Word::Levelnumbers), dest("listoverridetable", Word::Listoverridetable),
    dest("listoverride", Word::Listoverride), dest("listtext", Word::Listtext),
    dest("pntext", Word::Pntext), dest("pn", Word::Pn), dest("shppict", Word::Shppict),
    dest("nonshppict", Word::Nonshppict), dest("shp", Word::Shp), dest("shpinst", Word::Shpinst),
    dest("shprslt", Word::Shprslt), dest("sp", Word::Sp), dest("sn", Word::Sn),
    dest("sv", Word::Sv), dest("nesttableprops", Word::Nesttableprops),
    dest("nonesttables", Word::Nonesttables), dest("falt", Word::Falt),
    dest("panose", Word::Panose), dest("listname", Word::Listname),
    dest("bkmkstart", Word::Bkmkstart), dest("bkmkend", Word::Bkmkend), dest("xe", Word::Xe),
    dest("tc", Word::Tc), dest("rxe", Word::Rxe), dest("annotation", Word::Annotation),
    dest("atnid", Word::Atnid), dest("atnauthor", Word::Atnauthor),
    dest("comment", Word::Comment), dest("docvar", Word::Docvar),
    dest("template", Word::Template), dest("filetbl", Word::Filetbl),
    dest("revtbl", Word::Revtbl), dest("rsidtbl", Word::Rsidtbl), dest("mmathPr", Word::Mmathpr),
    dest("pgdsctbl", Word::Pgdsctbl), dest("operator", Word::Operator),
    dest("company", Word::Company), dest("subject", Word::Subject), dest("author", Word::Author),
    dest("keywords", Word::Keywords), dest("doccomm", Word::Doccomm),
    dest("userprops", Word::Userprops), dest("ftnsep", Word::Ftnsep),
    dest("ftnsepc", Word::Ftnsepc), dest("aftnsep", Word::Aftnsep),
    dest("aftnsepc", Word::Aftnsepc), dest("headerl", Word::Headerl),
    dest("headerr", Word::Headerr), dest("headerf", Word::Headerf),
    dest("footerl", Word::Footerl), dest("footerr", Word::Footerr),
    dest("footerf", Word::Footerf), dest("objdata", Word::Objdata),
    dest("passwordhash", Word::Passwordhash), dest("protusertbl", Word::Protusertbl),
    dest("background", Word::Background), dest("result", Word::Result), dest("private", Word::Skipped),
    dest("xmlnstbl", Word::Skipped), dest("wgrffmtfilter", Word::Skipped),
    dest("listpicture", Word::Skipped), dest("pgptbl", Word::Skipped),
    dest("colorschememapping", Word::Skipped), dest("fchars", Word::Skipped),
    dest("lchars", Word::Skipped), dest("pnseclvl", Word::Skipped),
    dest("printim", Word::Skipped), dest("buptim", Word::Skipped),
    dest("creatim", Word::Skipped), dest("revtim", Word::Skipped),
    dest("hlinkbase", Word::Skipped), dest("manager", Word::Skipped),
    dest("category", Word::Skipped), dest("blipuid", Word::Skipped),
    dest("mhtmltag", Word::Skipped), dest("htmltag", Word::Skipped),

    value("f", Word::F), value("fcharset", Word::Fcharset), value("cpg", Word::Cpg),
    flag("fnil", Word::Fnil), flag("froman", Word::Froman), flag("fswiss", Word::Fswiss),
    flag("fmodern", Word::Fmodern), flag("fscript", Word::Fscript), flag("fdecor", Word::Fdecor),
    flag("ftech", Word::Ftech), flag("fbidi", Word::Fbidi), value("red", Word::Red),
    value("green", Word::Green), value("blue", Word::Blue),

    flag("plain", Word::Plain), toggle("b", Word::B), toggle("i", Word::I), toggle("ul", Word::Ul),
    flag("ulnone", Word::Ulnone), toggle("uld", Word::Uld), toggle("uldash", Word::Uldash),
    toggle("uldashd", Word::Uldashd), toggle("uldashdd", Word::Uldashdd),
    toggle("uldb", Word::Uldb), toggle("ulth", Word::Ulth), toggle("ulw", Word::Ulw),
    toggle("ulwave", Word::Ulwave), toggle("ulhwave", Word::Ulhwave),
    toggle("ululdbwave", Word::Ululdbwave), toggle("ulthd", Word::Ulthd),
    toggle("ulthdash", Word::Ulthdash), toggle("ulthdashd", Word::Ulthdashd),
    toggle("ulthdashdd", Word::Ulthdashdd), toggle("ulldash", Word::Ulldash),
    toggle("ulthldash", Word::Ulthldash), toggle("strike", Word::Strike),
    toggle("striked", Word::Striked), flag("super", Word::Super), flag("sub", Word::Sub),
    flag("nosupersub", Word::Nosupersub), value("up", Word::Up, 6), value("dn", Word::Dn, 6),
    value("fs", Word::Fs, 24), value("cf", Word::Cf), value("cb", Word::Cb),
    value("highlight", Word::Highlight), value("chcbpat", Word::Chcbpat),
    toggle("caps", Word::Caps), toggle("scaps", Word::Scaps), toggle("v", Word::V),
    value("charscalex", Word::Charscalex, 100), value("expnd", Word::Expnd),
    value("expndtw", Word::Expndtw),

    value("paperw", Word::Paperw, 12240), value("paperh", Word::Paperh, 15840),
    value("margl", Word::Margl, 1800), value("margr", Word::Margr, 1800),
    value("margt", Word::Margt, 1440), value("margb", Word::Margb, 1440),
    flag("landscape", Word::Landscape),

    flag("par", Word::Par), flag("pard", Word::Pard), flag("line", Word::Line),
    flag("page", Word::Page), flag("column", Word::Column), flag("sect", Word::Sect), flag("ql", Word::Ql),
    flag("qc", Word::Qc), flag("qr", Word::Qr), flag("qj", Word::Qj), value("li", Word::Li),
    value("ri", Word::Ri), value("fi", Word::Fi), value("sb", Word::Sb), value("sa", Word::Sa),
    value("sl", Word::Sl), value("slmult", Word::Slmult), value("tx", Word::Tx),
    value("tb", Word::Tb), flag("tqr", Word::Tqr), flag("tqc", Word::Tqc),
    flag("tqdec", Word::Tqdec), flag("pagebb", Word::Pagebb), flag("widctlpar", Word::Widctlpar),
    flag("nowidctlpar", Word::Nowidctlpar), flag("keep", Word::Keep), flag("keepn", Word::Keepn),
    flag("contextualspace", Word::Contextualspace),
    value("ls", Word::Ls),
    value("ilvl", Word::Ilvl), flag("intbl", Word::Intbl), value("itap", Word::Itap, 1),
    flag("cell", Word::Cell), flag("row", Word::Row), flag("trowd", Word::Trowd),
    value("cellx", Word::Cellx), flag("nestcell", Word::Nestcell),
    flag("nestrow", Word::Nestrow), value("lin", Word::Lin), value("rin", Word::Rin),
    value("outlinelevel", Word::Outlinelevel), value("s", Word::S), value("cs", Word::Cs),

    value("shading", Word::Shading), value("cfpat", Word::Cfpat),
    dest("shptxt", Word::Shptxt), dest("dptxbxtext", Word::Dptxbxtext),
    value("shpleft", Word::Shpleft), value("shpright", Word::Shpright), value("shptop", Word::Shptop),
    value("shpbottom", Word::Shpbottom),
    dest("upr", Word::Upr), dest("ud", Word::Ud), flag("rtlpar", Word::Rtlpar),
    flag("ltrpar", Word::Ltrpar), flag("rtlch", Word::Rtlch), flag("ltrch", Word::Ltrch), value("cbpat", Word::Cbpat), flag("tldot", Word::Tldot),
    flag("tlhyph", Word::Tlhyph), flag("tlul", Word::Tlul), flag("tlth", Word::Tlth),
    flag("tleq", Word::Tleq),

    flag("clmgf", Word::Clmgf), flag("clmrg", Word::Clmrg), flag("clvmgf", Word::Clvmgf),
    flag("clvmrg", Word::Clvmrg), flag("clbrdrt", Word::Clbrdrt), flag("clbrdrl", Word::Clbrdrl),
    flag("clbrdrb", Word::Clbrdrb), flag("clbrdrr", Word::Clbrdrr),
    flag("trbrdrt", Word::Trbrdrt), flag("trbrdrl", Word::Trbrdrl),
    flag("trbrdrb", Word::Trbrdrb), flag("trbrdrr", Word::Trbrdrr),
    flag("trbrdrh", Word::Trbrdrh), flag("trbrdrv", Word::Trbrdrv),
    value("clcbpat", Word::Clcbpat), flag("clvertalt", Word::Clvertalt),
    flag("clvertalc", Word::Clvertalc), flag("clvertalb", Word::Clvertalb),
    flag("trql", Word::Trql), flag("trqc", Word::Trqc), flag("trqr", Word::Trqr),
    value("trgaph", Word::Trgaph), value("trleft", Word::Trleft),
    value("trpaddl", Word::Trpaddl), value("trpaddr", Word::Trpaddr),
    value("trpaddt", Word::Trpaddt), value("trpaddb", Word::Trpaddb), flag("trhdr", Word::Trhdr), flag("trkeep", Word::Trkeep),
    value("trftsWidth", Word::Trftswidth), value("trwWidth", Word::Trwwidth),
    value("clpadl", Word::Clpadl), value("clpadt", Word::Clpadt), value("clpadb", Word::Clpadb),
    value("clpadr", Word::Clpadr), value("clpadfl", Word::Clpadfl), value("clpadft", Word::Clpadft),
    value("clpadfb", Word::Clpadfb), value("clpadfr", Word::Clpadfr), flag("cltxlrtb", Word::Cltxlrtb),
    flag("cltxbtlr", Word::Cltxbtlr), flag("cltxtbrl", Word::Cltxtbrl), flag("cltxtbrlv", Word::Cltxtbrlv),

    flag("brdrs", Word::Brdrs), flag("brdrth", Word::Brdrth), flag("brdrdb", Word::Brdrdb),
    flag("brdrdot", Word::Brdrdot), flag("brdrdash", Word::Brdrdash),
    flag("brdrdashsm", Word::Brdrdashsm), flag("brdrdashd", Word::Brdrdashd),
    flag("brdrdashdd", Word::Brdrdashdd), flag("brdrhair", Word::Brdrhair),
    flag("brdrinset", Word::Brdrinset), flag("brdroutset", Word::Brdroutset),
    flag("brdrtriple", Word::Brdrtriple), flag("brdrnone", Word::Brdrnone),
    flag("brdrnil", Word::Brdrnone), flag("brdrtbl", Word::Brdrnone),
    value("brdrw", Word::Brdrw), value("brdrcf", Word::Brdrcf), value("brsp", Word::Brsp), flag("brdrt", Word::Brdrt),
    flag("brdrl", Word::Brdrl), flag("brdrb", Word::Brdrb), flag("brdrr", Word::Brdrr), flag("box", Word::Box),

    value("listid", Word::Listid), value("levelnfc", Word::Levelnfc),
    value("levelnfcn", Word::Levelnfcn), value("levelstartat", Word::Levelstartat, 1),
    value("levelindent", Word::Levelindent), value("listsimple", Word::Listsimple, 1),
    flag("listhybrid", Word::Listhybrid), dest("lfolevel", Word::Lfolevel),
    flag("listoverridestartat", Word::Listoverridestartat), flag("pnlvlblt", Word::Pnlvlblt),
    flag("pnlvlbody", Word::Pnlvlbody), flag("pnlvlcont", Word::Pnlvlcont),
    value("pnlvl", Word::Pnlvl), flag("pndec", Word::Pndec), flag("pnucltr", Word::Pnucltr),
    flag("pnlcltr", Word::Pnlcltr), flag("pnucrm", Word::Pnucrm), flag("pnlcrm", Word::Pnlcrm),
    value("pnstart", Word::Pnstart, 1), dest("pntxta", Word::Pntxta), dest("pntxtb", Word::Pntxtb),

    flag("pngblip", Word::Pngblip), flag("jpegblip", Word::Jpegblip),
    flag("emfblip", Word::Emfblip), value("wmetafile", Word::Wmetafile, 8),
    flag("macpict", Word::Macpict), value("dibitmap", Word::Dibitmap),
    value("wbitmap", Word::Wbitmap), value("picw", Word::Picw), value("pich", Word::Pich),
    value("picwgoal", Word::Picwgoal), value("pichgoal", Word::Pichgoal),
    value("picscalex", Word::Picscalex, 100), value("picscaley", Word::Picscaley, 100),

    symbol("tab", Word::Tab), symbol("emdash", Word::Emdash), symbol("endash", Word::Endash),
    symbol("bullet", Word::Bullet), symbol("lquote", Word::Lquote),
    symbol("rquote", Word::Rquote), symbol("ldblquote", Word::Ldblquote),
    symbol("rdblquote", Word::Rdblquote), symbol("emspace", Word::Emspace),
    symbol("enspace", Word::Enspace), symbol("qmspace", Word::Qmspace), symbol("zwj", Word::Zwj),
    symbol("zwnj", Word::Zwnj), symbol("ltrmark", Word::Ltrmark), symbol("rtlmark", Word::Rtlmark),
    symbol("chpgn", Word::Chpgn), symbol("chdate", Word::Chdate),
    flag("chftn", Word::Chftn), flag("chatn", Word::Chatn),
};

// A plain array above: deducing a std::array from this many entries exceeds compilers' limits.
constexpr auto kWords = [] {
    std::array<Entry, std::size(kUnsorted)> words{};
    std::copy(std::begin(kUnsorted), std::end(kUnsorted), words.begin());
    std::sort(words.begin(), words.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return words;
}();

constexpr bool namesAreUnique()
{
    for (std::size_t i = 1; i < kWords.size(); ++i) {
        if (kWords[i - 1].name == kWords[i].name)
            return false;
    }
    return true;
}
static_assert(namesAreUnique(), "a control word is listed twice");

// Every word of a document is looked up: an open-addressed hash table of the sorted
// entries' indices finds one in a probe or two instead of a binary search of strings.
constexpr std::size_t kSlots = 1024; // a power of two, well over twice the words
static_assert(kWords.size() * 2 < kSlots, "the word table needs more slots");

constexpr std::size_t hashName(std::string_view name)
{
    std::uint32_t hash = kNameHashSeed;
    for (const char c : name)
        hash = nameHashStep(hash, c);
    return hash & (kSlots - 1);
}

constexpr auto kSlotTable = [] {
    std::array<std::uint16_t, kSlots> table{}; // index + 1 into kWords, 0 for empty
    for (std::size_t i = 0; i < kWords.size(); ++i) {
        std::size_t slot = hashName(kWords[i].name);
        while (table[slot] != 0)
            slot = (slot + 1) & (kSlots - 1);
        table[slot] = std::uint16_t(i + 1);
    }
    return table;
}();

} // namespace

WordInfo lookupWord(QByteArrayView name)
{
    return lookupWord(name, nameHash(name));
}

WordInfo lookupWord(QByteArrayView name, std::uint32_t hash)
{
    const std::string_view key(name.data(), std::size_t(name.size()));
    for (std::size_t slot = hash & (kSlots - 1);; slot = (slot + 1) & (kSlots - 1)) {
        const std::uint16_t index = kSlotTable[slot];
        if (index == 0)
            return {};
        const Entry& entry = kWords[index - 1];
        if (entry.name.size() == key.size()) {
            std::size_t same = 0;
            while (same < key.size() && entry.name[same] == key[same])
                ++same;
            if (same == key.size())
                return entry.info;
        }
    }
}

WordInfo lookupSymbol(char symbol)
{
    switch (symbol) {
    case '~': return {Word::Nbsp, WordKind::Symbol, 0};
    case '-': return {Word::OptionalHyphen, WordKind::Symbol, 0};
    case '_': return {Word::NbHyphen, WordKind::Symbol, 0};
    case '{': return {Word::OpenBrace, WordKind::Symbol, 0};
    case '}': return {Word::CloseBrace, WordKind::Symbol, 0};
    case '\\': return {Word::Backslash, WordKind::Symbol, 0};
    case '*': return {Word::Star, WordKind::Flag, 0};
    case '|': return {Word::Formula, WordKind::Symbol, 0};
    case '\t': return {Word::Tab, WordKind::Symbol, 0};
    default: return {};
    }
}

} // namespace quillstow::rtf
