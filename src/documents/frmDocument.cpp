#include "documents/frmDocument.h"

#include "platform/RichTextBox.h"
#include "units/Twips.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QTextDocument>

namespace quillstow::documents {
namespace {

constexpr float kBorder = 100;     // twips on every side of the box
constexpr float kWrapInset = 400;  // twips between the wrap edge and the box's right edge
constexpr float kDesignWidth = 4680;
constexpr float kDesignHeight = 3090;

} // namespace

frmDocument::frmDocument(std::chrono::milliseconds progressDelay, QWidget* parent)
    : QWidget(parent)
    , m_rtfText(new platform::RichTextBox(this, progressDelay))
{
    setObjectName(QStringLiteral("frmDocument"));
    setFocusProxy(m_rtfText);
    m_rtfText->installEventFilter(this);
    // A screen reader names the editor after its window, "Document 1" or the file's path.
    connect(this, &QWidget::windowTitleChanged, m_rtfText, &QWidget::setAccessibleName);
    connect(m_rtfText, &platform::RichTextBox::SelChange, this,
            [this] { Q_EMIT SelChange(m_rtfText); });
    // The box's own signal, which follows the document a load puts in place.
    connect(m_rtfText, &QTextEdit::textChanged, this, [this] { m_closeApproved = false; });
    resize(sizeHint());
    layoutControl();
}

frmDocument::~frmDocument() = default;

bool frmDocument::isUntitled() const
{
    return Caption().left(8) == u"Document";
}

bool frmDocument::isModified() const
{
    return m_rtfText->document()->isModified();
}

QSize frmDocument::sizeHint() const
{
    return {units::wholePixels(kDesignWidth, logicalDpiX()),
            units::wholePixels(kDesignHeight, logicalDpiY())};
}

void frmDocument::layoutControl()
{
    // Each step on its own: a refused size still lets the margin follow the kept width.
    const auto clientWidth = float(units::pixelsToTwips(width(), logicalDpiX()));
    const auto clientHeight = float(units::pixelsToTwips(height(), logicalDpiY()));
    m_rtfText->Move(kBorder, kBorder, clientWidth - 2 * kBorder, clientHeight - 2 * kBorder);
    m_rtfText->setRightMargin(m_rtfText->Width() - kWrapInset);
}

void frmDocument::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutControl();
}

bool frmDocument::eventFilter(QObject* watched, QEvent* event)
{
    // The box would cut, copy and paste by itself on these keys, and differently from the
    // Edit commands (with nothing selected, or nothing to paste); left unclaimed, they go
    // to the Edit menu's items, which run the commands.
    if (watched == m_rtfText && event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Cut) || key->matches(QKeySequence::Copy)
            || key->matches(QKeySequence::Paste)) {
            event->ignore();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmDocument::closeEvent(QCloseEvent* event)
{
    if (!m_closeApproved && isModified() && m_closeGuard && !m_closeGuard(*this)) {
        event->ignore();
        return;
    }
    event->accept();
}

} // namespace quillstow::documents
