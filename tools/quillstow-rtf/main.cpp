// quillstow-rtf: the codec on the command line.

#include "rtf/Codec.h"
#include "rtf/WriterDump.h"

#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>
#include <QTextDocument>

#include <cstdio>
#include <cstdlib>

using namespace quillstow;

namespace {

constexpr int kExitUsage = 2;
constexpr int kExitFailure = 1;

const char kUsage[] =
    "Usage: quillstow-rtf COMMAND FILE...\n"
    "\n"
    "Reads Rich Text Format files as Quillstow's document windows do.\n"
    "\n"
    "Commands:\n"
    "  text FILE         the visible text of the loaded document\n"
    "  html FILE         the loaded document as HTML\n"
    "  dump FILE         a canonical JSON description: blocks with alignment, indents,\n"
    "                    list and table membership, runs with every character attribute\n"
    "  convert IN OUT    read IN, write it again as RTF to OUT\n"
    "  --help            this text\n"
    "\n"
    "A file that is not RTF is read as plain text, as the document windows do.\n"
    "Exit status: 0 on success, 1 when a file cannot be read or written, 2 on bad usage.\n";

// Messages go to stderr so that redirected standard output holds only the document.
void printError(const QString& message)
{
    std::fprintf(stderr, "quillstow-rtf: %s\n", qPrintable(message));
}

// Returns false only when the file cannot be opened or read. Input that is not RTF gets a note and
// still counts as success.
bool readDocument(const QString& path, QTextDocument& document)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        printError(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        return false;
    }
    const QByteArray bytes = file.readAll();
    // readAll() has no error result of its own: after a failed read it returns just the bytes it
    // got. Without this check a truncated document would pass as whole.
    if (file.error() != QFileDevice::NoError) {
        printError(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        return false;
    }
    if (!rtf::looksLikeRtf(bytes))
        printError(QStringLiteral("note: %1 is not RTF; read as plain text").arg(path));
    rtf::read(bytes, document);
    return true;
}

// The flush is part of the result, because fwrite may only fill the buffer and a full disk can
// show up as late as the flush.
bool writeOut(const QByteArray& bytes)
{
    return std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout) == std::size_t(bytes.size())
        && std::fflush(stdout) == 0;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    // QSaveFile writes to a temporary file and replaces the target in commit(), so a failure
    // before that leaves an existing file as it was. IN and OUT may name the same file, since IN
    // has been read completely by then.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        printError(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

int usageError(const QString& message)
{
    printError(message);
    std::fputs(kUsage, stderr);
    return kExitUsage;
}

// `document` holds the file read; the caller lets it go with the process.
int run(const QStringList& arguments, QTextDocument& document)
{
    if (arguments.isEmpty())
        return usageError(QStringLiteral("no command given"));
    const QString command = arguments.front();
    if (command == u"--help" || command == u"-h" || command == u"help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    const QStringList files = arguments.mid(1);
    // An unknown command also gets 1 here, but it is rejected before the count is used.
    const qsizetype wanted = command == u"convert" ? 2 : 1;
    if (command != u"text" && command != u"html" && command != u"dump" && command != u"convert")
        return usageError(QStringLiteral("unknown command '%1'").arg(command));
    // This count guards front() and back() below; for convert they are IN and OUT.
    if (files.size() != wanted)
        return usageError(QStringLiteral("'%1' takes %2 file name(s)").arg(command).arg(wanted));

    if (!readDocument(files.front(), document))
        return kExitFailure;
    bool written = false;
    // The last branch can only be convert, as other names were turned away above. It returns
    // directly because writeFile() reports its own errors, while the other branches share the
    // message below.
    if (command == u"text")
        written = writeOut(rtf::shownText(document).toUtf8() + '\n');
    else if (command == u"html")
        written = writeOut(document.toHtml().toUtf8());
    else if (command == u"dump")
        written = writeOut(rtf::dump(document));
    else
        return writeFile(files.back(), rtf::write(document)) ? 0 : kExitFailure;
    if (!written) {
        printError(QStringLiteral("cannot write to standard output"));
        return kExitFailure;
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    // A converter needs no screen: fonts and layout work without one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform plugin is chosen during construction, so the variable has to be set before this
    // line. The application object must also exist before the document, which relies on its fonts.
    QGuiApplication application(argc, argv);
    QStringList arguments = QGuiApplication::arguments();
    arguments.removeFirst();
    // The process ends as soon as the output is out: taking a large document apart
    // again, block by block, would cost about as much as a sixth of reading it.
    auto* document = new QTextDocument;
    const int status = run(arguments, *document);
    // _Exit runs no destructors or exit handlers and need not flush stdio, so text still buffered,
    // such as the usage text sent to a pipe, could be lost without these calls.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}
