/*
 * Turns the raw arguments into an Invocation, or into an error message beside whatever was
 * understood so far. parseCommandLine() settles the command from the first argument, then sorts
 * the rest into options and file names in one pass. checkFiles() runs last, since what the file
 * names mean depends on whether --to-dir was given anywhere among them. Help and version return
 * before that check and so need no files.
 */
#include "CommandLine.h"

#include <algorithm>
#include <array>
#include <utility>

namespace quillstow::tool {
namespace {

// One table serves both directions, commandNamed() and commandName(); a command missing here could
// not be typed.
constexpr std::array kCommands{
    std::pair{Command::Text, "text"},
    std::pair{Command::Html, "html"},
    std::pair{Command::Dump, "dump"},
    std::pair{Command::Convert, "convert"},
};

std::optional<Command> commandNamed(const QByteArray& name)
{
    for (const auto& [command, text] : kCommands) {
        if (name == text)
            return command;
    }
    return std::nullopt;
}

bool isHelp(const QByteArray& argument)
{
    return argument == "--help" || argument == "-h";
}

QString quoted(const QByteArray& argument)
{
    return u'\'' + QString::fromLocal8Bit(argument) + u'\'';
}

// What the files and folder given make of the command, once every option is read.
QString checkFiles(Invocation& call)
{
    if (call.inputs.isEmpty())
        return u'\'' + commandName(*call.command) + u"' needs at least one file name (- for standard input)";
    // With a folder every name is an input; without one the last of exactly two is the output.
    // "convert a.rtf b.rtf" leaves a.rtf as the only input.
    if (*call.command == Command::Convert && call.toFolder.isEmpty()) {
        if (call.inputs.size() != 2)
            return QStringLiteral("'convert' takes IN and OUT, or --to-dir DIR and the files to convert");
        call.output = call.inputs.takeLast();
    }
    // Counted after OUT has been taken away, so "convert - -" passes: one dash is read, the other
    // written.
    if (std::count_if(call.inputs.cbegin(), call.inputs.cend(), isStandardStream) > 1)
        return QStringLiteral("standard input (-) can be read only once");
    if (!call.toFolder.isEmpty() && std::any_of(call.inputs.cbegin(), call.inputs.cend(), isStandardStream))
        return QStringLiteral("standard input (-) has no name to write it under in the folder of --to-dir");
    return {};
}

} // namespace

QString commandName(Command command)
{
    for (const auto& [each, text] : kCommands) {
        if (each == command)
            return QString::fromLatin1(text);
    }
    return {};
}

ParseResult parseCommandLine(const QByteArrayList& arguments)
{
    ParseResult result;
    Invocation& call = result.invocation;
    // The command stays known, so that the error can point to its help.
    const auto failure = [&result](QString message) {
        result.error = std::move(message);
        return result;
    };
    if (arguments.isEmpty())
        return failure(QStringLiteral("no command given"));
    const QByteArray& first = arguments.front();
    // Known only as the first argument; after a command it is an unknown option.
    if (first == "--version") {
        call.kind = Invocation::Kind::Version;
        return result;
    }
    if (isHelp(first) || first == "help") {
        call.kind = Invocation::Kind::Help;
        if (first == "help" && arguments.size() > 1) {
            call.command = commandNamed(arguments[1]);
            if (!call.command)
                return failure(u"unknown command "_qs + quoted(arguments[1]));
        }
        return result;
    }
    call.command = commandNamed(first);
    if (!call.command)
        return failure(u"unknown command "_qs + quoted(first));

    constexpr QByteArrayView kToFolder = "--to-dir";
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QByteArray& argument = arguments[i];
        // A lone dash is a file although it starts like an option. After "--" everything is a
        // file, so "-x.rtf" can be named.
        if (optionsEnded || !argument.startsWith('-') || isStandardStream(argument)) {
            call.inputs.append(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (isHelp(argument)) {
            // Help wins over whatever follows it, but an error in an earlier argument has already
            // been returned.
            call.kind = Invocation::Kind::Help;
            return result;
        } else if (argument == kToFolder || argument.startsWith("--to-dir=")) {
            // An empty folder is refused below, so a folder that is not empty means the option was
            // seen before.
            if (!call.toFolder.isEmpty())
                return failure(QStringLiteral("--to-dir is given twice"));
            // "--to-dir=out" is longer than the 8 characters of the bare option, and mid(9) gives
            // "out". The bare form takes the next argument whatever it looks like, and ++i keeps
            // the loop from reading it again as a file.
            const bool joined = argument.size() > kToFolder.size();
            if (!joined && ++i == arguments.size())
                return failure(QStringLiteral("--to-dir needs a folder"));
            call.toFolder = joined ? argument.mid(kToFolder.size() + 1) : arguments[i];
            if (call.toFolder.isEmpty())
                return failure(QStringLiteral("--to-dir needs a folder"));
        } else {
            return failure(u"unknown option "_qs + quoted(argument));
        }
    }
    result.error = checkFiles(call);
    return result;
}

} // namespace quillstow::tool
