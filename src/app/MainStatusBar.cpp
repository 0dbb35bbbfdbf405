#include "app/MainStatusBar.h"

#include "platform/core/ScreenTwips.h"

#include <QLabel>
#include <QLocale>
#include <QRegularExpression>

namespace quillstow::app {
namespace {

// Each panel is at least an inch wide.
constexpr double kMinimumPanelWidth = 1440;
// The panels change at the minute; a little past it, so a timer that fires a shade early
// still finds the new minute.
constexpr int kMinuteMs = 60 * 1000;
constexpr int kPastTheMinuteMs = 50;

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
    const int minimumWidth = platform::ScreenTwips(screen()).toPixelsX(kMinimumPanelWidth);
    m_status = makePanel(QStringLiteral("sbStatusBarStatus"), this, minimumWidth);
    m_status->setText(tr("Status"));
    m_date = makePanel(QStringLiteral("sbStatusBarDate"), this, minimumWidth);
    m_time = makePanel(QStringLiteral("sbStatusBarTime"), this, minimumWidth);
    m_date->setAlignment(Qt::AlignCenter);
    m_time->setAlignment(Qt::AlignCenter);
    addWidget(m_status, 1);
    addPermanentWidget(m_date);
    addPermanentWidget(m_time);

    m_clockTimer.setSingleShot(true);
    m_clockTimer.setTimerType(Qt::CoarseTimer);
    connect(&m_clockTimer, &QTimer::timeout, this, &MainStatusBar::refresh);
    refresh();
}

MainStatusBar::~MainStatusBar() = default;

void MainStatusBar::refresh()
{
    const QDateTime now = m_clock();
    const QLocale locale;
    m_date->setText(locale.toString(now.date(), QLocale::ShortFormat));
    m_time->setText(locale.toString(now.time(), clockTimeFormat(locale)));
    // Seconds are not shown, so waking once a minute keeps the panels current.
    const int intoTheMinute = now.time().second() * 1000 + now.time().msec();
    m_clockTimer.start(kMinuteMs - intoTheMinute + kPastTheMinuteMs);
}

QString clockTimeFormat(const QLocale& locale)
{
    static const QRegularExpression seconds(QStringLiteral("[:.]?s+"));
    return locale.timeFormat(QLocale::ShortFormat).remove(seconds).trimmed();
}

} // namespace quillstow::app
