#include "platform/RichTextBox.h"

#include <QTextBlock>
#include <QTextDocument>

namespace quillstow::platform {
namespace {

// The editor lays a document out on one endless page, but Qt's layout measures with
// fixed-point numbers whose "endless" ends at about 8.4 million pixels: past that depth
// (some 600 000 lines) each line tries to begin a new page that never comes, and the
// layout never finishes. A document that may grow that tall is laid out on pages of this
// height instead; the breaks between them cost a few pixels no one sees on screen, and
// printing lays out its own pages.
constexpr qreal kTallPageHeight = 1000000;
// No document under this many characters reaches that depth with ordinary fonts.
constexpr int kTallDocumentCharacters = 100000;

// Lines may break anywhere once a run of this many characters has no place to break
// between words: looking for such a place again for every line of the run makes the
// layout quadratic (a line of a million letters took minutes). Words never come so long.
constexpr int kUnbrokenRunCharacters = 5000;

bool hasUnbrokenRun(const QTextDocument& document)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.length() <= kUnbrokenRunCharacters)
            continue;
        const QString text = block.text();
        int run = 0;
        for (const QChar c : text) {
            run = c.isSpace() || c == u'-' ? 0 : run + 1;
            if (run > kUnbrokenRunCharacters)
                return true;
        }
    }
    return false;
}

} // namespace

void RichTextBox::boundLayout()
{
    QTextDocument& text = *document();
    if (text.characterCount() <= kTallDocumentCharacters)
        return;
    // The editor goes back to the endless page whenever its text width changes, and a
    // vertical scroll bar that comes and goes would change it in the middle of a layout.
    if (verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOn)
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    const QSizeF page = text.pageSize();
    if (page.height() <= 0)
        text.setPageSize(QSizeF(page.width(), kTallPageHeight));
}

void RichTextBox::chooseWrapFor(const QTextDocument& text)
{
    const QTextOption::WrapMode wrap = hasUnbrokenRun(text)
        ? QTextOption::WrapAnywhere
        : QTextOption::WrapAtWordBoundaryOrAnywhere;
    if (wordWrapMode() != wrap)
        setWordWrapMode(wrap);
}

} // namespace quillstow::platform
