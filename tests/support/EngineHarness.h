#pragma once

// What the QtWebEngine tests share: a shown host window, an event loop that runs the
// engine's tasks, a local HTTP server, and reading what a page shows.

#include "platform/core/Volumes.h"
#include "platform/WebBrowser.h"
#include "platform/web/WebEngineBrowser.h"
#include "support/FixtureFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWidget>

#include <functional>

namespace engine_harness {

// Page loads on this machine take well under a second; the margin is for loaded CI hosts.
constexpr int kLoadTimeout = 20000;

// A local HTTP server on 127.0.0.1. Its "/slow" answer never comes while the test
// watches, "/broken" promises more than it sends and hangs up (and is gone when asked again); other paths answer with
// what serve() put there, or a small titled page.
class LocalServer final : public QObject {
public:
    LocalServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
            }
        });
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
    }
    void serve(const QByteArray& path, const QByteArray& type, const QByteArray& body)
    {
        m_routes.insert(path, {type, body});
    }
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
    };
    void answer(QTcpSocket* socket)
    {
        const QByteArray request = socket->readAll();
        const QByteArray path = request.split(' ').value(1);
        ++m_counts[path];
        if (path == "/slow")
            return;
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
        const Route route = m_routes.value(
            path, {"text/html", "<html><head><title>Served page</title></head><body>served</body></html>"});
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + route.type + "\r\nContent-Length: "
                      + QByteArray::number(route.body.size()) + "\r\nConnection: close\r\n\r\n" + route.body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QByteArray, Route> m_routes;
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
    Control* add(const quillstow::platform::Volumes& table = quillstow::platform::Volumes::system())
    {
        quillstow::platform::WebBrowser* browser = quillstow::platform::web::makeWebEngineBrowser(table, this);
        browser->view()->setGeometry(rect());
        browser->view()->show();
        return static_cast<Control*>(browser);
    }
};

// The result of a script in the page, once the page has answered; a null QVariant when
// it does not answer in time.
inline QVariant evaluate(QWebEnginePage* page, const QString& script)
{
    QVariant result;
    bool answered = false;
    page->runJavaScript(script, [&](const QVariant& value) {
        result = value;
        answered = true;
    });
    if (!waitUntil([&] { return answered; }))
        return {};
    return result;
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

using quillstow::testing::fixtureFolder;

} // namespace engine_harness
