#pragma once

#include "app/Services.h"
#include "support/FakeWebBrowser.h"
#include "support/ScriptedDialogs.h"

#include <QDateTime>

namespace quillstow::testing {

// The moment the test clock always reads.
inline QDateTime fixedMoment()
{
    return QDateTime(QDate(2021, 3, 7), QTime(9, 5));
}

// A main window's services with scripted browsers and a clock that stands still.
inline app::Services testServices()
{
    app::Services services;
    services.makeWebBrowser = &FakeWebBrowser::make;
    services.clock = &fixedMoment;
    return services;
}

// The same, with every message box recorded and every common dialog answered by `scripted`,
// which must outlive the window.
inline app::Services testServices(ScriptedDialogs& scripted)
{
    app::Services services = testServices();
    services.dialogs = scripted.services();
    return services;
}

} // namespace quillstow::testing
