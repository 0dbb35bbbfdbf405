#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

#include <optional>

namespace quillstow::tool {

// File names stay the bytes the shell gave, so that a name that is not valid UTF-8 still
// names its file; messages show them decoded.
using FileName = QByteArray;

// "-", the name that stands for standard input among the files, and for standard output
// as convert's OUT.
inline bool isStandardStream(const FileName& name)
{
    return name == "-";
}

enum class Command { Text, Html, Dump, Convert };

// What one call asks for, as its arguments say it.
struct Invocation {
    enum class Kind { Run, Help, Version };
    Kind kind = Kind::Run;
    // The command run, or the one whose help is asked for (none: the general help).
    std::optional<Command> command;
    QList<FileName> inputs;
    FileName output;   // convert's OUT ("-": standard output); empty with toFolder
    FileName toFolder; // --to-dir: one output file per input in this folder
};

struct ParseResult {
    Invocation invocation;
    QString error; // a usage error: nothing is run
};

// The arguments after the program's name, as the process got them.
ParseResult parseCommandLine(const QByteArrayList& arguments);

QString commandName(Command command);

} // namespace quillstow::tool
