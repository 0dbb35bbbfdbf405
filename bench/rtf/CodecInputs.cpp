#include "CodecInputs.h"

#include "GeneratedDocument.h"

#include "rtf/Codec.h"

#include <QDir>
#include <QFile>
#include <QTextDocument>

#include <map>
#include <memory>

namespace quillstow::bench {
namespace {

QString inputsFolder()
{
    const QString folder = qEnvironmentVariable("QUILLSTOW_BENCH_INPUTS");
    return folder.isEmpty() ? QStringLiteral(QUILLSTOW_BENCH_INPUTS_DIR) : folder;
}

CodecInput generated(int paragraphs)
{
    QTextDocument document;
    generateDocument(paragraphs, document);
    return {rtf::write(document, {rtf::Fonts::Installed}), {}, {}};
}

CodecInput libreOffice(const QString& name)
{
    CodecInput input;
    input.path = QDir(inputsFolder()).filePath(name + u".rtf"_qs);
    QFile file(input.path);
    if (!file.open(QIODevice::ReadOnly)) {
        input.missing = "no " + input.path.toStdString() + ": run bench/rtf/inputs/make-inputs.py (LibreOffice)";
        input.path.clear();
        return input;
    }
    input.rtf = file.readAll();
    return input;
}

CodecInput saved(const QString& name)
{
    CodecInput input = libreOffice(name);
    if (!input.missing.empty())
        return input;
    QTextDocument document;
    rtf::read(input.rtf, document, {{}, rtf::Fonts::Installed});
    return {rtf::write(document, {rtf::Fonts::Installed}), {}, {}};
}

CodecInput make(const std::string& name)
{
    if (name == "generated-1mb")
        return generated(kLargeParagraphs / 10);
    if (name == "generated-11mb")
        return generated(kLargeParagraphs);
    const QString file = QString::fromStdString(name);
    if (file.startsWith(u"saved-"))
        return saved(file.sliced(6));
    return libreOffice(file);
}

} // namespace

const CodecInput& codecInput(const std::string& name)
{
    static std::map<std::string, std::unique_ptr<CodecInput>> inputs;
    auto& slot = inputs[name];
    if (!slot)
        slot = std::make_unique<CodecInput>(make(name));
    return *slot;
}

} // namespace quillstow::bench
