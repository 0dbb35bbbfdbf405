#pragma once

#include "documents/DocumentCommands.h"
#include "documents/frmDocument.h"
#include "platform/MessageBox.h"
#include "platform/RichTextBox.h"
#include "support/ScriptedDialogs.h"

#include <QMdiArea>
#include <QTextCursor>

#include <memory>

namespace quillstow::testing {

// A shown MDI area with the document commands on it, as the main window holds them, its
// message boxes recorded and its common dialogs answered by script. Documents still
// changed when it goes are discarded without a question.
class DocumentArea final {
public:
    explicit DocumentArea(std::chrono::milliseconds progressDelay = platform::kProgressDialogDelay)
        : m_area(std::make_unique<QMdiArea>())
    {
        m_area->resize(900, 700);
        m_commands = new documents::DocumentCommands(m_area.get(), m_area.get(),
                                                     m_scripted.services(progressDelay), m_area.get());
        m_area->show();
    }
    ~DocumentArea()
    {
        m_scripted.messages.setAnswer(platform::SaveChoice::Discard);
        m_area.reset();
    }
    DocumentArea(const DocumentArea&) = delete;
    DocumentArea& operator=(const DocumentArea&) = delete;

    QMdiArea* area() const { return m_area.get(); }
    documents::DocumentCommands* commands() const { return m_commands; }
    MessageRecorder& messages() { return m_scripted.messages; }
    DialogScript& dialogs() { return m_scripted.dialogs; }

    // A new document window holding `text`, changed and unsaved.
    documents::frmDocument* documentWith(const QString& text) const
    {
        documents::frmDocument* document = m_commands->CreateDocumentWindow();
        QTextCursor(document->rtfText().document()).insertText(text);
        return document;
    }

private:
    ScriptedDialogs m_scripted; // outlives the area, whose windows may still ask
    std::unique_ptr<QMdiArea> m_area;
    documents::DocumentCommands* m_commands = nullptr;
};

} // namespace quillstow::testing
