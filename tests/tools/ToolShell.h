#pragma once

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

// Runs shell commands as a user types them, in a folder of their own: $TOOL is the built
// quillstow-rtf, $RTF the codec's fixtures, $HERE the fixtures of the tool's own tests.
class ToolShell final {
public:
    struct Result {
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
    };

    ToolShell()
    {
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(QStringLiteral("TOOL"), QStringLiteral(QUILLSTOW_RTF_TOOL));
        m_environment.insert(QStringLiteral("RTF"), QStringLiteral(QUILLSTOW_TEST_SOURCE "/../rtf/fixtures"));
        m_environment.insert(QStringLiteral("HERE"), QStringLiteral(QUILLSTOW_TEST_SOURCE "/fixtures"));
        // Qt warns on standard error when a session gives no runtime folder.
        m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    }

    bool isValid() const { return m_folder.isValid() && m_runtime.isValid(); }
    QString path(const QString& name) const { return m_folder.filePath(name); }

    Result run(const QString& script, const QByteArray& input = {}) const
    {
        QProcess shell;
        shell.setProcessEnvironment(m_environment);
        shell.setWorkingDirectory(m_folder.path());
        shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
        Result result;
        if (!shell.waitForStarted(30000))
            return result;
        shell.write(input);
        shell.closeWriteChannel();
        if (!shell.waitForFinished(60000) || shell.exitStatus() != QProcess::NormalExit)
            return result;
        result.exitCode = shell.exitCode();
        result.out = shell.readAllStandardOutput();
        result.err = shell.readAllStandardError();
        return result;
    }

private:
    QTemporaryDir m_folder;
    QTemporaryDir m_runtime;
    QProcessEnvironment m_environment;
};
