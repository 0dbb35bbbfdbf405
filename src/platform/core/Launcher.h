#pragma once

#include <QString>
#include <QStringList>
#include <QList>


namespace quillstow::platform {

// A program to try, with the arguments it needs to do the job of the named one.
struct LaunchCandidate {
    QString program;
    QStringList arguments;
};

// The programs tried, in order, when `name` is not itself on PATH; empty for a name
// that has no equivalent here.
QList<LaunchCandidate> equivalentsOf(const QString& name);

// What came of starting a program.
struct LaunchResult {
    bool started = false;
    // When nothing started: the first program PATH held that would not start, with the
    // system's reason; both empty when PATH held none of the candidates.
    QString failedProgram;
    QString reason;
};

// Starts a program by bare name, detached and without a shell: the name itself when PATH
// holds it, else the first of its equivalents that PATH holds and that starts.
LaunchResult launchProgram(const QString& name);

} // namespace quillstow::platform
