#pragma once

#include "platform/web/PageBar.h"
#include "platform/web/PageQuestions.h"

#include <QPointer>
#include <QWebEnginePage>

#include <functional>

namespace quillstow::platform::web {

// A page whose dialogs never block the program: what a script says or asks (alert,
// confirm, prompt) is a line in the pane's page bar, and while a question waits only that
// page's script waits for it. A page that keeps opening dialogs is no longer shown them
// (its questions are answered no). Asking whether to leave the page is the user's
// question, not the page's: it goes to whoever holds the page (leaveAsked).
class EnginePage final : public QWebEnginePage {
    Q_OBJECT
public:
    // More dialogs than this from one page, between two loads of it, and it is ignored.
    static constexpr int kDialogsShown = 5;

    EnginePage(QWebEngineProfile* profile, PageBar* bar, QObject* parent);

    // Asked before a navigation of the main frame; false refuses it.
    std::function<bool(const QUrl& url, NavigationType type)> acceptNavigation;
    // The page asks whether it may be left; true leaves it. Without an answer it stays.
    std::function<bool(const QUrl& origin)> leaveAsked;
    // The user clicked a web page's link to the disk, which the engine refuses.
    std::function<void(const QUrl& url)> refusedLink;

    // Answers no to every question of this page still open: the user has asked for
    // something else, which the waiting page would hold up.
    void withdrawQuestions();
    // True while one of the page's questions waits for the user.
    bool asking() const;

Q_SIGNALS:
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
    // A line in the bar saying what the page says; none once the page has said too much.
    PageBar::Line* announce(const QUrl& origin, const QString& message);
    void ask(int id, const PageQuestions::Question& question);

    // A load has started: what was said before belongs to the page that may be left.
    void loadStarts();
    // A load has ended: if another document is there, the old one's lines go with it.
    void loadEnds(bool committed);

    QPointer<PageBar> m_bar;
    PageQuestions* m_questions = nullptr;
    int m_dialogs = 0;
    // What stood at the start of the load under way.
    struct Before {
        int lines = -1; // the bar's mark
        int dialogs = 0;
        QUrl url;
    } m_before;
};

// How a line names the page that speaks: "http://127.0.0.1:8080 says:", or "This page says:"
// for a page of no host (a local file, a data: address).
QString pageSays(const QUrl& origin);

} // namespace quillstow::platform::web
