#pragma once

#include "documents/DocumentCommands.h"
#include "documents/frmDocument.h"
#include "platform/MessageBox.h"
#include "platform/RichTextBox.h"
#include "support/MessageRecorder.h"

#include <QMdiArea>
#include <QTextCursor>

#include <memory>

namespace quillstow::testing {

// A shown MDI area with the document commands on it, as the main window holds them.
// Documents still changed when it goes are discarded without a question.
class DocumentArea final {
public:
    DocumentArea() : m_area(std::make_unique<QMdiArea>())
    {
        m_area->resize(900, 700);
        m_commands = new documents::DocumentCommands(m_area.get(), m_area.get(), m_area.get());
        m_area->show();
    }
    ~DocumentArea()
    {
        MessageRecorder discard(platform::SaveChoice::Discard);
        m_area.reset();
    }
    DocumentArea(const DocumentArea&) = delete;
    DocumentArea& operator=(const DocumentArea&) = delete;

    QMdiArea* area() const { return m_area.get(); }
    documents::DocumentCommands* commands() const { return m_commands; }

    // A new document window holding `text`, changed and unsaved.
    documents::frmDocument* documentWith(const QString& text) const
    {
        documents::frmDocument* document = m_commands->CreateDocumentWindow();
        QTextCursor(document->rtfText().document()).insertText(text);
        return document;
    }

private:
    std::unique_ptr<QMdiArea> m_area;
    documents::DocumentCommands* m_commands = nullptr;
};

} // namespace quillstow::testing
