#pragma once

#include <QDateTime>
#include <QObject>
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
// the others keep the parts between fills. A click on the stamp fills it anew.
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

    Clock m_clock;
    QToolBar* m_toolBar = nullptr;
    QWidget* m_holder = nullptr;
    int m_stampLeft = 0;
    std::array<QLineEdit*, 6> m_fields{};
};

} // namespace quillstow::stamp
