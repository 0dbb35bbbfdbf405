#include "rtf/DocumentSnapshot.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextImageFormat>

namespace quillstow::rtf {

DocumentSnapshot::DocumentSnapshot(const QTextDocument& document) : m_copy(document.clone()) {}

DocumentSnapshot::~DocumentSnapshot() = default;

void DocumentSnapshot::restore(QTextDocument& document) const
{
    document.clear();
    QTextCursor cursor(&document);
    if (m_copy->isEmpty()) {
        const QTextCursor empty(m_copy.get());
        cursor.setBlockFormat(empty.blockFormat());
        cursor.setBlockCharFormat(empty.blockCharFormat());
    } else {
        cursor.insertFragment(QTextDocumentFragment(m_copy.get()));
    }
    // A fragment carries the names of its pictures, not the pictures: clear() took them.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const QUrl name(format.toImageFormat().name());
            if (const QVariant image = m_copy->resource(QTextDocument::ImageResource, name); image.isValid())
                document.addResource(QTextDocument::ImageResource, name, image);
        }
    }
    document.rootFrame()->setFrameFormat(m_copy->rootFrame()->frameFormat());
    document.setDefaultTextOption(m_copy->defaultTextOption());
    document.setMetaInformation(QTextDocument::DocumentTitle, m_copy->metaInformation(QTextDocument::DocumentTitle));
}

} // namespace quillstow::rtf
