#pragma once

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace quillstow::testing {

// A PATH of its own holding small scripts that write down that they ran, and with what.
class ScriptPath final {
public:
    ScriptPath() : m_oldPath(qgetenv("PATH")) { qputenv("PATH", m_bin.path().toLocal8Bit()); }
    ~ScriptPath() { qputenv("PATH", m_oldPath); }
    ScriptPath(const ScriptPath&) = delete;
    ScriptPath& operator=(const ScriptPath&) = delete;

    void add(const QString& program) { addScript(program, {}); }
    // One that runs and then ends at once with `status`, as a file opener with no
    // handler does.
    void addFailing(const QString& program, int status)
    {
        addScript(program, "exit " + QByteArray::number(status) + "\n");
    }
    // One that runs and goes on running for `seconds`, as a terminal or an editor does.
    // Its process id is in pidFileOf(program).
    void addLingering(const QString& program, int seconds)
    {
        addScript(program, "echo $$ > '" + pidFileOf(program).toLocal8Bit() + "'\nexec /bin/sleep "
                               + QByteArray::number(seconds) + "\n");
    }
    QString pidFileOf(const QString& program) const { return m_marks.filePath(program + QStringLiteral(".pid")); }
    // A program PATH holds that the system cannot run: executable, but in no format it knows.
    void addBroken(const QString& program)
    {
        QFile file(m_bin.filePath(program));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a program\n");
        file.close();
        QVERIFY(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
    }
    QString binFolder() const { return m_bin.path(); }
    QString ranMarker(const QString& program) const { return m_marks.filePath(program + QStringLiteral(".ran")); }
    bool ran(const QString& program) const { return QFile::exists(ranMarker(program)); }
    QString argumentsOf(const QString& program) const
    {
        QFile marker(ranMarker(program));
        return marker.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(marker.readAll()).trimmed()
                                                : QString();
    }

private:
    void addScript(const QString& program, const QByteArray& then)
    {
        QFile script(m_bin.filePath(program));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // Written aside and moved in place, so a marker that exists is complete.
        const QByteArray marker = ranMarker(program).toLocal8Bit();
        script.write("#!/bin/sh\nprintf '%s\\n' \"$*\" > '" + marker + ".part' && /bin/mv '" + marker
                     + ".part' '" + marker + "'\n" + then);
        script.close();
        QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
    }

    QTemporaryDir m_bin;
    QTemporaryDir m_marks;
    QByteArray m_oldPath;
};

} // namespace quillstow::testing
