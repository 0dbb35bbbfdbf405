#pragma once

#include "CommandLine.h"

#include <QSet>
#include <QString>
#include <QTextDocument>

#include <memory>

namespace quillstow::tool {

enum ExitStatus : int { kSuccess = 0, kFailure = 1, kUsage = 2 };

// Runs one command over each of its files in turn, each reported on its own: a file that
// cannot be read or written is named on standard error and the others are still done.
class Batch final {
public:
    explicit Batch(const Invocation& call);
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

    // The worst status of all the files.
    ExitStatus run();

private:
    // False when nothing more can be written at all (standard output is gone).
    bool runOne(const FileName& input);
    // Where --to-dir puts the output of `input`; empty, with the error, where it may not.
    FileName outputPathFor(const FileName& input, QString& error);
    void fail(const QString& message);

    const Invocation& m_call;
    ExitStatus m_status = kSuccess;
    std::unique_ptr<QTextDocument> m_document; // the file last read
    QSet<FileName> m_inputs;  // canonical paths: --to-dir never writes over one
    QSet<FileName> m_written; // output paths, so that two inputs do not share one
    bool m_headers = false;
    bool m_first = true;
};

} // namespace quillstow::tool
