#pragma once

#include "CommandLine.h"

#include <QByteArray>

#include <optional>

namespace quillstow::tool {

// What --help prints: the program's whole usage, or one command's.
QByteArray helpText(std::optional<Command> command);
// The line pointing from a usage error to the help.
QByteArray helpHint(std::optional<Command> command);
// What --version prints.
QByteArray versionText();

} // namespace quillstow::tool
