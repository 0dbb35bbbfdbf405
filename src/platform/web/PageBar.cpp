#include "platform/web/PageBar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace quillstow::platform::web {
namespace {

// Set off from the page as a tool tip is from what it explains.
void lookLikeALine(QWidget* line)
{
    line->setAutoFillBackground(true);
    line->setBackgroundRole(QPalette::ToolTipBase);
    line->setForegroundRole(QPalette::ToolTipText);
}

QLabel* makeLabel(const QString& text, QWidget* line)
{
    auto* label = new QLabel(text, line);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(6, 3, 6, 3);
    row->addWidget(label, 1);
    return label;
}

} // namespace

PageBarLine::PageBarLine(const QString& text, LineKind kind, PageBar* bar)
    : QWidget(bar)
    , m_bar(bar)
    , m_label(makeLabel(text, this))
    , m_kind(kind)
    , m_generation(bar->m_generation)
{
    setObjectName(QStringLiteral("pageBarLine"));
    lookLikeALine(this);
}

void PageBarLine::setText(const QString& text)
{
    m_label->setText(text);
}

QString PageBarLine::text() const
{
    return m_label->text();
}

QPushButton* PageBarLine::addButton(const QString& caption, std::function<void()> action)
{
    auto* button = new QPushButton(caption, this);
    button->setAutoDefault(true);
    layout()->addWidget(button);
    if (m_field) {
        QObject::connect(m_field, &QLineEdit::returnPressed, button, &QPushButton::click);
        m_field = nullptr;
    }
    QObject::connect(button, &QPushButton::clicked, this, [this, action = std::move(action)] {
        if (m_removed)
            return;
        remove();
        action();
    });
    return button;
}

QLineEdit* PageBarLine::addField(const QString& text)
{
    auto* field = new QLineEdit(text, this);
    layout()->addWidget(field);
    m_field = field;
    return field;
}

void PageBarLine::addDismiss()
{
    m_dismissible = true;
    addButton(tr("Dismiss"), [] {});
}

void PageBarLine::waitFor(std::function<void()> cancel)
{
    m_cancel = std::move(cancel);
    m_bar->followLines();
}

void PageBarLine::clearButtons()
{
    m_dismissible = false;
    m_cancel = nullptr;
    m_field = nullptr;
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child != m_label)
            delete child;
    }
}

void PageBarLine::remove()
{
    if (m_removed)
        return;
    m_removed = true;
    m_cancel = nullptr;
    if (m_bar->m_page && isAncestorOf(QApplication::focusWidget()))
        m_bar->m_page->setFocus(Qt::OtherFocusReason);
    hide();
    deleteLater();
    m_bar->followLines();
}

void PageBarLine::dismiss()
{
    if (m_cancel) {
        const auto cancel = std::move(m_cancel);
        remove();
        cancel();
    } else if (m_dismissible) {
        remove();
    }
}

PageBar::PageBar(QWidget* parent)
    : QWidget(parent)
    , m_lines(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("pageBar"));
    m_lines->setContentsMargins(0, 0, 0, 0);
    m_lines->setSpacing(1);
    m_more = new QWidget(this);
    m_more->setObjectName(QStringLiteral("pageBarMore"));
    lookLikeALine(m_more);
    m_moreText = makeLabel(QString(), m_more);
    m_dismissAll = new QPushButton(tr("Dismiss all"), m_more);
    m_more->layout()->addWidget(m_dismissAll);
    connect(m_dismissAll, &QPushButton::clicked, this, &PageBar::dismissAll);
    m_more->hide();
    m_lines->addWidget(m_more);
    hide();
}

PageBar::Line* PageBar::addLine(const QString& text, Kind kind)
{
    auto* line = new Line(text, kind, this);
    // Above the "N more" line, which stays last.
    m_lines->insertWidget(m_lines->count() - 1, line);
    followLines();
    return line;
}

QList<PageBar::Line*> PageBar::lines() const
{
    QList<Line*> found;
    for (int i = 0; i < m_lines->count(); ++i) {
        auto* line = qobject_cast<Line*>(m_lines->itemAt(i)->widget());
        if (line && !line->isRemoved())
            found.append(line);
    }
    return found;
}

QStringList PageBar::texts() const
{
    QStringList shown;
    for (const Line* line : lines()) {
        if (!line->isHidden())
            shown.append(line->text());
    }
    if (!m_more->isHidden())
        shown.append(m_moreText->text());
    return shown;
}

int PageBar::markPage()
{
    return m_generation++;
}

void PageBar::leavePage(int mark)
{
    for (Line* line : lines()) {
        if (line->kind() == Kind::Page && line->generation() <= mark) {
            // A question still open is answered no as it goes.
            if (line->isWaiting())
                line->dismiss();
            else
                line->remove();
        }
    }
}

void PageBar::dismissAll()
{
    for (Line* line : lines())
        line->dismiss();
}

void PageBar::followLines()
{
    // Answering or removing a line from inside this comes back here once, at the end.
    if (m_following)
        return;
    m_following = true;
    const QList<Line*> all = lines();
    // Waiting questions first, newest first, then the other lines, newest first.
    QList<Line*> byPriority(all.crbegin(), all.crend());
    std::stable_partition(byPriority.begin(), byPriority.end(), [](const Line* line) { return line->isWaiting(); });
    const qsizetype shown = std::min<qsizetype>(kLinesShown, byPriority.size());
    for (qsizetype i = 0; i < byPriority.size(); ++i)
        byPriority[i]->setVisible(i < shown);
    const qsizetype folded = all.size() - shown;
    if (folded > 0)
        m_moreText->setText(tr("%n more", nullptr, int(folded)));
    m_more->setVisible(folded > 0);
    setVisible(!all.isEmpty());
    // Tab goes from what stands above the bar (the address box) through its lines, top
    // first, to the page: lines made later would otherwise come last in the window.
    QWidget* previous = previousInFocusChain();
    while (previous != this && !(previous->focusPolicy() & Qt::TabFocus))
        previous = previous->previousInFocusChain();
    for (const Line* line : all) {
        for (QWidget* widget : line->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (widget->focusPolicy() & Qt::TabFocus) {
                setTabOrder(previous, widget);
                previous = widget;
            }
        }
    }
    setTabOrder(previous, m_dismissAll);
    m_following = false;
}

void PageBar::offerFocus(QWidget* widget, const QWidget* page) const
{
    const QWidget* focus = QApplication::focusWidget();
    if (widget && page && focus && (focus == page || page->isAncestorOf(focus)) && window()->isActiveWindow())
        widget->setFocus(Qt::OtherFocusReason);
}

} // namespace quillstow::platform::web
