// quillstow-rtf: the codec on the command line.

#include "Batch.h"
#include "CommandLine.h"
#include "Usage.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

using namespace quillstow::tool;

namespace {

void print(std::FILE* stream, const QByteArray& text)
{
    std::fwrite(text.constData(), 1, std::size_t(text.size()), stream);
}

} // namespace

int main(int argc, char* argv[])
{
    // A converter needs no screen: fonts and layout work without one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The arguments are all ours, file names as the bytes they are: Qt sees none of them,
    // so that a file named like one of its options (-platform, -style) stays a file.
    QByteArrayList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QByteArray(argv[i]));
    int qtArgc = 1;
    QGuiApplication application(qtArgc, argv);

    const ParseResult parsed = parseCommandLine(arguments);
    const Invocation& call = parsed.invocation;
    int status = kSuccess;
    if (!parsed.error.isEmpty()) {
        print(stderr, "quillstow-rtf: " + parsed.error.toUtf8() + '\n' + helpHint(call.command));
        status = kUsage;
    } else if (call.kind == Invocation::Kind::Help) {
        print(stdout, helpText(call.command));
    } else if (call.kind == Invocation::Kind::Version) {
        print(stdout, versionText());
    } else {
        // The process ends as soon as the output is out: taking a large document apart
        // again, block by block, would cost about as much as a sixth of reading it.
        status = (new Batch(call))->run();
    }
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}
