#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <limits>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace quillstow::platform::web {

class PageBar;

// A page's lines go when the pane leaves the page; a download's stays until dismissed.
enum class LineKind { Page, Download };

// One line of the page bar.
class PageBarLine final : public QWidget {
    Q_OBJECT
public:
    PageBarLine(const QString& text, LineKind kind, PageBar* bar);
    void setText(const QString& text);
    QString text() const;
    LineKind kind() const { return m_kind; }
    int generation() const { return m_generation; }
    // A button that runs `action` and then takes the line away. Enter presses it as
    // Space does once it has the keyboard.
    QPushButton* addButton(const QString& caption, std::function<void()> action);
    // A text field before the buttons; Enter in it presses the first button added after
    // it. The returned field is the line's own.
    QLineEdit* addField(const QString& text);
    // A "Dismiss" button that takes the line away.
    void addDismiss();
    // A question waits for its answer: it stays in sight, and Dismiss all runs `cancel`,
    // the answer no.
    void waitFor(std::function<void()> cancel);
    // The line's buttons go; its text stays (a download line as the download ends).
    void clearButtons();
    // Takes the line away, as its buttons do.
    void remove();
    bool isRemoved() const { return m_removed; }
    bool isWaiting() const { return bool(m_cancel); }
    // Dismiss all: dismissed, or answered no; a line with neither (a download under way)
    // stays.
    void dismiss();

private:
    PageBar* m_bar = nullptr;
    QLabel* m_label = nullptr;
    QLineEdit* m_field = nullptr;
    LineKind m_kind;
    int m_generation = 0;
    bool m_removed = false;
    bool m_dismissible = false;
    std::function<void()> m_cancel;
};

// The strip above a page where the control says what the page cannot show itself: what
// a page's dialog asks, how a download goes. Nothing in it is modal. It stays small
// whatever a page does: it shows at most kLinesShown lines, waiting questions first and
// then the newest, and folds the rest into one "N more" line with Dismiss all.
class PageBar final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLinesShown = 3;

    using Kind = LineKind;
    using Line = PageBarLine;

    explicit PageBar(QWidget* parent = nullptr);

    // A new line at the bottom of the bar; the bar shows while it holds any.
    Line* addLine(const QString& text, Kind kind = Kind::Page);
    // The lines shown, top first, as the user reads them, the "N more" line included.
    QStringList texts() const;
    // The lines added from now on belong to the next page; the mark names those before.
    int markPage();
    // The pane has left the page: its lines go (those added up to `mark`, or all),
    // download lines stay.
    void leavePage(int mark = std::numeric_limits<int>::max());
    // Every line still there, shown or folded, top first.
    QList<Line*> lines() const;
    // Gives `widget` of a line the keyboard when the user is in the page below the bar
    // (the question is then the answer's next step), not when the user is elsewhere.
    void offerFocus(QWidget* widget, const QWidget* page) const;
    // Where the keyboard goes back to when a line that holds it goes: the page, as it was,
    // rather than the next widget in turn, which the page takes as a Tab to its first link.
    void returnFocusTo(QWidget* page) { m_page = page; }

private:
    friend class PageBarLine;
    void followLines();
    void dismissAll();

    QVBoxLayout* m_lines = nullptr;
    QWidget* m_more = nullptr;
    QLabel* m_moreText = nullptr;
    QPushButton* m_dismissAll = nullptr;
    QPointer<QWidget> m_page;
    int m_generation = 0;
    bool m_following = false;
};

} // namespace quillstow::platform::web
