#pragma once

#include <memory>

class QTextDocument;

namespace quillstow::rtf {

// A copy of what a read replaces (content, pictures, title, page setup and the document's
// default text option), so that a read that is stopped can put it back.
class DocumentSnapshot final {
public:
    explicit DocumentSnapshot(const QTextDocument& document);
    ~DocumentSnapshot();
    DocumentSnapshot(const DocumentSnapshot&) = delete;
    DocumentSnapshot& operator=(const DocumentSnapshot&) = delete;

    void restore(QTextDocument& document) const;

private:
    std::unique_ptr<QTextDocument> m_copy;
};

} // namespace quillstow::rtf
