#include "app/MainStatusBar.h"

#include "platform/Twips.h"

#include <QLabel>
#include <QLocale>

namespace quillstow::app {
namespace {

// Each panel is at least an inch wide.
constexpr double kMinimumPanelWidth = 1440;
// A little past the minute, so a timer that fires early still sees the new minute.
constexpr int kMinuteMarginMs = 50;

QLabel* makePanel(const QString& name, QWidget* parent, int minimumWidth)
{
    auto* panel = new QLabel(parent);
    panel->setObjectName(name);
    panel->setMinimumWidth(minimumWidth);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return panel;
}

} // namespace

MainStatusBar::MainStatusBar(Clock clock, QWidget* parent)
    : QStatusBar(parent)
    , m_clock(clock ? std::move(clock) : Clock(&QDateTime::currentDateTime))
{
    setObjectName(QStringLiteral("sbStatusBar"));
    const int minimumWidth = platform::Twips(screen()).toPixelsX(kMinimumPanelWidth);
    m_status = makePanel(QStringLiteral("sbStatusBarStatus"), this, minimumWidth);
    m_status->setText(tr("Status"));
    m_date = makePanel(QStringLiteral("sbStatusBarDate"), this, minimumWidth);
    m_time = makePanel(QStringLiteral("sbStatusBarTime"), this, minimumWidth);
    m_date->setAlignment(Qt::AlignCenter);
    m_time->setAlignment(Qt::AlignCenter);
    addWidget(m_status, 1);
    addPermanentWidget(m_date);
    addPermanentWidget(m_time);

    m_minuteTimer.setSingleShot(true);
    connect(&m_minuteTimer, &QTimer::timeout, this, [this] {
        refresh();
        scheduleNextMinute();
    });
    refresh();
    scheduleNextMinute();
}

MainStatusBar::~MainStatusBar() = default;

void MainStatusBar::refresh()
{
    const QDateTime now = m_clock();
    const QLocale locale;
    m_date->setText(locale.toString(now.date(), QLocale::ShortFormat));
    m_time->setText(locale.toString(now.time(), QLocale::ShortFormat));
}

void MainStatusBar::scheduleNextMinute()
{
    const int intoMinute = QTime::currentTime().msecsSinceStartOfDay() % 60000;
    m_minuteTimer.start(60000 - intoMinute + kMinuteMarginMs);
}

} // namespace quillstow::app
