#pragma once

#include <QByteArrayView>

#include <cstdint>

namespace quillstow::rtf {

// What a control word does, so the reader can treat whole families alike.
enum class WordKind : std::uint8_t {
    Flag,        // acts without a parameter (\par, \pard, \plain)
    Toggle,      // on without a parameter, off with 0 (\b, \i)
    Value,       // takes a number, with a default when it is missing (\fs, \li)
    Destination, // starts a destination: the rest of its group is read in another mode
    Symbol,      // stands for one character (\emdash, \tab)
};

enum class Word : std::uint16_t {
    Unknown,
    // document
    Rtf, Ansi, Ansicpg, Mac, Pc, Pca, Deff, Uc, U, Bin, Deftab,
    // page setup
    Paperw, Paperh, Margl, Margr, Margt, Margb, Landscape,
    // destinations
    Fonttbl, Colortbl, Stylesheet, Info, Title, Header, Footer, Footnote, Object, Themedata,
    Datastore, Latentstyles, Generator, Pict, Field, Fldinst, Fldrslt, Listtable, List,
    Listlevel, Leveltext, Levelnumbers, Listoverridetable, Listoverride, Listtext, Pntext, Pn,
    Shppict, Nonshppict, Shp, Shpinst, Shprslt, Sp, Sn, Sv, Nesttableprops, Nonesttables,
    Skipped, Falt, Panose, Listname, Bkmkstart, Bkmkend, Xe, Tc, Rxe, Annotation, Atnid,
    Atnauthor, Comment, Docvar, Template, Filetbl, Revtbl, Rsidtbl, Mmathpr, Pgdsctbl,
    Operator, Company, Subject, Author, Keywords, Doccomm, Userprops, Ftnsep, Ftnsepc,
    Aftnsep, Aftnsepc, Headerl, Headerr, Headerf, Footerl, Footerr, Footerf, Objdata,
    Passwordhash, Protusertbl, Background, Result,
    // fonts and colours
    F, Fcharset, Cpg, Fnil, Froman, Fswiss, Fmodern, Fscript, Fdecor, Ftech, Fbidi, Red,
    Green, Blue,
    // character formatting
    Plain, B, I, Ul, Ulnone, Uld, Uldash, Uldashd, Uldashdd, Uldb, Ulth, Ulw, Ulwave,
    Ulhwave, Ululdbwave, Ulthd, Ulthdash, Ulthdashd, Ulthdashdd, Ulldash, Ulthldash, Strike,
    Striked, Super, Sub, Nosupersub, Up, Dn,
    Fs, Cf, Cb, Highlight, Chcbpat, Caps, Scaps, V, Charscalex, Expnd, Expndtw,
    // paragraph formatting
    Par, Pard, Line, Page, Column, Sect, Ql, Qc, Qr, Qj, Li, Ri, Fi, Sb, Sa, Sl, Slmult, Tx, Tb,
    Tqr, Tqc, Tqdec, Pagebb, Ls, Ilvl, Intbl, Itap, Cell, Row, Trowd, Cellx, Nestcell,
    Nestrow, Lin, Rin, Outlinelevel, Widctlpar, Nowidctlpar, Keep, Keepn, Contextualspace, S, Cs,
    Shading, Cfpat, Shptxt, Dptxbxtext, Shpleft, Shpright, Shptop, Shpbottom,
    Upr, Ud, Rtlpar, Ltrpar, Rtlch, Ltrch, Cbpat, Tldot, Tlhyph, Tlul, Tlth, Tleq,
    // table rows and cells
    Clmgf, Clmrg, Clvmgf, Clvmrg, Clbrdrt, Clbrdrl, Clbrdrb, Clbrdrr, Trbrdrt, Trbrdrl,
    Trbrdrb, Trbrdrr, Trbrdrh, Trbrdrv, Clcbpat, Clvertalt, Clvertalc, Clvertalb, Trql, Trqc,
    Trqr, Trgaph, Trleft, Trpaddl, Trpaddr, Trpaddt, Trpaddb, Trhdr, Trkeep, Trftswidth, Trwwidth,
    Clpadl, Clpadt, Clpadb, Clpadr, Clpadfl, Clpadft, Clpadfb, Clpadfr, Cltxlrtb, Cltxbtlr, Cltxtbrl,
    Cltxtbrlv,
    // borders of cells and paragraphs
    Brdrs, Brdrth, Brdrdb, Brdrdot, Brdrdash, Brdrdashsm, Brdrdashd, Brdrdashdd, Brdrhair,
    Brdrinset, Brdroutset, Brdrtriple, Brdrnone, Brdrw, Brdrcf, Brsp, Brdrt, Brdrl, Brdrb, Brdrr, Box,
    // list definitions
    Listid, Levelnfc, Levelnfcn, Levelstartat, Levelindent, Listsimple, Listhybrid, Lfolevel,
    Listoverridestartat,
    Pnlvlblt, Pnlvlbody, Pnlvlcont, Pnlvl, Pndec, Pnucltr, Pnlcltr, Pnucrm, Pnlcrm, Pnstart,
    Pntxta, Pntxtb,
    // pictures
    Pngblip, Jpegblip, Emfblip, Wmetafile, Macpict, Dibitmap, Wbitmap, Picw, Pich, Picwgoal,
    Pichgoal, Picscalex, Picscaley,
    // symbols
    Tab, Emdash, Endash, Bullet, Lquote, Rquote, Ldblquote, Rdblquote, Emspace, Enspace,
    Qmspace, Zwj, Zwnj, Ltrmark, Rtlmark, Nbsp, OptionalHyphen, NbHyphen, OpenBrace,
    CloseBrace, Backslash, Star, Chpgn, Chdate, Formula,
    // characters that stand for a note's or a comment's mark
    Chftn, Chatn,
};

struct WordInfo {
    Word word = Word::Unknown;
    WordKind kind = WordKind::Flag;
    int defaultParam = 0;
};

// The hash the word table is keyed on (FNV-1a), one letter at a time, so that the
// tokenizer can work it out while it reads a name instead of the lookup reading it again.
inline constexpr std::uint32_t kNameHashSeed = 2166136261u;
constexpr std::uint32_t nameHashStep(std::uint32_t hash, char c)
{
    return (hash ^ std::uint8_t(c)) * 16777619u;
}
constexpr std::uint32_t nameHash(QByteArrayView name)
{
    std::uint32_t hash = kNameHashSeed;
    for (const char c : name)
        hash = nameHashStep(hash, c);
    return hash;
}

// The entry for a control word, or Word::Unknown for words the reader ignores.
WordInfo lookupWord(QByteArrayView name);
// The same, with the name's nameHash() already worked out.
WordInfo lookupWord(QByteArrayView name, std::uint32_t hash);
// The entry for a control symbol such as \~ or \{ (Word::Unknown when meaningless).
WordInfo lookupSymbol(char symbol);

} // namespace quillstow::rtf
