#include "platform/web/NoticeView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillstow::platform::web {

NoticeView::NoticeView(QWidget* parent)
    : QWidget(parent)
    , m_title(new QLabel(this))
    , m_text(new QLabel(this))
    , m_button(new QPushButton(this))
{
    setObjectName(QStringLiteral("notice"));
    setAutoFillBackground(true);
    m_title->setObjectName(QStringLiteral("noticeTitle"));
    QFont font = m_title->font();
    font.setPointSizeF(font.pointSizeF() * 1.6);
    font.setBold(true);
    m_title->setFont(font);
    m_text->setObjectName(QStringLiteral("noticeText"));
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    for (QLabel* label : {m_title, m_text})
        label->setTextFormat(Qt::PlainText);
    m_button->setObjectName(QStringLiteral("noticeButton"));
    m_button->hide();
    connect(m_button, &QPushButton::clicked, this, [this] {
        if (m_action)
            m_action();
    });
    auto* column = new QVBoxLayout(this);
    column->addWidget(m_title);
    column->addWidget(m_text);
    auto* row = new QHBoxLayout;
    row->addWidget(m_button);
    row->addStretch(1);
    column->addLayout(row);
    column->addStretch(1);
}

void NoticeView::present(const QString& title, const QString& text, const QString& caption,
                      std::function<void()> action)
{
    m_title->setText(title);
    m_text->setText(text);
    m_button->setText(caption);
    m_button->setVisible(!caption.isEmpty());
    m_action = std::move(action);
}

} // namespace quillstow::platform::web
