#include "platform/core/Launcher.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

namespace quillstow::platform {
namespace {

struct Equivalents {
    QString name;
    QStringList programs;
    // Handed to every program of the row: the explorer opens the home folder.
    bool opensHomeFolder = false;
};

// The one table of what stands in, on this desktop, for the programs the File menu
// starts: the desktop's own choice first, then common ones.
const QList<Equivalents>& equivalentsTable()
{
    static const QList<Equivalents> table = {
        {QStringLiteral("cmd"),
         {QStringLiteral("x-terminal-emulator"), QStringLiteral("gnome-terminal"),
          QStringLiteral("konsole"), QStringLiteral("xfce4-terminal"),
          QStringLiteral("mate-terminal"), QStringLiteral("lxterminal"),
          QStringLiteral("qterminal"), QStringLiteral("terminator"), QStringLiteral("xterm")},
         false},
        {QStringLiteral("explorer"),
         {QStringLiteral("xdg-open"), QStringLiteral("nautilus"), QStringLiteral("dolphin"),
          QStringLiteral("thunar"), QStringLiteral("nemo"), QStringLiteral("caja"),
          QStringLiteral("pcmanfm"), QStringLiteral("pcmanfm-qt")},
         true},
        {QStringLiteral("notepad"),
         {QStringLiteral("gnome-text-editor"), QStringLiteral("gedit"), QStringLiteral("kate"),
          QStringLiteral("kwrite"), QStringLiteral("mousepad"), QStringLiteral("pluma"),
          QStringLiteral("xed"), QStringLiteral("featherpad"), QStringLiteral("leafpad")},
         false},
    };
    return table;
}

// Tries one program; a program PATH holds that will not start is noted in `result`,
// unless an earlier one already was.
bool startFromPath(const QString& program, const QStringList& arguments, LaunchResult& result)
{
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        return false;
    QProcess process;
    process.setProgram(path);
    process.setArguments(arguments);
    if (process.startDetached()) {
        result = {true, {}, {}};
        return true;
    }
    if (result.failedProgram.isEmpty()) {
        QString reason = process.errorString();
        // The reason comes as "execv: Exec format error"; the call's name means nothing to a user.
        if (const qsizetype colon = reason.indexOf(u": "); colon > 0 && reason.startsWith(u"exec"))
            reason.remove(0, colon + 2);
        result.failedProgram = path;
        result.reason = reason;
    }
    return false;
}

} // namespace

QList<LaunchCandidate> equivalentsOf(const QString& name)
{
    QList<LaunchCandidate> candidates;
    for (const Equivalents& row : equivalentsTable()) {
        if (row.name != name)
            continue;
        const QStringList arguments =
            row.opensHomeFolder ? QStringList{QDir::homePath()} : QStringList{};
        for (const QString& program : row.programs)
            candidates.append({program, arguments});
    }
    return candidates;
}

LaunchResult launchProgram(const QString& name)
{
    LaunchResult result;
    if (startFromPath(name, {}, result))
        return result;
    for (const LaunchCandidate& candidate : equivalentsOf(name)) {
        if (startFromPath(candidate.program, candidate.arguments, result))
            break;
    }
    return result;
}

} // namespace quillstow::platform
