#pragma once

#include "platform/web/PageBar.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <memory>

class QTemporaryDir;
class QWebEngineDownloadRequest;
class QWebEnginePage;

namespace quillstow::platform::web {

class UserActivation;

// What a pane's page hands over instead of showing it: files saved into the user's
// download folder, one line in the page bar for each, which follows it until it ends as
// "Saved", "Cancelled" or "Could not download". A download the user started (a link
// clicked, an address typed) goes ahead at once, and a Rich Text Format file then opens
// as a document. One the page started on its own is asked about first (Save, Discard)
// and meanwhile comes in out of sight; the page's further ones are refused until the user
// goes somewhere else.
class PageDownloads final : public QObject {
    Q_OBJECT
public:
    PageDownloads(QWebEnginePage* page, PageBar* bar, UserActivation* activation);
    ~PageDownloads() override;

    // The user asked the pane for something; once a page the user asked for is there, it
    // may ask about one download of its own again.
    void userNavigates();
    // The main frame goes to `url` for the user (asked for, or the server's redirect of
    // it): a download from that address is the user's. What the page on screen starts
    // meanwhile is still the page's.
    void userGoesTo(const QUrl& url) { m_userUrl = url; }
    // The page goes somewhere of its own accord: what that turns into is the page's.
    void pageNavigates() { m_userUrl.clear(); }

Q_SIGNALS:
    void openDocument(const QString& path);

private:
    struct Download {
        QString folder; // where it is saved
        QString name;   // its name there, claimed once the download is the user's
        // Where it comes in meanwhile, under a short name of its own, out of sight.
        QString partial;
        bool openAfter = false; // a Rich Text Format file the user asked for
        bool richText = false;
        // The user's own, or one the page started that the user said to save.
        bool wanted = false;
        bool claimed = false;
        bool discarded = false;
        QPointer<PageBar::Line> line;
        QPointer<QWebEngineDownloadRequest> followed;
    };

    void requested(QWebEngineDownloadRequest* download);
    bool prepare(QWebEngineDownloadRequest* download, Download& entry);
    bool claim(Download& entry);
    void start(QWebEngineDownloadRequest* download);
    void askFirst(QWebEngineDownloadRequest* download);
    void save(quint32 id);
    void discard(quint32 id);
    void refuse(QWebEngineDownloadRequest* download);
    void follow(QWebEngineDownloadRequest* download);
    void showProgress(QWebEngineDownloadRequest* download);
    void ended(QWebEngineDownloadRequest* download);
    void saved(Download& entry);
    void failed(Download& entry, const QString& text);
    void say(Download& entry, const QString& text);
    QString heldFolder();

    QWebEnginePage* m_page = nullptr;
    QPointer<PageBar> m_bar;
    UserActivation* m_activation = nullptr;
    // By the engine's id: where each goes, and its line.
    QHash<quint32, Download> m_downloads;
    std::unique_ptr<QTemporaryDir> m_held;
    // The address the user's request is at, until it is there or has turned into a download.
    QUrl m_userUrl;
    // From the user's request until a page the user asked for is there.
    bool m_userRequest = false;
    bool m_askedOnce = false;
    QPointer<PageBar::Line> m_refusedLine;
    int m_refused = 0;
};

} // namespace quillstow::platform::web
