#pragma once

#include <QDateTime>
#include <QObject>
#include <QPoint>
#include <QString>

#include <array>
#include <functional>

class QLineEdit;
class QToolBar;
class QWidget;

namespace quillstow::stamp {

// The texts of the six stamp fields for one reading of the clock: year, month, day, hour
// and minute (each below 10 with a leading "0"), then the stamp itself, "20210307-0905".
struct DateStampTexts {
    QString year;
    QString month;
    QString day;
    QString hour;
    QString minute;
    QString stamp;
};

DateStampTexts formatDateStamp(const QDateTime& moment);

// The six fields `Text1` to `Text6` on the main toolbar. Only `Text6`, the stamp, shows;
// the others keep the parts between fills and are kept from screen readers. A click on
// the stamp fills it anew; a double click selects all of it and a drag part of it, as in
// any text field, so that it can be copied.
class DateStamp final : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    // Places the fields on `toolBar`, right of its buttons; an empty clock reads the
    // local time.
    explicit DateStamp(QToolBar* toolBar, Clock clock = {});
    ~DateStamp() override;

    // Reads the clock once and writes all six fields from that reading.
    void fill();

    QLineEdit* field(int number) const { return m_fields.at(number - 1); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    bool watchStampMouse(const QEvent& event);

    Clock m_clock;
    QToolBar* m_toolBar = nullptr;
    // The left button's way since it went down: a release renews the stamp only when it
    // ends a single click, not a double click or a drag.
    QPoint m_pressedAt;
    bool m_dragged = false;
    bool m_doubleClicked = false;
    QWidget* m_holder = nullptr;
    int m_stampLeft = 0;
    std::array<QLineEdit*, 6> m_fields{};
};

} // namespace quillstow::stamp
