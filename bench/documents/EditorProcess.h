#pragma once

#include <QByteArray>
#include <QProcess>
#include <QRect>
#include <QStringList>

#include <optional>

namespace quillstow::bench {

// One document_editor process: started on a document, asked what keys cannot ask, and
// looked at for how much processor time it has used.
class EditorProcess final {
public:
    EditorProcess(const QString& program, const QStringList& arguments);
    ~EditorProcess();

    // Starts it and waits until it shows the document; false when it fails or takes longer
    // than `timeoutMs`.
    bool start(int timeoutMs);

    quint32 window() const { return m_window; }
    // The editor's viewport in the window's coordinates, and its wrap width.
    QRect viewport() const { return m_viewport; }
    int wrap() const { return m_wrap; }

    // Sends `line` and waits for the answer; nothing when none comes within `timeoutMs`.
    std::optional<QByteArray> ask(const QByteArray& line, int timeoutMs = 600000);
    // Processor time of the whole process so far, in milliseconds.
    double processorMs();
    // Waits until the process has used less than 1 % of a processor over kIdleWindowMs, at
    // most `timeoutMs`; false when it never did. It asks every `pollMs`: each asking costs
    // the editor a little processor time, so only a step timed by its end asks often.
    static constexpr int kIdleWindowMs = 300;
    bool waitIdle(int timeoutMs = 120000, int pollMs = kIdleWindowMs);
    // How long the last waitIdle saw the process at work, to within a poll (milliseconds).
    double lastBusyMs() const { return m_lastBusyMs; }

private:
    QProcess m_process;
    quint32 m_window = 0;
    QRect m_viewport;
    int m_wrap = 0;
    double m_lastBusyMs = 0;
};

} // namespace quillstow::bench
