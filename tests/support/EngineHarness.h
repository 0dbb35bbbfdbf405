#pragma once

// What the QtWebEngine tests share: a shown host window, an event loop that runs the
// engine's tasks, a local HTTP server, and reading what a page shows.

#include "browser/frmBrowser.h"
#include "platform/core/Volumes.h"
#include "platform/WebBrowser.h"
#include "platform/web/EngineBrowser.h"
#include "platform/web/EngineOptions.h"
#include "platform/web/PageBar.h"
#include "platform/web/WebEngineBrowser.h"
#include "support/FixtureFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <memory>

namespace engine_harness {

// Page loads on this machine take well under a second; the margin is for loaded CI hosts.
constexpr int kLoadTimeout = 20000;

// A local HTTP server on 127.0.0.1. Its "/slow" answer never comes while the test
// watches, "/broken" promises more than it sends and hangs up (and is gone when asked
// again), "/big200.bin" is a download of 200 MiB that comes in slowly for as long as
// it is read; other paths answer with what serve() put there, or a small titled page.
class LocalServer final : public QObject {
public:
    LocalServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
    }
    // `headers`: more header lines, each ending in "\r\n".
    void serve(const QByteArray& path, const QByteArray& type, const QByteArray& body,
               const QByteArray& headers = {})
    {
        m_routes.insert(path, {type, body, headers});
    }
    // `path` answers with a redirect to `to`.
    void redirect(const QByteArray& path, const QByteArray& to) { m_redirects.insert(path, to); }
    // How many requests for `path` have come in.
    int requestsFor(const QByteArray& path) const { return m_counts.value(path); }
    QString address(const char* path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(QLatin1String(path));
    }

private:
    struct Route {
        QByteArray type;
        QByteArray body;
        QByteArray headers;
    };
    void answer(QTcpSocket* socket)
    {
        const QByteArray request = socket->readAll();
        const QByteArray path = request.split(' ').value(1);
        ++m_counts[path];
        if (path == "/slow")
            return;
        if (m_redirects.contains(path)) {
            socket->write("HTTP/1.1 302 Found\r\nLocation: " + m_redirects.value(path)
                          + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        if (path == "/broken") {
            // The engine tries a broken download again; the second time the file is gone.
            if (m_broken++ > 0) {
                socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                socket->disconnectFromHost();
                return;
            }
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\n"
                          "Content-Disposition: attachment; filename=\"broken.zip\"\r\n"
                          "Content-Length: 100000\r\n\r\nPK");
            // Hangs up once the browser has had time to take the download on.
            QTimer::singleShot(500, socket, [socket] { socket->abort(); });
            return;
        }
        if (path == "/big200.bin") {
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                          "Content-Disposition: attachment; filename=\"big200.bin\"\r\n"
                          "Content-Length: " + QByteArray::number(qint64(200) << 20) + "\r\n\r\n");
            auto* trickle = new QTimer(socket);
            connect(trickle, &QTimer::timeout, socket, [socket] { socket->write(QByteArray(16 << 10, 'x')); });
            trickle->start(50);
            return;
        }
        const Route route = m_routes.value(
            path, {"text/html", "<html><head><title>Served page</title></head><body>served</body></html>", {}});
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + route.type + "\r\n" + route.headers
                      + "Content-Length: " + QByteArray::number(route.body.size())
                      + "\r\nConnection: close\r\n\r\n" + route.body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QByteArray, Route> m_routes;
    QHash<QByteArray, QByteArray> m_redirects;
    int m_broken = 0;
    QHash<QByteArray, int> m_counts;
};

// Spins the event loop itself: Chromium's tasks run through it, and the sleeps of
// QTest::qWaitFor would stretch every load to seconds.
inline bool waitUntil(const std::function<bool()>& done, int timeout = kLoadTimeout)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.hasExpired(timeout))
            return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// Chromium slows the pages of hidden views down to a crawl: the controls live in a
// shown window, as in the program.
struct Host final : QWidget {
    Host()
    {
        resize(640, 480);
        show();
    }
    template<typename Control = quillstow::platform::WebBrowser>
    Control* add(const quillstow::platform::Volumes& table = quillstow::platform::Volumes::system(),
                 const quillstow::platform::web::EngineOptions& options = {})
    {
        quillstow::platform::WebBrowser* browser = quillstow::platform::web::makeWebEngineBrowser(table, options, this);
        browser->view()->setGeometry(rect());
        browser->view()->show();
        return static_cast<Control*>(browser);
    }
};

// The result of a script in the page, once the page has answered; a null QVariant when
// it does not answer in time.
inline QVariant evaluate(QWebEnginePage* page, const QString& script, int timeout = kLoadTimeout)
{
    // The answer may come after this has given up, or never.
    struct Answer {
        QVariant value;
        bool given = false;
    };
    const auto answer = std::make_shared<Answer>();
    page->runJavaScript(script, [answer](const QVariant& value) {
        answer->value = value;
        answer->given = true;
    });
    if (!waitUntil([&] { return answer->given; }, timeout))
        return {};
    return answer->value;
}

// The middle of the first link whose text begins with `text`, in the page's own
// coordinates (the view's, at this display's scale of one); a null point when there is none.
inline QPoint linkCenter(QWebEnginePage* page, const QString& text)
{
    const QVariantList box = evaluate(page, QStringLiteral(
        "(() => { const a = Array.from(document.querySelectorAll('a')).find(a => a.textContent.startsWith('%1'));"
        " if (!a) return []; a.scrollIntoView(); const r = a.getBoundingClientRect();"
        " return [r.left + r.width / 2, r.top + r.height / 2]; })()").arg(text)).toList();
    return box.size() == 2 ? QPoint(box[0].toInt(), box[1].toInt()) : QPoint();
}

// A click of the mouse where the user sees that link, as the user makes it: the pointer
// goes there first, until the page shows it is over the link (a page just shown may not
// take input yet), and then clicks.
inline bool clickLinkWithTheMouse(QWidget* engineView, QWebEnginePage* page, const QString& text)
{
    const QPoint at = linkCenter(page, text);
    QWidget* input = engineView->focusProxy();
    if (at.isNull() || !input || !input->window()->windowHandle())
        return false;
    // The moves come to this window as the window system's own: moving the display's one
    // pointer instead would take it off the page of another test on the same display,
    // which then waits in vain for its link to be under the pointer.
    QWindow* window = input->window()->windowHandle();
    const auto moveTo = [&](QPoint point) { QTest::mouseMove(window, input->mapTo(input->window(), point)); };
    const QString hovered = QStringLiteral(
        "(() => { const a = document.querySelector('a:hover'); return a ? a.textContent : ''; })()");
    const bool over = waitUntil([&] {
        moveTo(at + QPoint(1, 0));
        moveTo(at);
        return evaluate(page, hovered).toString().startsWith(text);
    });
    if (!over)
        return false;
    QTest::mouseClick(input, Qt::LeftButton, {}, at);
    return true;
}

// What the page itself shows: its own title, and the text of its body.
inline QString pageTitle(QWebEnginePage* page)
{
    return evaluate(page, QStringLiteral("document.title")).toString();
}
inline QString pageText(QWebEnginePage* page)
{
    return evaluate(page, QStringLiteral("document.body ? document.body.innerText : ''")).toString();
}

// What the control shows in the page's place: the notice's title and text, or nothing.
inline QString noticeText(quillstow::platform::web::EngineBrowser* browser)
{
    const auto* notice = browser->view()->findChild<QWidget*>(QStringLiteral("notice"));
    if (!notice || !notice->isVisible())
        return {};
    return notice->findChild<QLabel*>(QStringLiteral("noticeTitle"))->text() + u'\n'
        + notice->findChild<QLabel*>(QStringLiteral("noticeText"))->text();
}

// The button of the notice, when it shows one.
inline QPushButton* noticeButton(quillstow::platform::web::EngineBrowser* browser)
{
    auto* button = browser->view()->findChild<QPushButton*>(QStringLiteral("noticeButton"));
    return button && button->isVisible() ? button : nullptr;
}

// The lines of the page bar as they are on the screen, top first.
inline QStringList barLines(quillstow::platform::web::EngineBrowser* browser)
{
    QList<const QLabel*> shown;
    if (!browser->bar()->isVisible())
        return {};
    for (const QLabel* label : browser->bar()->findChildren<QLabel*>()) {
        if (label->isVisible())
            shown.append(label);
    }
    const auto top = [&](const QLabel* label) { return label->mapTo(browser->bar(), QPoint()).y(); };
    std::sort(shown.begin(), shown.end(), [&](const QLabel* a, const QLabel* b) { return top(a) < top(b); });
    QStringList lines;
    for (const QLabel* label : shown)
        lines.append(label->text());
    return lines;
}

inline bool barReads(quillstow::platform::web::EngineBrowser* browser, const QString& text)
{
    return barLines(browser).join(u'\n').contains(text);
}

// The shown button captioned `caption` on the shown bar line that reads `text` (in part).
inline QPushButton* barButton(quillstow::platform::web::EngineBrowser* browser, const QString& text,
                              const QString& caption)
{
    if (!browser->bar()->isVisible())
        return nullptr;
    for (auto* line : browser->bar()->findChildren<quillstow::platform::web::PageBar::Line*>()) {
        if (!line->isVisible() || !line->text().contains(text))
            continue;
        for (auto* button : line->findChildren<QPushButton*>()) {
            if (button->isVisible() && button->text() == caption)
                return button;
        }
    }
    return nullptr;
}

// The control has finished `count` loads and is idle.
inline bool loaded(quillstow::platform::WebBrowser* browser, QSignalSpy& completions, qsizetype count)
{
    return waitUntil([&] { return completions.count() >= count && !browser->Busy(); });
}

inline QString fileUrl(const QString& path)
{
    return QUrl::fromLocalFile(path).toString();
}

// A pane over the real control, shown, with its address box and busy poll.
struct EnginePane {
    explicit EnginePane(const QString& startingAddress)
        : form(static_cast<quillstow::platform::WebBrowser* (*)(QWidget*)>(&quillstow::platform::web::makeWebEngineBrowser), {})
    {
        form.setStartingAddress(startingAddress);
        form.show();
        browser = static_cast<quillstow::platform::web::EngineBrowser*>(form.browser());
        box = form.findChild<QComboBox*>(QStringLiteral("cboAddress"));
        timer = form.findChild<QTimer*>(QStringLiteral("timTimer"));
    }
    bool idle() const { return waitUntil([&] { return !timer->isActive(); }); }
    void type(const QString& address) const
    {
        box->setEditText(address);
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    }
    QStringList list() const
    {
        QStringList entries;
        for (int i = 0; i < box->count(); ++i)
            entries << box->itemText(i);
        return entries;
    }
    quillstow::browser::frmBrowser form;
    quillstow::platform::web::EngineBrowser* browser = nullptr;
    QComboBox* box = nullptr;
    QTimer* timer = nullptr;
};

// Call before the QApplication exists: the desktop's download folder, where downloads go,
// is "Downloads here" in `config`, a folder of the test's own. False when it cannot be.
inline bool useDownloadFolderIn(const QTemporaryDir& config)
{
    const QString downloads = config.filePath(QStringLiteral("Downloads here"));
    QFile dirs(config.filePath(QStringLiteral("user-dirs.dirs")));
    if (!config.isValid() || !QDir().mkpath(downloads) || !dirs.open(QIODevice::WriteOnly))
        return false;
    dirs.write("XDG_DOWNLOAD_DIR=\"" + downloads.toUtf8() + "\"\n");
    dirs.close();
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    return true;
}

using quillstow::testing::fixtureFolder;

} // namespace engine_harness
