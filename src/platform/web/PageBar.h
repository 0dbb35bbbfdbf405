#pragma once

#include <QWidget>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace quillstow::platform::web {

// The strip above a page where the control says what the page cannot show itself: what
// a page's dialog asks, how a download goes. Nothing in it is modal; each line stays
// until it is answered or dismissed, or the control takes it back.
class PageBar final : public QWidget {
    Q_OBJECT
public:
    explicit PageBar(QWidget* parent = nullptr);

    // One line of the bar.
    class Line final : public QWidget {
    public:
        explicit Line(const QString& text, QWidget* parent);
        void setText(const QString& text);
        QString text() const;
        // A button that runs `action` and then takes the line away.
        void addButton(const QString& caption, std::function<void()> action);
        // A text field before the buttons; the returned field is the line's own.
        QLineEdit* addField(const QString& text);
        // A "Dismiss" button that takes the line away.
        void addDismiss();

    private:
        QLabel* m_label = nullptr;
    };

    // A new line at the bottom of the bar; the bar shows while it holds any.
    Line* addLine(const QString& text);
    // Every line's text, top first, as the user reads them.
    QStringList texts() const;

protected:
    void childEvent(QChildEvent* event) override;

private:
    void followLines();

    QVBoxLayout* m_lines = nullptr;
};

} // namespace quillstow::platform::web
