#pragma once

#include "platform/Dialogs.h"

#include <QObject>
#include <QPointer>

#include <limits>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace quillstow::platform {
class CommonDialog;
class RichTextBox;
struct FileResult;
}

namespace quillstow::documents {

class frmDocument;

// The document windows of one multiple-document area and the file and edit commands on
// the active one. Holds the document counter and the shared common dialog; keeps no list
// of windows, finding a document only as the area's active child.
class DocumentCommands final : public QObject {
    Q_OBJECT
public:
    // Who asked for a new window: the menu says so when the counter is used up, the
    // toolbar stays silent.
    enum class Caller { Menu, Toolbar };
    // The commands that the menu bar and the main toolbar run, the same routine from either.
    enum class Command { New, Open, Save, SaveAs, PageSetup, Print, Cut, Copy, Paste };

    static constexpr qint32 kCounterLimit = std::numeric_limits<qint32>::max();

    // `window` parents the dialogs and message boxes that `dialogs` shows.
    DocumentCommands(QMdiArea* area, QWidget* window, platform::Dialogs dialogs = {},
                     QObject* parent = nullptr);
    ~DocumentCommands() override;

    platform::CommonDialog& dialog() const { return *m_dialog; }

    // The active child, and that child as a document (null for a browser pane or none).
    QMdiSubWindow* activeChild() const;
    frmDocument* activeDocument() const;

    // Creates, numbers and shows one document window as the active child; null, with
    // nothing created, when the counter is at its limit.
    frmDocument* CreateDocumentWindow();
    qint32 documentCounter() const { return m_counter; }
    void setDocumentCounter(qint32 value) { m_counter = value; }

    // Runs `command` as the menu item or toolbar button of that name does.
    void run(Command command, Caller caller);

    void fileNew(Caller caller);
    void fileOpen();
    // File > Open on a file named elsewhere (a browser pane): a new document window reads it.
    void openFile(const QString& path);
    void fileSave();
    void fileSaveAs();
    void filePrint();
    void filePageSetup();

    void editCut();
    void editCopy();
    void editPaste();

    // Asks about every changed document before the main window closes; false (a Cancel
    // or a failed save) keeps everything open.
    bool confirmCloseDocuments();
    // Save of one document: asks for a path while it is untitled, then titles it.
    bool saveDocument(frmDocument& document);

Q_SIGNALS:
    // The format buttons should show this box's selection: its selection changed, or its
    // window became the active child.
    void formatSourceChanged(quillstow::platform::RichTextBox* box);
    // The user followed a link in a document to this address.
    void linkActivated(const QString& address);

private:
    bool confirmClose(frmDocument& document);
    void openInto(frmDocument& document, const QString& path);
    bool askFileName(const QString& title, bool save, QString& path);
    bool writeDocument(frmDocument& document, const QString& path);
    static QString unencodableQuestion(const QString& path, const platform::FileResult& result);
    void reportFileError(const QString& action, const QString& path, const QString& reason);

    QMdiArea* m_area = nullptr;
    QPointer<QWidget> m_window;
    platform::MessageBox m_messages;
    std::chrono::milliseconds m_progressDelay;
    platform::CommonDialog* m_dialog = nullptr;
    qint32 m_counter = 0;
};

} // namespace quillstow::documents
