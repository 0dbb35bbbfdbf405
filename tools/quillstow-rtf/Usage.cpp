#include "Usage.h"

namespace quillstow::tool {
namespace {

const char kOverview[] =
    "Usage: quillstow-rtf COMMAND [OPTION]... FILE...\n"
    "\n"
    "Reads Rich Text Format files as Quillstow's document windows do.\n"
    "\n"
    "Commands:\n"
    "  text FILE...       the text a reader of the document window sees\n"
    "  html FILE...       the same content as HTML, with its formatting\n"
    "  dump FILE...       a canonical JSON description: blocks with alignment, indents,\n"
    "                     list and table membership, runs with every character attribute\n"
    "  convert IN OUT     read IN, write it again as RTF to OUT\n"
    "  convert --to-dir DIR FILE...\n"
    "                     the same for each FILE, into DIR under the FILE's name\n"
    "  help [COMMAND]     this text, or the command's own\n"
    "\n"
    "Options:\n"
    "  --to-dir DIR       write one file per FILE into DIR (made when missing), named\n"
    "                     after the FILE with .txt, .html, .json or .rtf\n"
    "  -h, --help         the help of the program, or of the command it follows\n"
    "  --version          the program's version\n"
    "  --                 the arguments after it are all file names\n";

const char kText[] =
    "Usage: quillstow-rtf text [--to-dir DIR] FILE...\n"
    "\n"
    "Writes the text of each FILE as a reader of its document window sees it, in UTF-8:\n"
    "a line per paragraph; a list paragraph indented four spaces per level, with its\n"
    "number or bullet and a space before the text; a table row per line, its cells apart\n"
    "by tabs; after an empty line, the footnotes and endnotes, each with its mark, as the\n"
    "window lists them under the text. Pictures and hidden text are left out.\n"
    "\n"
    "  --to-dir DIR       write each FILE's text to DIR/NAME.txt\n";

const char kHtml[] =
    "Usage: quillstow-rtf html [--to-dir DIR] FILE...\n"
    "\n"
    "Writes each FILE as HTML in UTF-8: the content the text command gives (list numbers\n"
    "and bullets as the window draws them, the notes after the text, without hidden\n"
    "text), with its fonts, colours, alignment, tables and pictures.\n"
    "\n"
    "  --to-dir DIR       write each FILE's HTML to DIR/NAME.html\n";

const char kDump[] =
    "Usage: quillstow-rtf dump [--to-dir DIR] FILE...\n"
    "\n"
    "Writes a canonical JSON description of each loaded FILE, for diffs and tests: its\n"
    "blocks with alignment, indents, list and table membership, and their runs with every\n"
    "character attribute. The same input always gives the same bytes.\n"
    "\n"
    "  --to-dir DIR       write each FILE's description to DIR/NAME.json\n";

const char kConvert[] =
    "Usage: quillstow-rtf convert IN OUT\n"
    "       quillstow-rtf convert --to-dir DIR FILE...\n"
    "\n"
    "Reads IN and writes it again as RTF to OUT, as a document window saves it: what the\n"
    "file holds that is not shown is written back where it stood. An OUT that stands\n"
    "there is replaced as a window saves over a file: a failure leaves it as it was.\n"
    "\n"
    "  --to-dir DIR       convert each FILE to DIR/NAME.rtf; a FILE is never written over\n";

const char kCommon[] =
    "\n"
    "A FILE of - is standard input; an OUT of - is standard output (a file named - is\n"
    "./-). A file that is not RTF is read as text in its own encoding, as the document\n"
    "windows read it; a picture, an archive or other data is refused.\n"
    "With several FILEs and no --to-dir, each FILE's output is headed by a line\n"
    "\"==> FILE <==\". Errors go to standard error, each naming its file; the other files\n"
    "are still done.\n"
    "\n"
    "Exit status:\n"
    "  0  every file was read and its output written\n"
    "  1  a file could not be read, or an output could not be written\n"
    "  2  the command line is wrong: nothing was done\n";

} // namespace

QByteArray helpText(std::optional<Command> command)
{
    const char* text = kOverview;
    if (command) {
        switch (*command) {
        case Command::Text: text = kText; break;
        case Command::Html: text = kHtml; break;
        case Command::Dump: text = kDump; break;
        case Command::Convert: text = kConvert; break;
        }
    }
    return QByteArray(text) + kCommon;
}

QByteArray helpHint(std::optional<Command> command)
{
    const QByteArray asked = command ? commandName(*command).toUtf8() + ' ' : QByteArray();
    return "Try 'quillstow-rtf " + asked + "--help' for more information.\n";
}

QByteArray versionText()
{
    return "quillstow-rtf (Quillstow) " + QByteArray::number(QUILLSTOW_VERSION_MAJOR) + '.'
        + QByteArray::number(QUILLSTOW_VERSION_MINOR) + '.' + QByteArray::number(QUILLSTOW_VERSION_PATCH) + '\n';
}

} // namespace quillstow::tool
