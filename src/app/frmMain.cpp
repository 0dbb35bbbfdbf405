#include "app/frmMain.h"

#include "platform/MessageBox.h"

#include <QMdiArea>

namespace quillstow::app {

frmMain::frmMain(Services services, QWidget* parent)
    : QMainWindow(parent)
    , m_services(std::move(services))
    , m_mdiArea(new QMdiArea(this))
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(platform::kApplicationTitle);
    setCentralWidget(m_mdiArea);
    bindDocumentCommands();
}

frmMain::~frmMain() = default;

} // namespace quillstow::app
