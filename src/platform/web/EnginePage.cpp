#include "platform/web/EnginePage.h"

#include "platform/web/PageBar.h"

#include <QEventLoop>
#include <QLineEdit>

namespace quillstow::platform::web {
namespace {

// The page that a new-window link gets for a moment: its first navigation names the
// address, which then opens in a pane of its own, and the page goes.
class NewWindowCatcher final : public QWebEnginePage {
public:
    NewWindowCatcher(QWebEngineProfile* profile, EnginePage* opener)
        : QWebEnginePage(profile, opener)
        , m_opener(opener)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
    {
        if (!isMainFrame)
            return false;
        // A web page never reaches the disk, through a new window no more than a link.
        if (m_opener && (!url.isLocalFile() || m_opener->url().isLocalFile()))
            Q_EMIT m_opener->newWindowRequested(url);
        deleteLater();
        return false;
    }

private:
    QPointer<EnginePage> m_opener;
};

} // namespace

EnginePage::EnginePage(QWebEngineProfile* profile, PageBar* bar, QObject* parent)
    : QWebEnginePage(profile, parent)
    , m_bar(bar)
{
    connect(this, &QWebEnginePage::loadStarted, this, [this] { m_dialogs = 0; });
}

PageBar::Line* EnginePage::announce(const QUrl& origin, const QString& message)
{
    if (!m_bar || ++m_dialogs > kDialogsShown)
        return nullptr;
    if (m_dialogs == kDialogsShown) {
        m_bar->addLine(tr("This page keeps opening dialogs; further ones are not shown."))
            ->addDismiss();
    }
    const QString from = origin.isEmpty() || origin.scheme() == u"data"
        ? tr("This page says:")
        : tr("%1 says:").arg(origin.toDisplayString(QUrl::RemovePath));
    return m_bar->addLine(from + u' ' + message);
}

EnginePage::Answer EnginePage::ask(const QUrl& origin, const QString& message, QString* text)
{
    QPointer<PageBar::Line> line = announce(origin, message);
    if (!line)
        return Answer::Cancel;
    QPointer<QLineEdit> field = text ? line->addField(*text) : nullptr;
    QEventLoop loop;
    Answer answer = Answer::Cancel;
    line->addButton(tr("OK"), [&answer, &loop, field, text] {
        answer = Answer::Ok;
        if (field && text)
            *text = field->text();
        loop.quit();
    });
    line->addButton(tr("Cancel"), [&loop] { loop.quit(); });
    connect(line, &QObject::destroyed, &loop, &QEventLoop::quit);
    // A page the user sends somewhere else meanwhile asks no more.
    connect(this, &EnginePage::questionsWithdrawn, &loop, &QEventLoop::quit);

    // Whoever holds the page may let it go while its script waits; it then goes once the
    // answer has been handed back.
    QPointer<QObject> owner = parent();
    setParent(nullptr);
    loop.exec();
    if (owner)
        setParent(owner);
    else
        deleteLater();
    if (line)
        line->deleteLater();
    return owner ? answer : Answer::Cancel;
}

void EnginePage::javaScriptAlert(const QUrl& securityOrigin, const QString& message)
{
    // Nothing to answer: the page goes on at once, and the line stays until dismissed.
    if (PageBar::Line* line = announce(securityOrigin, message))
        line->addDismiss();
}

bool EnginePage::javaScriptConfirm(const QUrl& securityOrigin, const QString& message)
{
    return ask(securityOrigin, message, nullptr) == Answer::Ok;
}

bool EnginePage::javaScriptPrompt(const QUrl& securityOrigin, const QString& message,
                                  const QString& defaultValue, QString* result)
{
    QString text = defaultValue;
    if (ask(securityOrigin, message, &text) != Answer::Ok)
        return false;
    if (result)
        *result = text;
    return true;
}

bool EnginePage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    if (isMainFrame && acceptNavigation && !acceptNavigation(url, type))
        return false;
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}

QWebEnginePage* EnginePage::createWindow(WebWindowType type)
{
    Q_UNUSED(type);
    return new NewWindowCatcher(profile(), this);
}

} // namespace quillstow::platform::web
