#pragma once

#include <QByteArray>
#include <QString>

#include <string>

// The documents the codec benchmarks read, write and convert, by name, in three sets:
//   generated-1mb, generated-11mb      our generator's documents (GeneratedDocument.h) as our
//                                      writer writes them
//   report-2mb, report-12mb,           independent input: LibreOffice's RTF of the sources in
//   novel-2mb, novel-12mb              bench/rtf/inputs, made by make-inputs.py into the folder
//                                      QUILLSTOW_BENCH_INPUTS names (scripts/bench.sh does)
//   saved-report-12mb,                 those two documents as our writer saves them
//   saved-novel-12mb
namespace quillstow::bench {

struct CodecInput {
    QByteArray rtf;
    QString path;        // the file it is in, when it comes from one
    std::string missing; // why there is none
};

// Made or read on first use, then kept.
const CodecInput& codecInput(const std::string& name);

} // namespace quillstow::bench
