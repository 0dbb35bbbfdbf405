#include "platform/core/Launcher.h"

#include <QDir>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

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

// The reason comes as "execv: Exec format error"; the call's name means nothing to a user.
QString startFailure(const QProcess& process)
{
    QString reason = process.errorString();
    if (const qsizetype colon = reason.indexOf(u": "); colon > 0 && reason.startsWith(u"exec"))
        reason.remove(0, colon + 2);
    return reason;
}

// A started program left to run on its own, no longer watched by `watcher`: nothing of ours
// ends it, and once it ends its process entry is collected and its QProcess goes.
void letRun(QProcess* process, QObject* watcher)
{
    process->disconnect(watcher);
    process->setParent(nullptr);
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
}

// One launch: tries the candidates in turn, each started and watched for a moment.
class LaunchAttempt final : public QObject {
public:
    LaunchAttempt(Launcher* launcher, QString name, std::chrono::milliseconds watch)
        : QObject(launcher)
        , m_launcher(launcher)
        , m_name(std::move(name))
        , m_watch(watch)
    {
        m_candidates.append({m_name, {}});
        m_candidates.append(equivalentsOf(m_name));
        // Reported from the event loop, so the caller has connected before anything comes.
        QTimer::singleShot(0, this, &LaunchAttempt::tryNext);
    }

    ~LaunchAttempt() override
    {
        // A program still watched when the launcher goes keeps running.
        if (m_process && m_process->state() != QProcess::NotRunning)
            letRun(m_process, this);
    }

private:
    void tryNext()
    {
        while (m_next < m_candidates.size()) {
            const LaunchCandidate& candidate = m_candidates[m_next++];
            const QString path = QStandardPaths::findExecutable(candidate.program);
            if (path.isEmpty())
                continue;
            start(path, candidate.arguments);
            return;
        }
        finish();
    }

    void start(const QString& path, const QStringList& arguments)
    {
        auto* process = new QProcess(this);
        m_process = process;
        process->setProgram(path);
        process->setArguments(arguments);
        // Its own output goes where ours goes; no pipe ties it to us.
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->setInputChannelMode(QProcess::ForwardedInputChannel);
        connect(process, &QProcess::errorOccurred, this, [this, process, path](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                failed(process, path, startFailure(*process));
        });
        connect(process, &QProcess::finished, this, [this, process, path](int code, QProcess::ExitStatus status) {
            if (status == QProcess::NormalExit && code == 0) {
                succeeded(process);
                return;
            }
            failed(process, path,
                   status == QProcess::CrashExit
                       ? Launcher::tr("it ended at once, by a crash")
                       : Launcher::tr("it ended at once with exit status %1").arg(code));
        });
        // Still running after the watch: it started.
        QTimer::singleShot(m_watch, this, [this, watched = QPointer(process)] {
            if (watched)
                succeeded(watched);
        });
        process->start();
    }

    void succeeded(QProcess* process)
    {
        if (process != m_process)
            return;
        m_result = {true, {}, {}};
        if (process->state() != QProcess::NotRunning)
            letRun(process, this);
        else
            process->deleteLater();
        m_process = nullptr;
        finish();
    }

    void failed(QProcess* process, const QString& path, const QString& reason)
    {
        if (process != m_process)
            return;
        if (m_result.failedProgram.isEmpty()) {
            m_result.failedProgram = path;
            m_result.reason = reason;
        }
        process->disconnect(this);
        process->deleteLater();
        m_process = nullptr;
        tryNext();
    }

    void finish()
    {
        if (m_launcher)
            Q_EMIT m_launcher->finished(m_name, m_result);
        deleteLater();
    }

    QPointer<Launcher> m_launcher;
    QString m_name;
    std::chrono::milliseconds m_watch;
    QList<LaunchCandidate> m_candidates;
    qsizetype m_next = 0;
    QPointer<QProcess> m_process;
    LaunchResult m_result;
};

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

Launcher::Launcher(std::chrono::milliseconds watch, QObject* parent)
    : QObject(parent)
    , m_watch(watch)
{
}

Launcher::~Launcher() = default;

void Launcher::launch(const QString& name)
{
    new LaunchAttempt(this, name, m_watch);
}

} // namespace quillstow::platform
