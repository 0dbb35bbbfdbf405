#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace quillstow::platform::web {

// What a browser control shows in a page's place when it cannot show the page: a title,
// a sentence that says why, and at most one button that does something about it.
class NoticeView final : public QWidget {
    Q_OBJECT
public:
    explicit NoticeView(QWidget* parent);

    // No button when `caption` is empty.
    void present(const QString& title, const QString& text, const QString& caption = {},
              std::function<void()> action = {});

private:
    QLabel* m_title = nullptr;
    QLabel* m_text = nullptr;
    QPushButton* m_button = nullptr;
    std::function<void()> m_action;
};

} // namespace quillstow::platform::web
