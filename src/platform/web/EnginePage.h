#pragma once

#include "platform/web/PageBar.h"

#include <QPointer>
#include <QWebEnginePage>

#include <functional>

namespace quillstow::platform::web {

// A page whose dialogs never block the program: what a script says or asks (alert,
// confirm, prompt, leaving the page) is a line in the pane's page bar. An alert waits for
// nobody; for a question only that page waits, while the program runs on (in an event
// loop of its own, until the answer). A page that keeps asking is answered "Cancel"
// without being shown.
class EnginePage final : public QWebEnginePage {
    Q_OBJECT
public:
    // More dialogs than this from one page, between two loads of it, and it is ignored.
    static constexpr int kDialogsShown = 5;

    EnginePage(QWebEngineProfile* profile, PageBar* bar, QObject* parent);

    // Asked before a navigation of the main frame; false refuses it.
    std::function<bool(const QUrl& url, NavigationType type)> acceptNavigation;

    // Answers "Cancel" to every question of this page still open: the user has asked
    // for something else, which the waiting page would hold up.
    void withdrawQuestions() { Q_EMIT questionsWithdrawn(); }

Q_SIGNALS:
    void questionsWithdrawn();
    // A link meant for a new window, followed by the user, asks for this address.
    void newWindowRequested(const QUrl& url);

protected:
    void javaScriptAlert(const QUrl& securityOrigin, const QString& message) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& message) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& message,
                          const QString& defaultValue, QString* result) override;
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;

private:
    enum class Answer { Ok, Cancel };
    // A line in the bar saying what the page says; none once the page has said too much.
    PageBar::Line* announce(const QUrl& origin, const QString& message);
    // Shows the question and lets the rest of the program run until it is answered, or
    // until the bar or the page goes away (Cancel).
    Answer ask(const QUrl& origin, const QString& message, QString* text);

    QPointer<PageBar> m_bar;
    int m_dialogs = 0;
};

} // namespace quillstow::platform::web
