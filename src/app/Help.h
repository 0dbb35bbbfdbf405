#pragma once

#include <QString>

namespace quillstow::app {

// "Version 1.0.0": each number in plain decimal digits.
QString versionText(int major, int minor, int revision);
// The version this build was made as.
QString applicationVersionText();

// What the help commands say, there being no help file.
QString noHelpText();

} // namespace quillstow::app
