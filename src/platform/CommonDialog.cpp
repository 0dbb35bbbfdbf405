#include "platform/CommonDialog.h"

#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace quillstow::platform {
namespace {

QString filePattern(const QString& pattern)
{
    // Every file, not only names with a dot in them.
    return pattern.trimmed() == u"*.*" ? QStringLiteral("*") : pattern.trimmed();
}

QString execFileDialog(QWidget* parent, CommonDialog::Kind kind, const QString& title,
                       const QStringList& nameFilters)
{
    QFileDialog dialog(parent, title);
    dialog.setNameFilters(nameFilters);
    // The descriptions already name their patterns.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    if (kind == CommonDialog::Kind::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

bool execPrintDialog(QWidget* parent, const QString& title, int flags, QPrinter& printer)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(title);
    // The page range is always on: this desktop's dialog offers "Pages from ... to" even
    // when told not to, and then hands the printer every page, so the choice it offers
    // is honoured rather than dropped (kNoPageNumbers only says what was asked for).
    QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintToFile
        | QAbstractPrintDialog::PrintShowPageSize | QAbstractPrintDialog::PrintCollateCopies
        | QAbstractPrintDialog::PrintPageRange;
    if (flags & CommonDialog::kPrintSelection)
        options |= QAbstractPrintDialog::PrintSelection;
    dialog.setOptions(options);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

CommonDialog::CommonDialog(QWidget* parentWindow, Answerer answerer, QObject* parent)
    : QObject(parent)
    , m_parentWindow(parentWindow)
    , m_answerer(std::move(answerer))
{
    setObjectName(QStringLiteral("dlgCommonDialog"));
}

CommonDialog::~CommonDialog() = default;

QStringList CommonDialog::nameFiltersFor(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList result;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& pattern : parts.at(i + 1).split(u';', Qt::SkipEmptyParts))
            patterns.append(filePattern(pattern));
        if (patterns.isEmpty())
            continue;
        result.append(parts.at(i).trimmed() + u" (" + patterns.join(u' ') + u')');
    }
    if (result.isEmpty())
        result.append(QStringLiteral("(*)"));
    return result;
}

bool CommonDialog::ShowOpen()
{
    return showFileDialog(Kind::Open);
}

bool CommonDialog::ShowSave()
{
    return showFileDialog(Kind::Save);
}

bool CommonDialog::showFileDialog(Kind kind)
{
    const QStringList filters = nameFiltersFor(Filter);
    if (m_answerer)
        FileName = m_answerer({kind, DialogTitle, filters, Flags, nullptr});
    else
        FileName = execFileDialog(m_parentWindow, kind, DialogTitle, filters);
    return !(FileName.isEmpty() && CancelError);
}

bool CommonDialog::ShowPrinter()
{
    // Every dialog starts from all pages: a range left over from an earlier print must
    // not narrow what this one prints.
    QPrinter& chosen = printer();
    chosen.setFromTo(0, 0);
    chosen.setPrintRange((Flags & kPrintSelection) ? QPrinter::Selection : QPrinter::AllPages);
    bool accepted = false;
    if (m_answerer)
        accepted = !m_answerer({Kind::Printer, DialogTitle, {}, Flags, &chosen}).isEmpty();
    else
        accepted = execPrintDialog(m_parentWindow, DialogTitle, Flags, chosen);
    return accepted || !CancelError;
}

QPrinter* CommonDialog::Printer() const
{
    return (Flags & kReturnPrinter) ? &printer() : nullptr;
}

QPrinter& CommonDialog::printer() const
{
    // Made on first use: asking the print system for its printers costs start-up time
    // that a session without printing should not pay.
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

} // namespace quillstow::platform
