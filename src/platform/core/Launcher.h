#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>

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
    // When nothing started: the first program PATH held that would not start or that
    // ended at once with a failure, with the reason; both empty when PATH held none of
    // the candidates.
    QString failedProgram;
    QString reason;
};

// Starts programs by bare name, without a shell and without waiting for them: the name
// itself when PATH holds it, else the first of its equivalents that PATH holds and that
// starts. A program that ends with a failure within a moment of starting (a file opener
// with no handler for folders) did not start, and the next equivalent is tried. Started
// programs outlive the launcher and the program that launched them.
class Launcher final : public QObject {
    Q_OBJECT
public:
    // Long enough for a program that cannot do its job to say so (a file opener gives up
    // within a tenth of a second), short enough to answer the menu command at once.
    static constexpr std::chrono::milliseconds kDefaultWatch{1500};

    explicit Launcher(std::chrono::milliseconds watch = kDefaultWatch, QObject* parent = nullptr);
    ~Launcher() override;

    // `finished` follows once the outcome is known, never before this returns.
    void launch(const QString& name);

Q_SIGNALS:
    void finished(const QString& name, const quillstow::platform::LaunchResult& result);

private:
    std::chrono::milliseconds m_watch;
};

} // namespace quillstow::platform
