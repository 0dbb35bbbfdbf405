#include "stamp/DateStamp.h"

#include "platform/core/ScreenTwips.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolBar>

#include <algorithm>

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

const QString kHolderName = QStringLiteral("DateStampFields");

// The fields' holder as screen readers see it: only the fields that show, the stamp, so
// that the five that hold its parts are not read out as empty boxes.
class ShownFieldsAccessible final : public QAccessibleWidget {
public:
    explicit ShownFieldsAccessible(QWidget* holder)
        : QAccessibleWidget(holder, QAccessible::Grouping)
    {
    }

    int childCount() const override { return int(shownFields().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const QList<QWidget*> fields = shownFields();
        if (index < 0 || index >= fields.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(fields.at(index));
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child ? int(shownFields().indexOf(qobject_cast<QWidget*>(child->object()))) : -1;
    }

private:
    QList<QWidget*> shownFields() const
    {
        QList<QWidget*> fields = widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        fields.removeIf([](const QWidget* field) { return field->isHidden(); });
        return fields;
    }
};

QAccessibleInterface* makeAccessible(const QString& className, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget && className == u"QWidget" && widget->objectName() == kHolderName)
        return new ShownFieldsAccessible(widget);
    return nullptr;
}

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
    , m_toolBar(toolBar)
{
    setObjectName(QStringLiteral("DateStamp"));
    const platform::ScreenTwips twips(toolBar->screen());
    // The fields stand at fixed places on the toolbar, outside its layout: as a toolbar
    // item the stamp would vanish into the overflow menu whenever the window is narrower
    // than buttons and stamp together, while a placed field shows as much as fits.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&makeAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    m_holder = new QWidget(toolBar);
    m_holder->setObjectName(kHolderName);
    int right = 0;
    for (std::size_t index = 0; index < kFieldPlaces.size(); ++index) {
        const FieldPlace& place = kFieldPlaces[index];
        auto* field = new QLineEdit(m_holder);
        field->setObjectName(QStringLiteral("Text") + QString::number(index + 1));
        field->setGeometry(twips.toPixels(place.left - kStampLeft, place.top, place.width,
                                          place.height));
        field->setVisible(place.shown);
        right = std::max(right, place.left - kStampLeft + place.width);
        m_fields[index] = field;
    }
    m_holder->resize(twips.toPixels(right, kFieldPlaces[0].height));
    m_stampLeft = twips.toPixelsX(kStampLeft);
    m_fields[5]->setAccessibleName(tr("Date stamp"));
    m_fields[5]->installEventFilter(this);
    toolBar->installEventFilter(this);
    place();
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

void DateStamp::place()
{
    // Right of the buttons, should they ever reach past the stamp's own place.
    int left = m_stampLeft;
    const QList<QAction*> actions = m_toolBar->actions();
    for (QAction* action : actions) {
        const QWidget* button = m_toolBar->widgetForAction(action);
        if (button && button->isVisible())
            left = std::max(left, button->geometry().right() + 1);
    }
    m_holder->move(left, 0);
    m_holder->raise();
}

bool DateStamp::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_toolBar) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Resize:
            place();
            break;
        case QEvent::LayoutRequest:
            // The toolbar lays its buttons out after this event has passed.
            QMetaObject::invokeMethod(this, &DateStamp::place, Qt::QueuedConnection);
            break;
        default:
            break;
        }
        return false;
    }
    if (watched == m_fields[5])
        return watchStampMouse(*event);
    return QObject::eventFilter(watched, event);
}

// True for an event the stamp field must not see.
bool DateStamp::watchStampMouse(const QEvent& event)
{
    const auto* mouse = dynamic_cast<const QMouseEvent*>(&event);
    if (!mouse)
        return false;
    switch (event.type()) {
    case QEvent::MouseButtonPress:
        if (mouse->button() == Qt::LeftButton) {
            m_pressedAt = mouse->position().toPoint();
            m_dragged = false;
            m_doubleClicked = false;
        }
        return false;
    case QEvent::MouseMove:
        if ((mouse->buttons() & Qt::LeftButton)
            && (mouse->position().toPoint() - m_pressedAt).manhattanLength()
                   >= QApplication::startDragDistance())
            m_dragged = true;
        return false;
    case QEvent::MouseButtonDblClick:
        // The whole stamp, not the word under the pointer: the hyphen would end a word.
        if (mouse->button() != Qt::LeftButton)
            return false;
        m_doubleClicked = true;
        m_fields[5]->selectAll();
        return true;
    case QEvent::MouseButtonRelease:
        // A click counts when the left button is let go where it went down, once. The
        // field itself then offers what is selected as the primary selection.
        if (mouse->button() == Qt::LeftButton && !m_dragged && !m_doubleClicked)
            fill();
        return false;
    default:
        return false;
    }
}

} // namespace quillstow::stamp
