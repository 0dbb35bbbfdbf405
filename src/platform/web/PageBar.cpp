#include "platform/web/PageBar.h"

#include <QChildEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace quillstow::platform::web {

PageBar::Line::Line(const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_label(new QLabel(text, this))
{
    setObjectName(QStringLiteral("pageBarLine"));
    // Set off from the page as a tool tip is from what it explains.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);
    m_label->setWordWrap(true);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 3, 6, 3);
    row->addWidget(m_label, 1);
}

void PageBar::Line::setText(const QString& text)
{
    m_label->setText(text);
}

QString PageBar::Line::text() const
{
    return m_label->text();
}

void PageBar::Line::addButton(const QString& caption, std::function<void()> action)
{
    auto* button = new QPushButton(caption, this);
    layout()->addWidget(button);
    connect(button, &QPushButton::clicked, this, [this, action = std::move(action)] {
        hide();
        deleteLater();
        action();
    });
}

QLineEdit* PageBar::Line::addField(const QString& text)
{
    auto* field = new QLineEdit(text, this);
    layout()->addWidget(field);
    return field;
}

void PageBar::Line::addDismiss()
{
    addButton(tr("Dismiss"), [] {});
}

PageBar::PageBar(QWidget* parent)
    : QWidget(parent)
    , m_lines(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("pageBar"));
    m_lines->setContentsMargins(0, 0, 0, 0);
    m_lines->setSpacing(1);
    hide();
}

PageBar::Line* PageBar::addLine(const QString& text)
{
    auto* line = new Line(text, this);
    m_lines->addWidget(line);
    followLines();
    return line;
}

QStringList PageBar::texts() const
{
    QStringList found;
    for (const Line* line : findChildren<Line*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!line->isHidden())
            found.append(line->text());
    }
    return found;
}

void PageBar::childEvent(QChildEvent* event)
{
    QWidget::childEvent(event);
    if (event->removed())
        QTimer::singleShot(0, this, &PageBar::followLines);
}

void PageBar::followLines()
{
    setVisible(!texts().isEmpty());
}

} // namespace quillstow::platform::web
