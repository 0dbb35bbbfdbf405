#pragma once

#include <QWidget>

#include <chrono>
#include <functional>

namespace quillstow::platform {
class RichTextBox;
}

namespace quillstow::documents {

// A document window: one rich-text box filling it but for a narrow border. Its caption is
// the document's identity: "Document N" until it has a file, then the file's full path.
class frmDocument final : public QWidget {
    Q_OBJECT
public:
    // Decides whether a changed document may close (asking, saving); true lets it go.
    using CloseGuard = std::function<bool(frmDocument&)>;

    // File work on the box that ends within `progressDelay` shows no progress dialog.
    explicit frmDocument(std::chrono::milliseconds progressDelay, QWidget* parent = nullptr);
    ~frmDocument() override;
    frmDocument(const frmDocument&) = delete;
    frmDocument& operator=(const frmDocument&) = delete;

    platform::RichTextBox& rtfText() const { return *m_rtfText; }

    QString Caption() const { return windowTitle(); }
    void setCaption(const QString& caption) { setWindowTitle(caption); }
    // No file yet: the caption starts with "Document", letter case included.
    bool isUntitled() const;
    // Changed since it was created, opened or saved.
    bool isModified() const;

    void setCloseGuard(CloseGuard guard) { m_closeGuard = std::move(guard); }
    // Lets the window close without asking unless it changes again.
    void approveClose() { m_closeApproved = true; }

    // Places the box 100 twips inside every edge and wraps lines 400 twips before its
    // right edge; a client area too small for the border keeps the last place and size.
    void layoutControl();

    QSize sizeHint() const override;

Q_SIGNALS:
    // The selection or insertion point of the box has changed.
    void SelChange(quillstow::platform::RichTextBox* box);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    platform::RichTextBox* m_rtfText = nullptr;
    CloseGuard m_closeGuard;
    bool m_closeApproved = false;
};

} // namespace quillstow::documents
