// What the engine hands over instead of showing it: files are saved into the user's
// download folder, with a line in the page bar naming the file and the folder; a Rich
// Text Format file then opens in a document window.
#include "platform/web/EngineBrowser.h"
#include "platform/web/EnginePage.h"
#include "platform/web/PageBar.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QWebEngineDownloadRequest>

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

// The name a server suggests, as a plain name inside the folder: no path, no hidden file.
QString safeFileName(const QString& suggested)
{
    QString name = QFileInfo(suggested).fileName().trimmed();
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    return name.isEmpty() ? QStringLiteral("download") : name;
}

// "name.ext", else "name (1).ext", "name (2).ext" ...: the first that does not exist yet,
// claimed at once by an empty file, so that nothing already there is ever overwritten,
// not even by another download that starts at the same moment.
QString claimFileName(const QString& folder, const QString& name)
{
    const QFileInfo info(name);
    const QString base = info.completeBaseName().isEmpty() ? name : info.completeBaseName();
    const QString suffix = info.completeBaseName().isEmpty() || info.suffix().isEmpty()
        ? QString()
        : u'.' + info.completeSuffix();
    // Past this many names taken, the folder is not one to write into.
    constexpr int kTries = 10000;
    for (int n = 0; n < kTries; ++n) {
        const QString candidate = n == 0 ? name : QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix);
        QFile file(QDir(folder).filePath(candidate));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return candidate;
        if (file.exists())
            continue;
        return {}; // the folder cannot be written
    }
    return {};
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

} // namespace

void EngineBrowser::onDownloadRequested(QWebEngineDownloadRequest* download)
{
    if (download->page() != m_page || download->state() != QWebEngineDownloadRequest::DownloadRequested)
        return;
    // The user's own file on disk opens where it is.
    if (download->url().isLocalFile() && isRichText(*download)) {
        download->cancel();
        Q_EMIT OpenDocument(download->url().toLocalFile());
        return;
    }

    // The engine asks again, under the same id, when it resumes a broken download: it goes
    // on into the same file, under the same line.
    auto known = m_downloads.find(download->id());
    if (known == m_downloads.end()) {
        const QString folder = downloadFolder();
        const QString name = claimFileName(folder, safeFileName(download->suggestedFileName()));
        if (name.isEmpty()) {
            download->cancel();
            m_bar->addLine(tr("Could not save \"%1\": the folder %2 cannot be written.")
                               .arg(download->suggestedFileName(), QDir::toNativeSeparators(folder)))
                ->addDismiss();
            return;
        }
        known = m_downloads.insert(download->id(), {folder, name, isRichText(*download), nullptr});
    }
    Download& entry = *known;
    download->setDownloadDirectory(entry.folder);
    download->setDownloadFileName(entry.name);
    const QString shownFolder = QDir::toNativeSeparators(entry.folder);
    if (entry.line)
        entry.line->deleteLater();
    entry.line = m_bar->addLine(tr("Downloading \"%1\" into %2").arg(entry.name, shownFolder));
    entry.line->addButton(tr("Cancel"), [download = QPointer(download)] {
        if (download)
            download->cancel();
    });

    const quint32 id = download->id();
    connect(download, &QWebEngineDownloadRequest::receivedBytesChanged, this, [this, download, id] {
        const Download& item = m_downloads[id];
        if (!item.line)
            return;
        const qint64 total = download->totalBytes();
        const QString amount = total > 0
            ? tr("%1 of %2 (%3%)")
                  .arg(sizeText(download->receivedBytes()), sizeText(total))
                  .arg(download->receivedBytes() * 100 / total)
            : sizeText(download->receivedBytes());
        item.line->setText(tr("Downloading \"%1\" into %2: %3")
                               .arg(item.name, QDir::toNativeSeparators(item.folder), amount));
    });
    connect(download, &QWebEngineDownloadRequest::stateChanged, this, [this, download, id] {
        const auto state = download->state();
        if (state == QWebEngineDownloadRequest::DownloadInProgress)
            return;
        Download& item = m_downloads[id];
        if (item.line)
            item.line->deleteLater();
        const QString path = QDir(item.folder).filePath(item.name);
        if (state == QWebEngineDownloadRequest::DownloadCompleted) {
            item.line = m_bar->addLine(tr("Saved \"%1\" in %2 (%3).")
                                           .arg(item.name, QDir::toNativeSeparators(item.folder),
                                                sizeText(QFileInfo(path).size())));
            if (item.openAfter)
                Q_EMIT OpenDocument(path);
        } else {
            // What holds the name, empty or partial, is no file the user wanted.
            QFile::remove(path);
            const QString reason = state == QWebEngineDownloadRequest::DownloadCancelled
                ? tr("cancelled")
                : download->interruptReasonString();
            item.line = m_bar->addLine(tr("Could not download \"%1\": %2.").arg(item.name, reason));
        }
        item.line->addDismiss();
    });
    download->accept();
}

} // namespace quillstow::platform::web
