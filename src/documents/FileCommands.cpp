#include "documents/DocumentCommands.h"

#include "documents/frmDocument.h"
#include "platform/CommonDialog.h"
#include "platform/MessageBox.h"
#include "platform/RichTextBox.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>

namespace quillstow::documents {
namespace {

const QString kAllFilesFilter = QStringLiteral("All Files (*.*)|*.*");

constexpr int kPrintFlags = platform::CommonDialog::kReturnPrinter
    | platform::CommonDialog::kNoPageNumbers;

} // namespace

void DocumentCommands::reportFileError(const QString& action, const QString& path,
                                       const QString& reason)
{
    m_messages.show(
        m_window, tr("Could not %1 \"%2\".\n\n%3").arg(action, QDir::toNativeSeparators(path), reason),
        platform::kApplicationTitle, platform::MessageIcon::Warning);
}

bool DocumentCommands::askFileName(const QString& title, bool save, QString& path)
{
    m_dialog->DialogTitle = title;
    m_dialog->CancelError = false;
    m_dialog->Filter = kAllFilesFilter;
    if (save)
        m_dialog->ShowSave();
    else
        m_dialog->ShowOpen();
    path = m_dialog->FileName;
    return !path.isEmpty();
}

bool DocumentCommands::writeDocument(frmDocument& document, const QString& path)
{
    QPointer<frmDocument> guard = &document;
    platform::FileResult result = document.rtfText().SaveFile(path);
    if (!result.unencodable.isEmpty()) {
        // A character typed into a text file must not vanish from it on the way to disk.
        if (!m_messages.confirm(m_window, unencodableQuestion(path, result), tr("Save as UTF-8")) || !guard)
            return false;
        result = document.rtfText().SaveFile(path, platform::Unencodable::SaveAsUtf8);
    }
    if (!result.ok()) {
        QString reason = result.error;
        if (result.oldContentKept)
            reason += u"\n\n"_qs + tr("The file is as it was before the save.");
        reportFileError(tr("save"), path, reason);
        return false;
    }
    return true;
}

QString DocumentCommands::unencodableQuestion(const QString& path, const platform::FileResult& result)
{
    // A few of them are enough to recognise; a pasted alphabet is not listed whole.
    constexpr qsizetype kShown = 12;
    QStringList characters;
    for (qsizetype i = 0; i < result.unencodable.size() && characters.size() < kShown;) {
        const qsizetype length = result.unencodable.at(i).isHighSurrogate() ? 2 : 1;
        characters.append(result.unencodable.mid(i, length));
        i += length;
    }
    const bool more = characters.join(QString()).size() < result.unencodable.size();
    return tr("\"%1\" is a text file in %2, which has no place for %3%4.\n\n"
              "Save it in UTF-8 instead, which holds every character?")
        .arg(QFileInfo(path).fileName(), result.encodingName, characters.join(u' '),
             more ? tr(" and more") : QString());
}

void DocumentCommands::fileOpen()
{
    // From a browser pane too, the file goes into a document window of its own.
    QPointer<frmDocument> document = activeDocument();
    if (!document)
        document = CreateDocumentWindow();
    if (!document)
        return;

    QString path;
    if (!askFileName(tr("Open"), false, path) || !document)
        return;
    openInto(*document, path);
}

void DocumentCommands::openFile(const QString& path)
{
    if (frmDocument* document = CreateDocumentWindow())
        openInto(*document, path);
}

void DocumentCommands::openInto(frmDocument& document, const QString& path)
{
    // Typed text is not replaced without asking.
    if (document.isModified() && !confirmClose(document))
        return;
    const platform::FileResult result = document.rtfText().LoadFile(path);
    if (result.cancelled)
        return;
    if (!result.ok()) {
        reportFileError(tr("open"), path, result.error);
        return;
    }
    document.setCaption(path);
}

bool DocumentCommands::saveDocument(frmDocument& document)
{
    QPointer<frmDocument> guard = &document;
    QString path = document.Caption();
    if (document.isUntitled() && !askFileName(tr("Save"), true, path))
        return false;
    if (!guard || !writeDocument(document, path))
        return false;
    // Once saved, the document is titled, and the next Save writes there without asking.
    document.setCaption(path);
    return true;
}

void DocumentCommands::fileSave()
{
    if (frmDocument* document = activeDocument())
        saveDocument(*document);
}

void DocumentCommands::fileSaveAs()
{
    QPointer<frmDocument> document = activeDocument();
    if (!document)
        return;
    QString path;
    if (!askFileName(tr("Save As"), true, path) || !document)
        return;
    if (writeDocument(*document, path))
        document->setCaption(path);
}

void DocumentCommands::filePrint()
{
    QPointer<frmDocument> document = activeDocument();
    if (!document)
        return;
    m_dialog->DialogTitle = tr("Print");
    m_dialog->CancelError = true;
    m_dialog->Flags = kPrintFlags;
    const bool hasSelection = document->rtfText().SelLength() > 0;
    if (hasSelection)
        m_dialog->Flags |= platform::CommonDialog::kPrintSelection;
    if (!m_dialog->ShowPrinter() || !document)
        return;
    QPrinter* printer = m_dialog->Printer();
    if (!printer)
        return;
    // The range picked in the dialog decides, not merely whether text is selected.
    if (hasSelection && printer->printRange() == QPrinter::Selection)
        document->rtfText().SelPrint(*printer);
    else
        document->rtfText().PrintDocument(*printer);
}

void DocumentCommands::filePageSetup()
{
    m_dialog->DialogTitle = tr("Page Setup");
    m_dialog->CancelError = true;
    m_dialog->ShowPrinter();
}

} // namespace quillstow::documents
