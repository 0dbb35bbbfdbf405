#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QPrinter;
class QWidget;

namespace quillstow::platform {

// The open-file, save-file and print dialogs behind one set of settings that stay from
// one show to the next. Without an answerer it shows the real dialogs; a test gives one.
class CommonDialog final : public QObject {
    Q_OBJECT
public:
    // Print flags, summed.
    static constexpr int kPrintSelection = 1;    // preselect the selection range
    static constexpr int kNoPageNumbers = 8;     // asks to disable the page-range choice,
                                                 // which the print dialog offers regardless
                                                 // and which is then honoured
    static constexpr int kReturnPrinter = 256;   // hand back the chosen printer

    enum class Kind { Open, Save, Printer };

    // What a dialog would show. `nameFilters` is `Filter` in the file dialog's own form.
    struct Request {
        Kind kind = Kind::Open;
        QString title;
        QStringList nameFilters;
        int flags = 0;
        QPrinter* printer = nullptr;
    };
    // The chosen path for a file dialog ("" for cancel); for the print dialog, any
    // non-empty text accepts, after the answerer has set up `printer` as the user would.
    using Answerer = std::function<QString(const Request&)>;

    // An empty `answerer` shows the real dialogs.
    explicit CommonDialog(QWidget* parentWindow, Answerer answerer = {}, QObject* parent = nullptr);
    ~CommonDialog() override;

    QString DialogTitle;
    // When on, Show* returns false for a cancel; when off it returns true and a
    // cancelled file dialog leaves FileName empty.
    bool CancelError = false;
    // "Description|pattern|Description|pattern...", patterns separated by ';'.
    QString Filter;
    int Flags = 0;
    // The full path chosen in the last file dialog, "" when none was.
    QString FileName;

    bool ShowOpen();
    bool ShowSave();
    bool ShowPrinter();

    // The printer chosen in the last print dialog, kept between shows; null unless the
    // flags ask for it.
    QPrinter* Printer() const;

    // `Filter` as file dialog name filters. "*.*" stands for every file, with or
    // without a dot in its name.
    static QStringList nameFiltersFor(const QString& filter);

private:
    bool showFileDialog(Kind kind);
    QPrinter& printer() const;

    QWidget* m_parentWindow = nullptr;
    Answerer m_answerer;
    mutable std::unique_ptr<QPrinter> m_printer;
};

} // namespace quillstow::platform
