#pragma once

#include <QDateTime>
#include <QStatusBar>
#include <QTimer>

#include <functional>

class QLabel;
class QLocale;

namespace quillstow::app {

// The status bar `sbStatusBar`: the fixed text "Status", the date and the time. The
// two clock panels show hours and minutes and follow the clock at every minute.
class MainStatusBar final : public QStatusBar {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    // An empty clock reads the local time.
    explicit MainStatusBar(Clock clock, QWidget* parent = nullptr);
    ~MainStatusBar() override;

    QLabel* statusPanel() const { return m_status; }
    QLabel* datePanel() const { return m_date; }
    QLabel* timePanel() const { return m_time; }

    // Shows the clock's date and time now.
    void refresh();

private:
    Clock m_clock;
    QLabel* m_status = nullptr;
    QLabel* m_date = nullptr;
    QLabel* m_time = nullptr;
    QTimer m_clockTimer;
};

// The locale's short time format without its seconds.
QString clockTimeFormat(const QLocale& locale);

} // namespace quillstow::app
