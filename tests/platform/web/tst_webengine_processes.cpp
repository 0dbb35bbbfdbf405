// Each pane's pages in render processes of its own, as the process list shows them, so
// that a page that never stops working holds up only its own pane; and such a page named
// as not responding, which the user can stop.
//
// The engine is told it may run one render process only, as on a machine with little
// memory, where it would otherwise put pages of the same site into one process.
#include "platform/web/EngineBrowser.h"
#include "platform/web/RenderMemoryWatch.h"
#include "support/EngineHarness.h"

#include <QApplication>
#include <QFile>
#include <QSignalSpy>
#include <QWebEngineView>

using quillstow::platform::WebBrowser;
using quillstow::platform::web::EngineBrowser;
using quillstow::platform::web::EngineOptions;

using namespace engine_harness;

namespace {

// What the process list says a process is: its command line, or nothing once it is gone.
QString commandLine(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(file.readAll().replace('\0', ' '));
}

qint64 parentOf(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // The name may hold blanks and parentheses: the fields follow the last ')'.
    const QByteArray stat = file.readAll();
    return stat.mid(stat.lastIndexOf(')') + 2).split(' ').value(1).toLongLong();
}

// A live render process of the engine's: started as one, or forked for one by the
// engine's zygote, whose command line it keeps.
bool isRenderProcess(qint64 pid)
{
    if (pid <= 0 || commandLine(pid).isEmpty())
        return false;
    return commandLine(pid).contains(u"--type=renderer") || commandLine(parentOf(pid)).contains(u"--type=zygote");
}

const QByteArray kBusyPage = "<html><head><title>busy</title></head><body><script>"
                             "setTimeout(() => { for (;;) {} }, 50);</script></body></html>";

EngineOptions shortDeadline()
{
    EngineOptions options;
    options.unresponsiveMilliseconds = 1500;
    return options;
}

} // namespace

class tst_WebEngineProcesses final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void eachPaneHasRenderProcessesOfItsOwn();
    void anUnresponsivePageIsNamedAndCanBeStopped();
    void aPageWaitingForTheUserIsNotUnresponsive();
    void aPageFloodingRequestsCostsTheProgramNoMemory();
};

void tst_WebEngineProcesses::eachPaneHasRenderProcessesOfItsOwn()
{
    LocalServer server;
    server.serve("/busy", "text/html", kBusyPage);
    Host host;
    auto* busy = host.add<EngineBrowser>();
    auto* other = host.add<EngineBrowser>();
    QSignalSpy busyCompletions(busy, &WebBrowser::NavigateComplete2);
    QSignalSpy otherCompletions(other, &WebBrowser::NavigateComplete2);
    busy->Navigate(server.address("/a"));
    other->Navigate(server.address("/b"));
    QVERIFY(loaded(busy, busyCompletions, 1));
    QVERIFY(loaded(other, otherCompletions, 1));
    QVERIFY(isRenderProcess(busy->page()->renderProcessPid()));
    QVERIFY(isRenderProcess(other->page()->renderProcessPid()));
    QVERIFY(busy->page()->renderProcessPid() != other->page()->renderProcessPid());

    // One pane's page on the site never stops; the other pane still goes about the same
    // site, and its page answers.
    busy->Navigate(server.address("/busy"));
    QVERIFY(loaded(busy, busyCompletions, 2));
    other->Navigate(server.address("/c"));
    QVERIFY(loaded(other, otherCompletions, 2));
    QCOMPARE(other->LocationURL(), server.address("/c"));
    QCOMPARE(pageTitle(other->page()), QStringLiteral("Served page"));
    QVERIFY(busy->page()->renderProcessPid() != other->page()->renderProcessPid());
}

void tst_WebEngineProcesses::anUnresponsivePageIsNamedAndCanBeStopped()
{
    LocalServer server;
    server.serve("/busy", "text/html", kBusyPage);
    Host host;
    auto* browser = host.add<EngineBrowser>(quillstow::platform::Volumes::system(), shortDeadline());
    QSignalSpy completions(browser, &WebBrowser::NavigateComplete2);
    browser->Navigate(server.address("/busy"));
    QVERIFY(loaded(browser, completions, 1));
    const qint64 stuck = browser->page()->renderProcessPid();
    QVERIFY(isRenderProcess(stuck));
    // Its script has begun: the page gives no answer any more.
    QVERIFY(waitUntil([&] { return !evaluate(browser->page(), QStringLiteral("1"), 300).isValid(); }));

    // The user asks for another address of the site: the page never lets it go.
    browser->Navigate(server.address("/elsewhere"));
    QVERIFY(waitUntil([&] { return noticeText(browser).startsWith(u"The page is not responding"); }, 10000));
    // The request has ended: the pane no longer says it is working.
    QVERIFY(waitUntil([&] { return !browser->Busy(); }));
    QCOMPARE(browser->LocationName(), QStringLiteral("The page is not responding"));
    QPushButton* stop = noticeButton(browser);
    QVERIFY(stop);
    QCOMPARE(stop->text(), QStringLiteral("Stop page"));

    // Stop page ends the process, and what the user asked for comes.
    stop->click();
    QVERIFY(waitUntil([&] { return !isRenderProcess(stuck); }));
    QVERIFY2(waitUntil([&] {
        return noticeText(browser).isEmpty() && browser->LocationURL() == server.address("/elsewhere") && !browser->Busy();
    }), qPrintable(noticeText(browser) + u'|' + browser->LocationURL() + u'|' + QString::number(browser->Busy())));
    QCOMPARE(pageTitle(browser->page()), QStringLiteral("Served page"));
}

void tst_WebEngineProcesses::aPageWaitingForTheUserIsNotUnresponsive()
{
    LocalServer server;
    server.serve("/ask", "text/html",
                 "<html><head><title>asking</title></head><body><script>"
                 "setTimeout(() => { document.title = confirm('Still there?') ? 'yes' : 'no'; }, 0);</script></body></html>");
    Host host;
    auto* browser = host.add<EngineBrowser>(quillstow::platform::Volumes::system(), shortDeadline());
    browser->Navigate(server.address("/ask"));
    QVERIFY(waitUntil([&] { return barButton(browser, QStringLiteral("Still there?"), QStringLiteral("OK")); }));
    // The user clicks in the page, whose script waits for the answer, longer than the
    // deadline: the page is waiting for the user, not stuck.
    QTest::mouseClick(browser->engineView()->focusProxy(), Qt::LeftButton, {}, QPoint(100, 100));
    QVERIFY(!waitUntil([&] { return !noticeText(browser).isEmpty(); }, 2 * shortDeadline().unresponsiveMilliseconds));
    barButton(browser, QStringLiteral("Still there?"), QStringLiteral("OK"))->click();
    QVERIFY(waitUntil([&] { return pageTitle(browser->page()) == u"yes"; }));
}

// What this process holds in memory, in bytes.
qint64 ownMemory()
{
    return quillstow::platform::web::RenderMemoryWatch::memoryOf(QCoreApplication::applicationPid());
}

void tst_WebEngineProcesses::aPageFloodingRequestsCostsTheProgramNoMemory()
{
    LocalServer server;
    // Five thousand requests a second to its own server, counting those refused.
    server.serve("/flood", "text/html",
                 "<html><head><title>flood</title></head><body><script>"
                 "window.sent = 0; window.refused = 0;"
                 "setInterval(() => { for (let i = 0; i < 50; i++) { const r = new XMLHttpRequest();"
                 " r.open('GET', '/n' + (sent++)); r.onerror = () => { refused++; }; r.send(); } }, 10);"
                 "</script></body></html>");
    Host host;
    // A budget the flood outruns however slowly a busy machine lets it send: what the
    // program then holds is what refused requests cost, not what the ones let through do
    // while this server keeps up with them.
    EngineOptions options;
    options.requestBurst = 100;
    options.requestsPerSecond = 50;
    auto* browser = host.add<EngineBrowser>(quillstow::platform::Volumes::system(), options);
    QSignalSpy completions(browser, &WebBrowser::NavigateComplete2);
    browser->Navigate(server.address("/flood"));
    QVERIFY(loaded(browser, completions, 1));
    const auto sent = [&](int count) {
        return waitUntil([&] { return evaluate(browser->page(), QStringLiteral("window.sent")).toInt() >= count; });
    };
    // Once the flood runs, twelve thousand more of its requests take nothing in: the
    // program's engine, which every pane and document shares, does not hold on to them.
    QVERIFY(sent(3000));
    const qint64 before = ownMemory();
    QVERIFY(before > 0);
    QVERIFY(sent(15000));
    const qint64 after = ownMemory();
    QVERIFY2(after - before < before / 20, qPrintable(QStringLiteral("%1 MB, then %2 MB").arg(before >> 20).arg(after >> 20)));
    // The page sees most of them refused, and the user leaves it as ever.
    QVERIFY(waitUntil([&] { return evaluate(browser->page(), QStringLiteral("window.refused")).toInt() > 6000; }));
    browser->Navigate(server.address("/elsewhere"));
    QVERIFY(loaded(browser, completions, 2));
    QCOMPARE(pageTitle(browser->page()), QStringLiteral("Served page"));
}

int main(int argc, char* argv[])
{
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--renderer-process-limit=1");
    quillstow::platform::web::prepareWebEngine();
    QApplication application(argc, argv);
    tst_WebEngineProcesses test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_webengine_processes.moc"
