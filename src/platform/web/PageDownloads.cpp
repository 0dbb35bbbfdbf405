#include "platform/web/PageDownloads.h"

#include "platform/web/DownloadNames.h"
#include "platform/web/UserActivation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <cerrno>
#include <cstdio>

namespace quillstow::platform::web {
namespace {

// Where downloads go: the desktop's download folder, or the home folder without one.
QString downloadFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    QDir().mkpath(folder);
    return folder;
}

bool isRichText(const QWebEngineDownloadRequest& download)
{
    const QString mime = download.mimeType().toLower();
    return mime == u"application/rtf" || mime == u"text/rtf"
        || download.suggestedFileName().endsWith(QStringLiteral(".rtf"), Qt::CaseInsensitive);
}

QString sizeText(qint64 bytes)
{
    return QLocale().formattedDataSize(bytes);
}

QString shown(const QString& folder)
{
    return QDir::toNativeSeparators(folder);
}

} // namespace

PageDownloads::PageDownloads(QWebEnginePage* page, PageBar* bar, UserActivation* activation)
    : QObject(page)
    , m_page(page)
    , m_bar(bar)
    , m_activation(activation)
{
    connect(page->profile(), &QWebEngineProfile::downloadRequested, this, &PageDownloads::requested);
    // Once a page the user asked for is there, what starts next is that page's doing, and
    // it may ask once. An address that turns into a download ends its load before the
    // download is handed on, and the page the user saw stays.
    connect(page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (!ok)
            return;
        m_userUrl.clear();
        if (!m_userRequest)
            return;
        m_userRequest = false;
        m_askedOnce = false;
        m_refused = 0;
        m_refusedLine = nullptr;
    });
}

PageDownloads::~PageDownloads()
{
    // The pane goes (or the program ends) with downloads not yet saved: the empty files
    // that held their names go too, and what came in goes with the hidden folder.
    for (const Download& entry : std::as_const(m_downloads)) {
        const QFileInfo placeholder(QDir(entry.folder).filePath(entry.name));
        if (entry.claimed && placeholder.isFile() && !placeholder.isSymLink() && placeholder.size() == 0)
            QFile::remove(placeholder.filePath());
    }
}

void PageDownloads::userNavigates()
{
    m_userRequest = true;
    m_userUrl.clear();
}

void PageDownloads::requested(QWebEngineDownloadRequest* download)
{
    if (download->page() != m_page || download->state() != QWebEngineDownloadRequest::DownloadRequested)
        return;
    // The engine asks again, under the same id, when it resumes a broken download: it goes
    // on into the same file, under the same line.
    if (m_downloads.contains(download->id())) {
        follow(download);
        return;
    }
    // The one download the user's request turns into; the page's own need a click.
    const bool usersRequest = m_userUrl.isValid() && download->url() == m_userUrl;
    if (usersRequest)
        m_userUrl.clear();
    if (usersRequest || m_activation->take())
        start(download);
    else if (m_askedOnce)
        refuse(download);
    else
        askFirst(download);
}

QString PageDownloads::heldFolder()
{
    // Beside the downloads, so that a finished file moves into place at once.
    if (!m_held || !m_held->isValid())
        m_held = std::make_unique<QTemporaryDir>(QDir(downloadFolder()).filePath(QStringLiteral(".incoming-XXXXXX")));
    return m_held->isValid() ? m_held->path() : QString();
}

bool PageDownloads::prepare(QWebEngineDownloadRequest* download, Download& entry)
{
    entry.folder = downloadFolder();
    entry.name = downloadFileName(download->suggestedFileName());
    entry.richText = isRichText(*download);
    const QString incoming = heldFolder();
    if (incoming.isEmpty()) {
        download->cancel();
        if (m_bar) {
            m_bar->addLine(tr("Could not save \"%1\" in %2: %3.")
                               .arg(entry.name, shown(entry.folder), tr("the folder takes no new files")),
                           PageBar::Kind::Download)
                ->addDismiss();
        }
        return false;
    }
    entry.partial = QDir(incoming).filePath(QString::number(download->id()));
    return true;
}

bool PageDownloads::claim(Download& entry)
{
    if (entry.claimed)
        return true;
    const ClaimedName claimed = claimFileName(entry.folder, entry.name);
    if (claimed.name.isEmpty()) {
        failed(entry, tr("Could not save \"%1\" in %2: %3.").arg(entry.name, shown(entry.folder), claimed.error));
        return false;
    }
    entry.name = claimed.name;
    entry.claimed = true;
    return true;
}

void PageDownloads::start(QWebEngineDownloadRequest* download)
{
    Download entry;
    if (!prepare(download, entry))
        return;
    entry.wanted = true;
    entry.openAfter = entry.richText;
    if (!claim(entry)) {
        download->cancel();
        return;
    }
    m_downloads.insert(download->id(), entry);
    follow(download);
    showProgress(download);
}

void PageDownloads::askFirst(QWebEngineDownloadRequest* download)
{
    m_askedOnce = true;
    Download entry;
    if (!m_bar || !prepare(download, entry)) {
        download->cancel();
        return;
    }
    const qint64 total = download->totalBytes();
    const QString what = total > 0 ? QStringLiteral("\"%1\" (%2)").arg(entry.name, sizeText(total))
                                   : QStringLiteral("\"%1\"").arg(entry.name);
    entry.line = m_bar->addLine(tr("This page wants to save %1 in %2.").arg(what, shown(entry.folder)),
                                PageBar::Kind::Download);
    const quint32 id = download->id();
    entry.line->addButton(tr("Save"), [this, id] { save(id); });
    entry.line->addButton(tr("Discard"), [this, id] { discard(id); });
    entry.line->waitFor([this, id] { discard(id); });
    m_downloads.insert(id, entry);
    follow(download);
}

void PageDownloads::save(quint32 id)
{
    Download& entry = m_downloads[id];
    entry.wanted = true;
    QWebEngineDownloadRequest* download = entry.followed;
    if (!claim(entry)) {
        if (download)
            download->cancel();
        return;
    }
    if (download && download->state() == QWebEngineDownloadRequest::DownloadInProgress)
        showProgress(download);
    else if (!download || download->state() == QWebEngineDownloadRequest::DownloadCompleted)
        saved(entry);
}

void PageDownloads::discard(quint32 id)
{
    Download& entry = m_downloads[id];
    entry.discarded = true;
    if (entry.line)
        entry.line->remove();
    if (entry.followed && !entry.followed->isFinished())
        entry.followed->cancel();
    QFile::remove(entry.partial);
}

void PageDownloads::refuse(QWebEngineDownloadRequest* download)
{
    download->cancel();
    ++m_refused;
    if (!m_bar)
        return;
    const QString text = m_refused == 1
        ? tr("This page tried to start one more download nobody asked for; it was refused.")
        : tr("This page tried to start %1 more downloads nobody asked for; they were refused.").arg(m_refused);
    if (!m_refusedLine) {
        m_refusedLine = m_bar->addLine(text);
        m_refusedLine->addDismiss();
    }
    m_refusedLine->setText(text);
}

void PageDownloads::follow(QWebEngineDownloadRequest* download)
{
    Download& entry = m_downloads[download->id()];
    // The engine writes under a short name: one near the longest a folder takes would not
    // leave room for what the engine adds while it writes.
    download->setDownloadDirectory(QFileInfo(entry.partial).path());
    download->setDownloadFileName(QFileInfo(entry.partial).fileName());
    const bool known = entry.followed == download;
    entry.followed = download;
    if (!known) {
        const quint32 id = download->id();
        connect(download, &QWebEngineDownloadRequest::receivedBytesChanged, this, [this, download, id] {
            if (download->state() == QWebEngineDownloadRequest::DownloadInProgress && m_downloads[id].wanted)
                showProgress(download);
        });
        connect(download, &QWebEngineDownloadRequest::stateChanged, this, [this, download] {
            if (download->state() != QWebEngineDownloadRequest::DownloadInProgress)
                ended(download);
        });
    }
    download->accept();
}

void PageDownloads::showProgress(QWebEngineDownloadRequest* download)
{
    Download& entry = m_downloads[download->id()];
    const qint64 total = download->totalBytes();
    const qint64 received = download->receivedBytes();
    QString text = tr("Downloading \"%1\" into %2").arg(entry.name, shown(entry.folder));
    if (received > 0 || total > 0) {
        text += u": "
            + (total > 0 ? tr("%1 of %2 (%3%)").arg(sizeText(received), sizeText(total)).arg(received * 100 / total)
                         : sizeText(received));
    }
    const bool hasCancel = entry.line && !entry.line->isRemoved() && !entry.line->isWaiting();
    say(entry, text);
    if (hasCancel || !entry.line)
        return;
    const QPointer<QWebEngineDownloadRequest> running = download;
    entry.line->addButton(tr("Cancel"), [running] {
        if (running)
            running->cancel();
    });
}

void PageDownloads::ended(QWebEngineDownloadRequest* download)
{
    const auto state = download->state();
    Download& entry = m_downloads[download->id()];
    if (entry.discarded)
        return;
    if (state == QWebEngineDownloadRequest::DownloadCompleted) {
        // One the page started waits, out of sight, for the user's Save.
        if (entry.wanted)
            saved(entry);
        return;
    }
    failed(entry, state == QWebEngineDownloadRequest::DownloadCancelled
                      ? tr("Cancelled \"%1\"; nothing was saved.").arg(entry.name)
                      : tr("Could not download \"%1\": %2.").arg(entry.name, download->interruptReasonString()));
}

void PageDownloads::saved(Download& entry)
{
    // Into the name claimed for it, at once: the empty file that held the name goes.
    const QString path = QDir(entry.folder).filePath(entry.name);
    if (std::rename(QFile::encodeName(entry.partial).constData(), QFile::encodeName(path).constData()) != 0) {
        failed(entry, tr("Could not save \"%1\" in %2: %3.").arg(entry.name, shown(entry.folder), qt_error_string(errno)));
        return;
    }
    // The name holds the file now, no longer a claim on it.
    entry.claimed = false;
    say(entry, tr("Saved \"%1\" in %2 (%3).").arg(entry.name, shown(entry.folder), sizeText(QFileInfo(path).size())));
    if (!entry.line)
        return;
    entry.line->clearButtons();
    if (entry.richText && !entry.openAfter)
        entry.line->addButton(tr("Open"), [this, path] { Q_EMIT openDocument(path); });
    entry.line->addDismiss();
    if (entry.openAfter)
        Q_EMIT openDocument(path);
}

void PageDownloads::failed(Download& entry, const QString& text)
{
    // Nothing the user wanted: neither what came in nor the empty file that held the name.
    QFile::remove(entry.partial);
    if (entry.claimed) {
        QFile::remove(QDir(entry.folder).filePath(entry.name));
        entry.claimed = false;
    }
    say(entry, text);
    if (entry.line) {
        entry.line->clearButtons();
        entry.line->addDismiss();
    }
}

void PageDownloads::say(Download& entry, const QString& text)
{
    if (entry.line && !entry.line->isRemoved()) {
        entry.line->setText(text);
        return;
    }
    if (m_bar)
        entry.line = m_bar->addLine(text, PageBar::Kind::Download);
}

} // namespace quillstow::platform::web
