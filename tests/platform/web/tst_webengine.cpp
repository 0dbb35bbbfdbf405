#include "browser/frmBrowser.h"
#include "platform/WebBrowser.h"
#include "platform/core/Volumes.h"
#include "platform/web/EngineBrowser.h"
#include "platform/web/PreparedBrowsers.h"
#include "platform/web/WebEngineBrowser.h"
#include "support/EngineHarness.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QWebEngineHistory>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QAction>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <csignal>
#include <functional>
#include <memory>

#include <sys/types.h>

using quillstow::browser::frmBrowser;
using quillstow::platform::Volumes;
using quillstow::platform::WebBrowser;
using quillstow::platform::web::EngineBrowser;
using quillstow::platform::web::makeWebEngineBrowser;
using quillstow::platform::web::PreparedBrowsers;

using namespace engine_harness;

namespace {

bool waitForLoad(QSignalSpy& completions, qsizetype count)
{
    return waitUntil([&] { return completions.count() >= count; });
}

} // namespace

class tst_WebEngine final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rootFolderIsListed();
    void localFoldersAndPages();
    void clickingAFolderGoesIntoIt();
    void localPagesCannotReadLocalFiles();
    void localPagesReachNoRemoteAddress();
    void localPagesGoToTheWebOnlyByTheUsersLink_data();
    void localPagesGoToTheWebOnlyByTheUsersLink();
    void addressesThatNameNothing_data();
    void addressesThatNameNothing();
    void deadRenderProcessIsReportedAndRefreshed();
    void preloadIsTakenOverBySameAddress_data();
    void preloadIsTakenOverBySameAddress();
    void preloadGivesWayToOtherRequests();
    void preparedBrowsersGoToTheFirstPanes();
    void paneOpensOnTheRoot_data();
    void paneOpensOnTheRoot();
    void paneShowsWorkingAndStops();
    void paneListsOnlyAddressesReached_data();
    void paneListsOnlyAddressesReached();
    void tildeIsTheHomeFolder();
};

void tst_WebEngine::rootFolderIsListed()
{
    Host host;
    WebBrowser* browser = host.add();
    QSignalSpy order(browser, &WebBrowser::NavigateComplete2);
    QStringList events;
    connect(browser, &WebBrowser::NavigateComplete2, this, [&] { events << QStringLiteral("navigate"); });
    connect(browser, &WebBrowser::DownloadComplete, this, [&] { events << QStringLiteral("download"); });

    QVERIFY(!browser->Busy());
    browser->Navigate(QStringLiteral("c:\\"));
    QVERIFY(browser->Busy());
    QVERIFY(waitForLoad(order, 1));
    QVERIFY(!browser->Busy());
    QCOMPARE(events, (QStringList{QStringLiteral("navigate"), QStringLiteral("download")}));
    QCOMPARE(browser->LocationURL(), QStringLiteral("file:///"));
    QCOMPARE(browser->LocationName(), QStringLiteral("/"));

    // Nothing to go back or forward to: the calls fail and start nothing.
    QVERIFY(!browser->GoBack());
    QVERIFY(!browser->GoForward());
    QVERIFY(!browser->Busy());
}

void tst_WebEngine::localFoldersAndPages()
{
    Host host;
    WebBrowser* browser = host.add();
    QSignalSpy completions(browser, &WebBrowser::NavigateComplete2);

    browser->Navigate(fixtureFolder());
    QVERIFY(waitForLoad(completions, 1));
    QCOMPARE(browser->LocationName(), fixtureFolder());
    QCOMPARE(browser->LocationURL(), QUrl::fromLocalFile(fixtureFolder() + u'/').toString());

    browser->Navigate(fixtureFolder() + QStringLiteral("/page.html"));
    QVERIFY(waitForLoad(completions, 2));
    QCOMPARE(browser->LocationName(), QStringLiteral("Fixture page"));

    QVERIFY(browser->GoBack());
    QVERIFY(browser->Busy());
    QVERIFY(waitForLoad(completions, 3));
    QCOMPARE(browser->LocationName(), fixtureFolder());
    QVERIFY(browser->GoForward());
    QVERIFY(waitForLoad(completions, 4));
    QCOMPARE(browser->LocationName(), QStringLiteral("Fixture page"));

    // A move within the page ends like any other.
    browser->Navigate(QUrl::fromLocalFile(fixtureFolder() + QStringLiteral("/page.html")).toString()
                      + QStringLiteral("#end"));
    QVERIFY(waitForLoad(completions, 5));
    QVERIFY(!browser->Busy());
    QVERIFY2(browser->LocationURL().endsWith(u"page.html#end"), qPrintable(browser->LocationURL()));

    // A drive-form path resolves through the drive table.
    const Volumes table({{u'c', QStringLiteral("/")}, {u'd', fixtureFolder()}});
    WebBrowser* onD = host.add(table);
    QSignalSpy dCompletions(onD, &WebBrowser::NavigateComplete2);
    onD->Navigate(QStringLiteral("d:\\inner"));
    QVERIFY(waitForLoad(dCompletions, 1));
    QCOMPARE(onD->LocationName(), fixtureFolder() + QStringLiteral("/inner"));
}

void tst_WebEngine::clickingAFolderGoesIntoIt()
{
    Host host;
    auto* browser = host.add<EngineBrowser>();
    QSignalSpy completions(browser, &WebBrowser::NavigateComplete2);
    browser->Navigate(fixtureFolder());
    QVERIFY(waitForLoad(completions, 1));

    browser->page()->runJavaScript(QStringLiteral(
        "Array.from(document.querySelectorAll('a')).find(a => a.textContent.startsWith('inner')).click()"));
    QVERIFY(waitForLoad(completions, 2));
    QCOMPARE(browser->LocationName(), fixtureFolder() + QStringLiteral("/inner"));
    // The page shows the folder's listing, not an error in its place.
    QCOMPARE(pageTitle(browser->page()), QStringLiteral("Index of %1/inner/").arg(fixtureFolder()));
    QVERIFY(pageText(browser->page()).contains(u"note.txt"));
}

void tst_WebEngine::localPagesCannotReadLocalFiles()
{
    Host host;
    auto* browser = host.add<EngineBrowser>();
    QSignalSpy completions(browser, &WebBrowser::NavigateComplete2);
    browser->Navigate(fixtureFolder() + QStringLiteral("/reader.html"));
    QVERIFY(waitForLoad(completions, 1));
    QVERIFY(waitUntil([&] { return browser->page()->title() != u"reading"; }));
    QCOMPARE(browser->page()->title(), QStringLiteral("blocked"));
}

// A page on the disk (one that came by mail, or a saved page) reaches no web address by
// itself, from none of its frames or workers: it cannot tell anyone that it was opened,
// nor send out what it shows. Only a link the user follows leaves it.
void tst_WebEngine::localPagesReachNoRemoteAddress()
{
    LocalServer server;
    const QByteArray web = server.address("").toUtf8();
    const QByteArray socket = "new WebSocket('" + QByteArray(web).replace("http:", "ws:");
    // Each part says when its socket has opened or failed.
    const QByteArray told = "; s.onopen = s.onerror = () => postMessage('ended', '*');";
    server.serve("/web", "text/html", "<title>web</title><script>const s = " + socket + "/web-socket')" + told + "</script>");
    QTemporaryDir folder;
    QFile page(folder.filePath(QStringLiteral("calling.html")));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write("<!DOCTYPE html><html><head><meta charset='utf-8'><title>calling</title></head><body>"
               "<a href='" + web + "/web'>away</a><script>\n"
               "let left = 5; onmessage = () => { if (--left == 0) document.title = 'tried'; };\n"
               "const image = new Image(); image.onload = image.onerror = () => onmessage();\n"
               "image.src = '" + web + "/image';\n"
               "fetch('" + web + "/fetch', {mode: 'no-cors'}).then(onmessage, onmessage);\n"
               "const s = " + socket + "/socket')" + told + "\n"
               "const frame = document.createElement('iframe');\n"
               "frame.src = 'data:text/html,' + encodeURIComponent(\"<script>const s = " + socket
               + "/frame-socket')" + QByteArray(told).replace("postMessage", "parent.postMessage") + "<\\/script>\");\n"
               "document.body.appendChild(frame);\n"
               "const worker = new Worker(URL.createObjectURL(new Blob([\"const s = " + socket
               + "/worker-socket')" + QByteArray(told).replace(", '*'", "") + "\"])));\n"
               "worker.onmessage = onmessage;\n"
               "</script></body></html>");
    page.close();

    Host host;
    auto* browser = host.add<EngineBrowser>();
    QSignalSpy completions(browser, &WebBrowser::NavigateComplete2);
    browser->Navigate(page.fileName());
    QVERIFY(waitForLoad(completions, 1));
    QVERIFY(waitUntil([&] { return browser->page()->title() == u"tried"; }));
    for (const char* path : {"/image", "/fetch", "/socket", "/frame-socket", "/worker-socket"})
        QVERIFY2(server.requestsFor(path) == 0, path);

    // The user's own click on a link still goes there, and a web page's sockets are its own.
    QVERIFY(clickLinkWithTheMouse(browser->engineView(), browser->page(), QStringLiteral("away")));
    QVERIFY(waitForLoad(completions, 2));
    QCOMPARE(server.requestsFor("/web"), 1);
    QVERIFY(waitUntil([&] { return server.requestsFor("/web-socket") == 1; }));
}

void tst_WebEngine::localPagesGoToTheWebOnlyByTheUsersLink_data()
{
    QTest::addColumn<QByteArray>("attempt"); // markup that tries to leave for "/by-itself"
    QTest::newRow("script") << QByteArray("<script>location = web + '/by-itself';</script>");
    QTest::newRow("refresh") << QByteArray("<meta http-equiv='refresh' content='0; url=WEB/by-itself'>");
    QTest::newRow("form") << QByteArray("<form method='post' action='WEB/by-itself'><input name='d' value='x'></form>"
                                        "<script>document.forms[0].submit();</script>");
    QTest::newRow("scripted click") << QByteArray("<a id='hidden' href='WEB/by-itself'></a>"
                                                  "<script>document.getElementById('hidden').click();</script>");
}

// What a page on the disk reads of it (a picture it draws, its own place) it could carry
// out in the address of a web page it goes to by itself; it goes there only when the
// user follows its link.
void tst_WebEngine::localPagesGoToTheWebOnlyByTheUsersLink()
{
    QFETCH(QByteArray, attempt);
    LocalServer server;
    const QByteArray web = server.address("").toUtf8();
    // As a link to http is sent on to https.
    server.redirect("/moved", web + "/web");
    QTemporaryDir folder;
    QFile page(folder.filePath(QStringLiteral("leaving.html")));
    QVERIFY(page.open(QIODevice::WriteOnly));
    // A web page's request goes out at once; by the page's timer it would long be gone.
    page.write("<!DOCTYPE html><html><head><meta charset='utf-8'><title>leaving</title>"
               "<script>const web = '" + web + "'; setTimeout(() => { document.title = 'stayed'; }, 500);</script>"
               "</head><body><a href='" + web + "/moved'>away</a>" + attempt.replace("WEB", web) + "</body></html>");
    page.close();

    Host host;
    auto* browser = host.add<EngineBrowser>();
    QSignalSpy completions(browser, &WebBrowser::NavigateComplete2);
    browser->Navigate(page.fileName());
    QVERIFY(waitForLoad(completions, 1));
    QVERIFY(waitUntil([&] { return browser->page()->title() == u"stayed" || browser->page()->url().scheme() != u"file"; }));
    QCOMPARE(server.requestsFor("/by-itself"), 0);
    QVERIFY(browser->page()->url().isLocalFile());

    QVERIFY(clickLinkWithTheMouse(browser->engineView(), browser->page(), QStringLiteral("away")));
    QVERIFY(waitUntil([&] { return browser->page()->title() == u"Served page"; }));
    QCOMPARE(server.requestsFor("/web"), 1);
}

void tst_WebEngine::addressesThatNameNothing_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("name"); // empty: the engine's own error page names it
    QTest::newRow("unknown drive") << QStringLiteral("q:\\x") << QStringLiteral("Address not found");
    QTest::newRow("missing folder") << QStringLiteral("c:\\no such folder here") << QString();
    QTest::newRow("unknown scheme") << QStringLiteral("nosuchscheme:thing") << QStringLiteral("Address not opened here");
    QTest::newRow("mail") << QStringLiteral("mailto:someone@example.org") << QStringLiteral("Address not opened here");
    QTest::newRow("script") << QStringLiteral("javascript:document.title='ran'") << QStringLiteral("Address not opened here");
    QTest::newRow("closed port") << QStringLiteral("http://127.0.0.1:1/") << QString();
}

void tst_WebEngine::addressesThatNameNothing()
{
    QFETCH(QString, address);
    QFETCH(QString, name);
    Host host;
    WebBrowser* browser = host.add();
    QSignalSpy completions(browser, &WebBrowser::NavigateComplete2);
    browser->Navigate(address);
    QVERIFY(waitForLoad(completions, 1));
    QVERIFY(!browser->Busy());
    if (!name.isEmpty()) {
        QCOMPARE(browser->LocationName(), name);
        QCOMPARE(browser->LocationURL(), address);
    }

    // The control stays usable.
    browser->Navigate(fixtureFolder() + QStringLiteral("/page.html"));
    QVERIFY(waitForLoad(completions, 2));
    QCOMPARE(browser->LocationName(), QStringLiteral("Fixture page"));
    QVERIFY(!browser->Busy());
}

void tst_WebEngine::deadRenderProcessIsReportedAndRefreshed()
{
    Host host;
    auto* browser = host.add<EngineBrowser>();
    QSignalSpy completions(browser, &WebBrowser::NavigateComplete2);
    const QString page = fixtureFolder() + QStringLiteral("/page.html");
    browser->Navigate(page);
    QVERIFY(waitForLoad(completions, 1));
    const qint64 pid = browser->page()->renderProcessPid();
    QVERIFY(pid > 0);

    QSignalSpy terminated(browser->page(), &QWebEnginePage::renderProcessTerminated);
    ::kill(pid_t(pid), SIGKILL);
    QVERIFY(terminated.wait(kLoadTimeout));
    QVERIFY(waitUntil([&] { return browser->LocationName() == u"Page stopped"; }));
    QCOMPARE(browser->LocationURL(), QUrl::fromLocalFile(page).toString());
    QVERIFY(waitUntil([&] { return !browser->Busy(); }));

    browser->Refresh();
    QVERIFY(browser->Busy());
    QVERIFY(waitUntil([&] { return browser->LocationName() == u"Fixture page"; }));
    QCOMPARE(browser->LocationURL(), QUrl::fromLocalFile(page).toString());
}

void tst_WebEngine::preloadIsTakenOverBySameAddress_data()
{
    QTest::addColumn<bool>("preloadFinishedFirst");
    QTest::newRow("asked while loading") << false;
    QTest::newRow("asked once loaded") << true;
}

void tst_WebEngine::preloadIsTakenOverBySameAddress()
{
    QFETCH(bool, preloadFinishedFirst);
    Host host;
    auto* browser = host.add<EngineBrowser>();
    QSignalSpy loads(browser->page(), &QWebEnginePage::loadStarted);
    QSignalSpy pageLoaded(browser->page(), &QWebEnginePage::loadFinished);
    QStringList events;
    connect(browser, &WebBrowser::NavigateComplete2, this, [&] { events << QStringLiteral("navigate"); });
    connect(browser, &WebBrowser::DownloadComplete, this, [&] { events << QStringLiteral("download"); });

    browser->preload(QStringLiteral("c:\\"));
    if (preloadFinishedFirst) {
        QVERIFY(waitUntil([&] { return pageLoaded.count() == 1; }));
        QVERIFY(events.isEmpty()); // nobody asked yet
    }
    browser->Navigate(QStringLiteral("c:\\"));
    QVERIFY(browser->Busy());
    QVERIFY(waitUntil([&] { return events.size() == 2; }));
    QCOMPARE(events, (QStringList{QStringLiteral("navigate"), QStringLiteral("download")}));
    QVERIFY(!browser->Busy());
    QCOMPARE(browser->LocationURL(), QStringLiteral("file:///"));

    // The page was loaded once, and its end reported once: no second entry to go back to.
    // A second report would come unasked, with nothing to wait for: a moment shows it.
    QTest::qWait(200);
    QCOMPARE(events.size(), 2);
    QCOMPARE(loads.count(), 1);
    QVERIFY(!browser->GoBack());
}

void tst_WebEngine::preloadGivesWayToOtherRequests()
{
    Host host;
    auto* browser = host.add<EngineBrowser>();
    QSignalSpy completions(browser, &WebBrowser::NavigateComplete2);
    browser->preload(QStringLiteral("c:\\"));
    browser->Navigate(fixtureFolder() + QStringLiteral("/page.html"));
    QVERIFY(waitUntil([&] { return browser->LocationName() == u"Fixture page" && !browser->Busy(); }));
    QVERIFY(completions.count() >= 1);

    // Asking for the preloaded address now is an ordinary navigation.
    const qsizetype before = completions.count();
    browser->Navigate(QStringLiteral("c:\\"));
    QVERIFY(waitForLoad(completions, before + 1));
    QCOMPARE(browser->LocationURL(), QStringLiteral("file:///"));
    QVERIFY(browser->GoBack());
}

void tst_WebEngine::preparedBrowsersGoToTheFirstPanes()
{
    Host host;
    auto prepared = std::make_unique<PreparedBrowsers>(Volumes::system(), 2, QStringLiteral("c:\\"));
    WebBrowser* first = prepared->take(&host);
    QCOMPARE(first->parent(), &host);
    QCOMPARE(first->view()->parentWidget(), &host);
    // Already on its way before anyone navigates.
    QVERIFY(waitUntil([&] { return first->LocationURL() == u"file:///"; }));

    WebBrowser* second = prepared->take(&host);
    QVERIFY(second != first);
    QVERIFY(waitUntil([&] { return second->LocationURL() == u"file:///"; }));
    WebBrowser* third = prepared->take(&host);
    QCOMPARE(third->parent(), &host);
    QVERIFY(third->LocationURL().isEmpty());

    // One left untaken goes with its keeper.
    auto keeper = std::make_unique<PreparedBrowsers>(Volumes::system(), 1, QStringLiteral("c:\\"));
    keeper.reset();
}

void tst_WebEngine::paneOpensOnTheRoot_data()
{
    QTest::addColumn<bool>("prepared");
    QTest::newRow("new control") << false;
    QTest::newRow("prepared control") << true;
}

void tst_WebEngine::paneOpensOnTheRoot()
{
    QFETCH(bool, prepared);
    PreparedBrowsers browsers(Volumes::system(), prepared ? 1 : 0, QStringLiteral("c:\\"));
    frmBrowser pane([&browsers](QWidget* parent) { return browsers.take(parent); }, {});
    pane.setStartingAddress(QStringLiteral("c:\\"));
    pane.show();
    auto* address = pane.findChild<QComboBox*>(QStringLiteral("cboAddress"));
    auto* timer = pane.findChild<QTimer*>(QStringLiteral("timTimer"));
    QCOMPARE(address->itemText(0), QStringLiteral("c:\\"));
    QVERIFY(waitUntil([&] { return address->count() == 2; }));
    QCOMPARE(address->itemText(0), QStringLiteral("file:///"));
    QCOMPARE(address->itemText(1), QStringLiteral("c:\\"));
    QCOMPARE(address->currentText(), QStringLiteral("file:///"));
    QVERIFY(waitUntil([&] { return !timer->isActive(); }));
    QCOMPARE(pane.windowTitle(), QStringLiteral("/"));
}

void tst_WebEngine::paneShowsWorkingAndStops()
{
    LocalServer server;
    frmBrowser pane(static_cast<WebBrowser* (*)(QWidget*)>(&makeWebEngineBrowser), {});
    pane.setStartingAddress(server.address("/page"));
    pane.show();
    auto* timer = pane.findChild<QTimer*>(QStringLiteral("timTimer"));
    QVERIFY(waitUntil([&] { return pane.windowTitle() == u"Served page"; }));
    QVERIFY(waitUntil([&] { return !timer->isActive(); }));

    auto* address = pane.findChild<QComboBox*>(QStringLiteral("cboAddress"));
    address->setEditText(server.address("/slow"));
    QTest::keyClick(address->lineEdit(), Qt::Key_Return);
    QVERIFY(waitUntil([&] { return pane.windowTitle() == u"Working..."; }));
    // The server has the request and gives no answer: the pane still works on it.
    QVERIFY(waitUntil([&] { return server.requestsFor("/slow") == 1; }));
    QCOMPARE(pane.windowTitle(), QStringLiteral("Working..."));
    QVERIFY(timer->isActive());

    pane.findChild<QToolBar*>(QStringLiteral("tbToolBar"))
        ->findChild<QAction*>(QStringLiteral("Stop"))
        ->trigger();
    QVERIFY(!timer->isActive());
    QVERIFY(!pane.browser()->Busy());
    QCOMPARE(pane.windowTitle(), pane.browser()->LocationName());
    QVERIFY(pane.windowTitle() != u"Working...");
}

void tst_WebEngine::paneListsOnlyAddressesReached_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("caption"); // empty: the engine's own error page names it
    QTest::newRow("mail") << QStringLiteral("mailto:someone@example.org") << QStringLiteral("Address not opened here");
    QTest::newRow("ssh") << QStringLiteral("ssh://host") << QStringLiteral("Address not opened here");
    QTest::newRow("script") << QStringLiteral("javascript:document.title='ran'") << QStringLiteral("Address not opened here");
    QTest::newRow("missing file") << QStringLiteral("c:\\no such file here") << QString();
    QTest::newRow("closed port") << QStringLiteral("http://127.0.0.1:1/") << QString();
}

void tst_WebEngine::paneListsOnlyAddressesReached()
{
    QFETCH(QString, typed);
    QFETCH(QString, caption);
    const QString page = fixtureFolder() + QStringLiteral("/page.html");
    EnginePane pane(page);
    QVERIFY(waitUntil([&] { return pane.box->count() == 2; }));
    QVERIFY(pane.idle());
    const QStringList list{fileUrl(page), page};
    QCOMPARE(pane.list(), list);

    pane.type(typed);
    QVERIFY(pane.idle());
    if (!caption.isEmpty()) {
        QCOMPARE(pane.form.windowTitle(), caption);
        QVERIFY2(noticeText(pane.browser).contains(typed), qPrintable(noticeText(pane.browser)));
    }
    // The box keeps the address to mend; the list holds only places reached.
    QCOMPARE(pane.box->currentText(), typed);
    QCOMPARE(pane.list(), list);
    if (caption.isEmpty())
        QCOMPARE(pane.browser->page()->history()->count(), 2);
    else
        QCOMPARE(pageTitle(pane.browser->page()), QStringLiteral("Fixture page"));
}

void tst_WebEngine::tildeIsTheHomeFolder()
{
    QTemporaryDir home;
    QVERIFY(QDir(home.path()).mkdir(QStringLiteral("inside")));
    const QByteArray realHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    const auto restore = qScopeGuard([&] { qputenv("HOME", realHome); });

    Host host;
    auto* browser = host.add<EngineBrowser>();
    QSignalSpy completions(browser, &WebBrowser::NavigateComplete2);
    browser->Navigate(QStringLiteral("~"));
    QVERIFY(loaded(browser, completions, 1));
    QCOMPARE(pageTitle(browser->page()), QStringLiteral("Index of %1/").arg(home.path()));
    browser->Navigate(QStringLiteral("~/inside"));
    QVERIFY(loaded(browser, completions, 2));
    QCOMPARE(pageTitle(browser->page()), QStringLiteral("Index of %1/inside/").arg(home.path()));
}

int main(int argc, char* argv[])
{
    quillstow::platform::web::prepareWebEngine();
    QApplication application(argc, argv);
    tst_WebEngine test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_webengine.moc"
