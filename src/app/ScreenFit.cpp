#include "app/ScreenFit.h"

#include <QRegion>

#include <algorithm>

namespace quillstow::app {
namespace {

qint64 area(const QRect& rect)
{
    return rect.isEmpty() ? 0 : qint64(rect.width()) * rect.height();
}

// The screen that shows most of the frame, or -1 when none shows any of it.
qsizetype screenShowingMost(const QRect& frame, const QList<QRect>& workAreas)
{
    qsizetype best = -1;
    qint64 shown = 0;
    for (qsizetype index = 0; index < workAreas.size(); ++index) {
        const qint64 here = area(frame.intersected(workAreas[index]));
        if (here > shown) {
            shown = here;
            best = index;
        }
    }
    return best;
}

bool wholly(const QRect& frame, const QList<QRect>& workAreas)
{
    QRegion rest(frame);
    for (const QRect& workArea : workAreas)
        rest -= workArea;
    return rest.isEmpty();
}

// The least move along one axis that puts [start, start + length) inside [low, low + room).
int within(int start, int length, int low, int room)
{
    return std::clamp(start, low, low + room - length);
}

} // namespace

QRect fitFrameToScreens(QRect frame, QSize minimum, const QList<QRect>& workAreas, qsizetype primary)
{
    // A window has some size, whatever the store said.
    frame.setSize(frame.size().expandedTo(minimum).expandedTo(QSize(1, 1)));
    if (workAreas.isEmpty())
        return frame;
    if (wholly(frame, workAreas))
        return frame;
    qsizetype home = screenShowingMost(frame, workAreas);
    if (home < 0) {
        home = std::clamp<qsizetype>(primary, 0, workAreas.size() - 1);
        frame.moveTopLeft(workAreas[home].topLeft());
    }
    const QRect& room = workAreas[home];
    frame.setSize(frame.size().boundedTo(room.size()));
    frame.moveTo(within(frame.x(), frame.width(), room.x(), room.width()),
                 within(frame.y(), frame.height(), room.y(), room.height()));
    return frame;
}

} // namespace quillstow::app
