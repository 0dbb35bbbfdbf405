#include "stamp/DateStamp.h"

#include "platform/Twips.h"

#include <QEvent>
#include <algorithm>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolBar>

namespace quillstow::stamp {
namespace {

struct FieldPlace {
    bool shown;
    int left;
    int top;
    int width;
    int height;
};

// Twips, relative to the toolbar; the fields all start at the stamp's left edge, where
// the toolbar's buttons end.
constexpr int kStampLeft = 5160;
constexpr std::array<FieldPlace, 6> kFieldPlaces = {{
    {false, 5160, 0, 615, 405},
    {false, 5760, 0, 495, 375},
    {false, 6480, 0, 495, 375},
    {false, 6960, 0, 495, 375},
    {false, 7560, 0, 855, 375},
    {true, 5160, 0, 4215, 405},
}};

QString twoDigits(int value)
{
    QString text = QString::number(value);
    if (value < 10)
        text.prepend(u'0');
    return text;
}

} // namespace

DateStampTexts formatDateStamp(const QDateTime& moment)
{
    const QDate date = moment.date();
    const QTime time = moment.time();
    DateStampTexts texts;
    texts.year = QString::number(date.year());
    texts.month = twoDigits(date.month());
    texts.day = twoDigits(date.day());
    texts.hour = twoDigits(time.hour());
    texts.minute = twoDigits(time.minute());
    texts.stamp = texts.year + texts.month + texts.day + u'-' + texts.hour + texts.minute;
    return texts;
}

DateStamp::DateStamp(QToolBar* toolBar, Clock clock)
    : QObject(toolBar)
    , m_clock(clock ? std::move(clock) : Clock(&QDateTime::currentDateTime))
{
    setObjectName(QStringLiteral("DateStamp"));
    const platform::Twips twips(toolBar->screen());
    // One holder on the toolbar keeps the fields' places relative to each other.
    auto* holder = new QWidget(toolBar);
    holder->setObjectName(QStringLiteral("DateStampFields"));
    int right = 0;
    for (std::size_t index = 0; index < kFieldPlaces.size(); ++index) {
        const FieldPlace& place = kFieldPlaces[index];
        auto* field = new QLineEdit(holder);
        field->setObjectName(QStringLiteral("Text") + QString::number(index + 1));
        field->setGeometry(twips.toPixels(place.left - kStampLeft, place.top, place.width,
                                          place.height));
        field->setVisible(place.shown);
        right = std::max(right, place.left - kStampLeft + place.width);
        m_fields[index] = field;
    }
    holder->setFixedSize(twips.toPixels(right, kFieldPlaces[0].height));
    m_fields[5]->installEventFilter(this);
    toolBar->addWidget(holder);
}

DateStamp::~DateStamp() = default;

void DateStamp::fill()
{
    const DateStampTexts texts = formatDateStamp(m_clock());
    m_fields[0]->setText(texts.year);
    m_fields[1]->setText(texts.month);
    m_fields[2]->setText(texts.day);
    m_fields[3]->setText(texts.hour);
    m_fields[4]->setText(texts.minute);
    m_fields[5]->setText(texts.stamp);
}

bool DateStamp::eventFilter(QObject* watched, QEvent* event)
{
    // A click counts when the left button is let go over the stamp.
    if (watched == m_fields[5] && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        fill();
    return QObject::eventFilter(watched, event);
}

} // namespace quillstow::stamp
