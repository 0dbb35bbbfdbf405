#include "app/Startup.h"

#include "app/frmMain.h"

#include <QPointer>

namespace quillstow::app {
namespace {

QPointer<frmMain>& mainFormReference()
{
    static QPointer<frmMain> reference;
    return reference;
}

} // namespace

frmMain* MainForm()
{
    return mainFormReference();
}

std::unique_ptr<frmMain> Main(Services services)
{
    auto window = std::make_unique<frmMain>(std::move(services));
    mainFormReference() = window.get();
    window->show();
    return window;
}

} // namespace quillstow::app
