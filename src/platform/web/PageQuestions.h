#pragma once

#include <QHash>
#include <QPointer>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

#include <functional>

class QWebEngineProfile;
class QWebEngineScript;
class QWebEngineUrlRequestJob;

namespace quillstow::platform::web {

// What a page's script asks (confirm, prompt), answered whenever the user gets to it,
// holding up nothing but that page's own script.
//
// The engine's own dialog calls wait for their answer on the program's thread, and with
// them every page of every pane. So each page gets its own confirm and prompt, which ask
// over a request to a scheme of the program's own: the page's render process waits for
// the answer, as it would for a slow server, and the program runs on.
class PageQuestions final : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    struct Question {
        // A refused link is no question: a web page's link to the disk, which the user
        // clicked and the engine would refuse without a word.
        enum class Kind { Confirm, Prompt, RefusedLink };
        Kind kind = Kind::Confirm;
        QUrl origin;      // the page that asks
        QString message;
        QString value;    // a prompt's default answer; a refused link's address
    };
    // Called once per question; the answer goes back through answer().
    using Asked = std::function<void(int id, const Question& question)>;

    // Call before the QApplication exists.
    static void registerSchemes();

    PageQuestions(QWebEngineProfile* profile, Asked asked);

    // The script that gives a page these questions, for every frame it holds.
    static QWebEngineScript script();

    void answer(int id, bool ok, const QString& text = {});
    // Every question still open is answered no.
    void withdraw();
    bool waiting() const;

    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    Asked m_asked;
    int m_next = 0;
    QHash<int, QPointer<QWebEngineUrlRequestJob>> m_open;
};

} // namespace quillstow::platform::web
