#include "platform/web/EngineAccessibility.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QGuiApplication>
#include <QWindow>

namespace quillstow::platform::web {
namespace {

// Each web view draws into a window of its own that is never shown: the engine renders
// the page there and the view puts the picture on the screen. Screen readers listed
// those as two more frames of the program, named "Offscreen".
bool isOffscreenRendering(const QWindow* window)
{
    return window->inherits("QQuickWidgetOffscreenWindow");
}

// The program's windows, as the application's own accessible object lists them, without
// the ones the engine renders in.
QList<QAccessibleInterface*> listedWindows()
{
    QList<QAccessibleInterface*> windows;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->type() == Qt::Popup || window->type() == Qt::Desktop || isOffscreenRendering(window))
            continue;
        QAccessibleInterface* root = window->accessibleRoot();
        if (root && root->object())
            windows.append(root);
    }
    return windows;
}

class ApplicationAccessible final : public QAccessibleApplication {
public:
    int childCount() const override { return int(listedWindows().size()); }
    QAccessibleInterface* child(int index) const override { return listedWindows().value(index); }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const QList<QAccessibleInterface*> windows = listedWindows();
        for (qsizetype index = 0; index < windows.size(); ++index) {
            if (child && windows[index]->object() == child->object())
                return int(index);
        }
        return -1;
    }
};

QAccessibleInterface* makeAccessible(const QString&, QObject* object)
{
    return object && object == qApp ? new ApplicationAccessible : nullptr;
}

} // namespace

void prepareEngineAccessibility()
{
    // Without this the engine never builds a page's accessible content on Linux; with it,
    // it does so only while a screen reader (or another assistive program) is listening.
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY"))
        qputenv("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", "1");
    QAccessible::installFactory(&makeAccessible);
}

} // namespace quillstow::platform::web
