#include "platform/web/EnginePage.h"

#include "platform/web/PageBar.h"
#include "platform/web/UserActivation.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWebEngineView>
#include <QWebEngineLoadingInfo>
#include <QWebEngineScriptCollection>

namespace quillstow::platform::web {
namespace {

// The most of a message a line shows: a page may say megabytes.
constexpr qsizetype kLongestMessage = 500;

QString shortened(const QString& message)
{
    return message.size() <= kLongestMessage ? message : message.left(kLongestMessage) + u'…';
}

// The engine asks whether a page may be left as a confirm of its own, in these words.
bool isLeaveQuestion(const QString& message)
{
    return message
        == QCoreApplication::translate("QWebEnginePage",
                                       "Are you sure you want to leave this page? Changes that you made may not be saved.");
}

// The page that a new-window link gets for a moment: its first navigation names the
// address, which then opens in a pane of its own, and the page goes. It goes too when
// nothing comes into it while the click that opened it counts: an empty window kept by
// the page's script would otherwise open a pane whenever the script liked.
class NewWindowCatcher final : public QWebEnginePage {
public:
    NewWindowCatcher(QWebEngineProfile* profile, EnginePage* opener)
        : QWebEnginePage(profile, opener)
        , m_opener(opener)
    {
        QTimer::singleShot(UserActivation::kMilliseconds, this, &QObject::deleteLater);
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

QString pageSays(const QUrl& origin)
{
    if (origin.host().isEmpty())
        return EnginePage::tr("This page says:");
    return EnginePage::tr("%1 says:").arg(origin.toDisplayString(QUrl::RemovePath | QUrl::RemoveUserInfo));
}

EnginePage::EnginePage(QWebEngineProfile* profile, PageBar* bar, QObject* parent)
    : QWebEnginePage(profile, parent)
    , m_bar(bar)
    , m_questions(new PageQuestions(profile, [this](int id, const PageQuestions::Question& question) {
        ask(id, question);
    }))
{
    scripts().insert(PageQuestions::script());
    connect(this, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
            loadStarts();
        else
            loadEnds(info.status() == QWebEngineLoadingInfo::LoadSucceededStatus || info.isErrorPage());
    });
}

void EnginePage::loadStarts()
{
    m_before = {m_bar ? m_bar->markPage() : -1, m_dialogs, url()};
    m_dialogs = 0;
}

void EnginePage::loadEnds(bool committed)
{
    // A move to another place in the same document leaves nothing.
    const QUrl now = url();
    const bool sameDocument = now != m_before.url && now.adjusted(QUrl::RemoveFragment) == m_before.url.adjusted(QUrl::RemoveFragment);
    if (!committed || sameDocument) {
        // Refused or given up: the page that spoke is still there.
        m_dialogs += m_before.dialogs;
    } else if (m_bar && m_before.lines >= 0) {
        // Its questions are answered no as they go.
        m_bar->leavePage(m_before.lines);
    }
    m_before = {};
}

void EnginePage::withdrawQuestions()
{
    m_questions->withdraw();
}

bool EnginePage::asking() const
{
    return m_questions->waiting();
}

PageBar::Line* EnginePage::announce(const QUrl& origin, const QString& message)
{
    if (!m_bar || ++m_dialogs > kDialogsShown + 1)
        return nullptr;
    // Said once, when the first dialog is not shown.
    if (m_dialogs == kDialogsShown + 1) {
        m_bar->addLine(tr("This page keeps opening dialogs; further ones are not shown."))
            ->addDismiss();
        return nullptr;
    }
    return m_bar->addLine(pageSays(origin) + u' ' + shortened(message));
}

void EnginePage::ask(int id, const PageQuestions::Question& question)
{
    if (question.kind == PageQuestions::Question::Kind::RefusedLink) {
        // Any page can send this; only a link to the disk is told about, never words of
        // the page's own in the program's notice.
        const QUrl url(question.value, QUrl::StrictMode);
        if (refusedLink && url.isValid() && url.isLocalFile())
            refusedLink(url);
        return;
    }
    PageBar::Line* line = announce(question.origin, question.message);
    if (!line) {
        m_questions->answer(id, false);
        return;
    }
    QPointer<QLineEdit> field;
    if (question.kind == PageQuestions::Question::Kind::Prompt)
        field = line->addField(question.value);
    const QPointer<PageQuestions> questions = m_questions;
    QPushButton* ok = line->addButton(tr("OK"), [questions, id, field] {
        if (questions)
            questions->answer(id, true, field ? field->text() : QString());
    });
    line->addButton(tr("Cancel"), [questions, id] {
        if (questions)
            questions->answer(id, false);
    });
    line->waitFor([questions, id] {
        if (questions)
            questions->answer(id, false);
    });
    if (field)
        field->selectAll();
    m_bar->offerFocus(field ? static_cast<QWidget*>(field) : ok, QWebEngineView::forPage(this));
}

void EnginePage::javaScriptAlert(const QUrl& securityOrigin, const QString& message)
{
    // Nothing to answer: the page goes on at once, and the line stays until dismissed.
    if (PageBar::Line* line = announce(securityOrigin, message))
        line->addDismiss();
}

bool EnginePage::javaScriptConfirm(const QUrl& securityOrigin, const QString& message)
{
    if (isLeaveQuestion(message))
        return leaveAsked && leaveAsked(securityOrigin);
    // The engine's own confirm, which a page reaches only by going round its own: waiting
    // here would hold up every pane, so it is answered no, and said.
    javaScriptAlert(securityOrigin, message);
    return false;
}

bool EnginePage::javaScriptPrompt(const QUrl& securityOrigin, const QString& message,
                                  const QString& defaultValue, QString* result)
{
    Q_UNUSED(defaultValue);
    Q_UNUSED(result);
    javaScriptAlert(securityOrigin, message);
    return false;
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
