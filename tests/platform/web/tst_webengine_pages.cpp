// What a user sees in a pane's page: folders walked by clicking, local pages with their
// own pictures, PDF and Rich Text Format files, and the notices that stand in for what
// cannot be shown. Every check reads the page itself, or the pane's bar and notice.
#include "browser/frmBrowser.h"
#include "platform/web/EngineBrowser.h"
#include "platform/web/RenderMemoryWatch.h"
#include "support/EngineHarness.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWebEngineHistory>
#include <QWebEngineView>

#include <csignal>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using quillstow::platform::WebBrowser;
using quillstow::platform::web::EngineBrowser;
using quillstow::platform::web::EngineOptions;

using namespace engine_harness;

namespace {

// Clicks the first link whose text begins with `text`, as the page's own script would.
void clickLink(EngineBrowser* browser, const QString& text)
{
    // With no matching link, find gives undefined and the script throws, so nothing is clicked and
    // the caller's next wait fails. The text is put between single quotes as it is, so it must
    // hold no quote or backslash.
    evaluate(browser->page(),
             QStringLiteral("Array.from(document.querySelectorAll('a')).find(a => a.textContent.startsWith('%1')).click()")
                 .arg(text));
}

// A root test process reads every folder; the checks of folders a user may not read run
// as the user would, without the two capabilities that let root past permissions. Done
// before any thread starts, since each thread keeps its own.
void readAsAUser()
{
    // Any other user is already bound by folder permissions and has nothing to give up.
    if (::geteuid() != 0)
        return;
    // A pid of 0 means the calling thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    // Version 3 spreads 64 capability bits over two elements of 32 bits each, and the kernel fills
    // both, so a single element would be overrun.
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0)
        return;
    for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
        // The division picks the element and the remainder the bit. CAP_DAC_READ_SEARCH is 2, so
        // it clears bit 2 of element 0, with the mask ~4.
        data[cap / 32].effective &= ~(1u << (cap % 32));
        // Clearing the effective set alone would not last, since a thread may raise again whatever
        // its permitted set still holds.
        data[cap / 32].permitted &= ~(1u << (cap % 32));
        data[cap / 32].inheritable &= ~(1u << (cap % 32));
    }
    ::syscall(SYS_capset, &header, data);
}

} // namespace

class tst_WebEnginePages final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void foldersAndLocalPagesOpenByClicking();
    void webPagesNeverReachTheDisk();
    void aPagePutsNoWordsOfItsOwnIntoANotice();
    void unreadableFolderEndsWithANotice();
    void pipesAndDevicesAreRefusedBeforeTheEngineOpensThem();
    void pdfShowsInThePane();
    void richTextFilesOpenAsDocumentsOnTheUsersClick();
    void noticesStayOutOfHistory();
    void refreshAfterALoadThatDiedAsksAgain();
    void aPageTakingTooMuchMemoryIsStopped();
    void newWindowLinksFollowTheUsersClick();
    void aWindowAClickOpenedIsNotTheScriptsToUseLater();

private:
    // Set once by initTestCase and only read afterwards.
    QString m_downloads;
};

// Confirms that the folder main set up is the one Qt reports. A failure here makes Qt Test skip
// the other tests, so none of them writes into the user's real download folder.
void tst_WebEnginePages::initTestCase()
{
    m_downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    QVERIFY2(m_downloads.endsWith(u"/Downloads here"), qPrintable(m_downloads));
}

void tst_WebEnginePages::foldersAndLocalPagesOpenByClicking()
{
    Host host;
    auto* browser = host.add<EngineBrowser>();
    QSignalSpy completions(browser, &WebBrowser::NavigateComplete2);
    browser->Navigate(fixtureFolder());
    QVERIFY(loaded(browser, completions, 1));
    QCOMPARE(pageTitle(browser->page()), QStringLiteral("Index of %1/").arg(fixtureFolder()));

    // A folder of the listing shows its own listing.
    QVERIFY(clickLinkWithTheMouse(browser->engineView(), browser->page(), QStringLiteral("inner")));
    QVERIFY(loaded(browser, completions, 2));
    QCOMPARE(pageTitle(browser->page()), QStringLiteral("Index of %1/inner/").arg(fixtureFolder()));
    QVERIFY2(pageText(browser->page()).contains(u"note.txt"), qPrintable(pageText(browser->page())));

    // A file of it shows the file.
    QVERIFY(clickLinkWithTheMouse(browser->engineView(), browser->page(), QStringLiteral("note.txt")));
    QVERIFY(loaded(browser, completions, 3));
    QCOMPARE(pageText(browser->page()).trimmed(), QStringLiteral("A file inside the inner folder."));

    // A local page shows the picture and the style sheet beside it, after Refresh too.
    browser->Navigate(fixtureFolder());
    QVERIFY(loaded(browser, completions, 4));
    clickLink(browser, QStringLiteral("styled.html"));
    QVERIFY(loaded(browser, completions, 5));
    for (int load = 0; load < 2; ++load) {
        QCOMPARE(pageTitle(browser->page()), QStringLiteral("Styled page"));
        QVERIFY(waitUntil([&] {
            return evaluate(browser->page(), QStringLiteral("document.getElementById('picture').naturalWidth")).toInt() == 7;
        }));
        QCOMPARE(evaluate(browser->page(), QStringLiteral("getComputedStyle(document.body).color")).toString(),
                 QStringLiteral("rgb(1, 2, 3)"));
        if (load == 0) {
            browser->Refresh();
            QVERIFY(loaded(browser, completions, 6));
        }
    }
}

void tst_WebEnginePages::webPagesNeverReachTheDisk()
{
    const QString local = fileUrl(fixtureFolder() + QStringLiteral("/page.html"));
    LocalServer server;
    server.serve("/links", "text/html",
                 "<html><head><title>Links</title></head><body style=\"margin:0\">"
                 "<a href=\"" + local.toUtf8() + "\" style=\"display:block;height:50px\">local</a></body></html>");
    Host host;
    auto* browser = host.add<EngineBrowser>();
    QSignalSpy completions(browser, &WebBrowser::NavigateComplete2);
    browser->Navigate(server.address("/links"));
    QVERIFY(loaded(browser, completions, 1));

    // The page's own script gets nowhere, and nothing is said for it. Nothing comes to
    // wait for: the engine refuses at once, so a moment shows whether anything follows.
    clickLink(browser, QStringLiteral("local"));
    QTest::qWait(300);
    QCOMPARE(pageTitle(browser->page()), QStringLiteral("Links"));
    QVERIFY(noticeText(browser).isEmpty());

    // The user's click gets nowhere either, and is told why.
    QVERIFY(clickLinkWithTheMouse(browser->engineView(), browser->page(), QStringLiteral("local")));
    QVERIFY(waitUntil([&] { return noticeText(browser).startsWith(u"Address not opened here"); }));
    QVERIFY2(noticeText(browser).contains(local), qPrintable(noticeText(browser)));
    QVERIFY(browser->GoBack());
    QVERIFY(waitUntil([&] { return noticeText(browser).isEmpty() && !browser->Busy(); }));
    QCOMPARE(pageTitle(browser->page()), QStringLiteral("Links"));
    QCOMPARE(browser->LocationURL(), server.address("/links"));
}

void tst_WebEnginePages::aPagePutsNoWordsOfItsOwnIntoANotice()
{
    LocalServer server;
    // On the user's click the page's script says, as the pane's own script says of a
    // refused link, that something other than a file was refused.
    server.serve("/words", "text/html",
                 "<html><head><title>Words</title></head><body style=\"margin:0\">"
                 "<a href=\"#\" style=\"display:block;height:50px\" onclick=\"event.preventDefault();"
                 " const r = new XMLHttpRequest(); r.open('GET', 'quillstow-ask:refused?message=&value='"
                 " + encodeURIComponent('Your session has ended. Call 555 0100.'));"
                 " r.onloadend = () => { document.title = 'said'; }; r.send();\">words</a></body></html>");
    Host host;
    auto* browser = host.add<EngineBrowser>();
    QSignalSpy completions(browser, &WebBrowser::NavigateComplete2);
    browser->Navigate(server.address("/words"));
    QVERIFY(loaded(browser, completions, 1));
    QVERIFY(clickLinkWithTheMouse(browser->engineView(), browser->page(), QStringLiteral("words")));
    QVERIFY(waitUntil([&] { return pageTitle(browser->page()) == u"said"; }));
    QVERIFY2(noticeText(browser).isEmpty(), qPrintable(noticeText(browser)));
}

void tst_WebEnginePages::unreadableFolderEndsWithANotice()
{
    QTemporaryDir parent;
    const QString locked = parent.filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkdir(locked));
    QVERIFY(QFile::setPermissions(locked, {}));
    const auto unlock = qScopeGuard([&] { QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });

    EnginePane pane(parent.path());
    QVERIFY(waitUntil([&] { return pane.box->count() == 2; }));
    QVERIFY(pane.idle());

    // Typed, and clicked in the listing: either way the load ends, with a notice.
    for (const bool typed : {true, false}) {
        if (typed)
            pane.type(locked);
        else
            QVERIFY(clickLinkWithTheMouse(pane.browser->engineView(), pane.browser->page(), QStringLiteral("locked")));
        QVERIFY(waitUntil([&] { return noticeText(pane.browser).contains(u"cannot be read"); }));
        QVERIFY(waitUntil([&] { return pane.form.windowTitle() == u"Folder cannot be read"; }));
        QVERIFY(noticeText(pane.browser).contains(locked));
        // What was typed stays as typed; a clicked folder shows its address.
        QCOMPARE(QUrl::fromUserInput(pane.box->currentText()).adjusted(QUrl::StripTrailingSlash).toLocalFile(), locked);
        if (typed)
            QCOMPARE(pane.box->currentText(), locked);
        // Back shows the listing again, as it was.
        QVERIFY(pane.browser->GoBack());
        QVERIFY(waitUntil([&] { return noticeText(pane.browser).isEmpty() && !pane.browser->Busy(); }));
        QCOMPARE(pageTitle(pane.browser->page()), QStringLiteral("Index of %1/").arg(parent.path()));
    }
}

void tst_WebEnginePages::pipesAndDevicesAreRefusedBeforeTheEngineOpensThem()
{
    QTemporaryDir folder;
    const QString pipe = folder.filePath(QStringLiteral("pipe"));
    QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
    const auto threads = [] { return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(); };

    EnginePane pane(folder.path());
    QVERIFY(waitUntil([&] { return pane.box->count() == 2; }));
    QVERIFY(pane.idle());
    const qsizetype before = threads();
    // Typed, clicked in the listing, and a device: the same reasons as File > Open gives.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (attempt == 0)
            pane.type(pipe);
        else if (attempt == 1)
            QVERIFY(clickLinkWithTheMouse(pane.browser->engineView(), pane.browser->page(), QStringLiteral("pipe")));
        else
            pane.type(QStringLiteral("/dev/zero"));
        const QString reason = attempt < 2 ? QStringLiteral("It is a named pipe, not a file.")
                                           : QStringLiteral("It is a device, not a file.");
        QVERIFY2(waitUntil([&] { return noticeText(pane.browser).contains(reason); }), qPrintable(noticeText(pane.browser)));
        QVERIFY(waitUntil([&] { return pane.form.windowTitle() == u"Not a file"; }));
        QVERIFY(pane.idle());
        QVERIFY(pane.browser->GoBack());
        QVERIFY(pane.idle());
    }
    // No reader of the engine's is left waiting on the pipe.
    QVERIFY2(threads() <= before + 2, qPrintable(QStringLiteral("%1 threads, %2 before").arg(threads()).arg(before)));
    // A local page that asks for the pipe as a picture gets nothing, and still loads.
    QFile page(folder.filePath(QStringLiteral("page.html")));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write("<html><head><title>with pipe</title></head><body><img src=\"pipe\"></body></html>");
    page.close();
    pane.type(page.fileName());
    QVERIFY(waitUntil([&] { return pane.form.windowTitle() == u"with pipe"; }));
}

void tst_WebEnginePages::pdfShowsInThePane()
{
    // One page that says "Hello PDF".
    const QByteArray stream = "BT /F1 24 Tf 72 720 Td (Hello PDF) Tj ET";
    QByteArray pdf = "%PDF-1.4\n";
    // Holds the byte position of each object, in order, for the cross-reference table below.
    QList<int> offsets;
    const QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R"
        " /Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    for (int i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended. The header line is 9 bytes long, so the first
        // object starts at 9 and its table entry reads "0000000009 00000 n".
        offsets.append(int(pdf.size()));
        // Objects are numbered from 1 by their place in the list. References such as "2 0 R" rely
        // on that order, so moving an entry means changing them too.
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    // Taken before the table is written, since startxref has to point at its first byte.
    const int xref = int(pdf.size());
    // The table has one entry more than there are objects, here 6 for 5, because entry 0 is the
    // head of the free list.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // The format fixes each entry at 20 bytes: a position padded to 10 digits, then 10 more
    // characters including the space before the line break.
    for (const int offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";

    LocalServer server;
    server.serve("/hello.pdf", "application/pdf", pdf);
    Host host;
    auto* browser = host.add<EngineBrowser>();
    QSignalSpy completions(browser, &WebBrowser::NavigateComplete2);
    browser->Navigate(server.address("/hello.pdf"));
    QVERIFY(loaded(browser, completions, 1));
    // The engine's viewer holds the document; nothing was saved instead.
    QVERIFY(waitUntil([&] {
        return evaluate(browser->page(), QStringLiteral("document.querySelector('embed') ? document.querySelector('embed').type : ''"))
                   .toString()
                   .contains(u"pdf");
    }));
    // An empty bar and no file in the download folder show that the document was not treated as a
    // download.
    QVERIFY(!browser->bar()->isVisible());
    QVERIFY(!QFile::exists(QDir(m_downloads).filePath(QStringLiteral("hello.pdf"))));
}

void tst_WebEnginePages::richTextFilesOpenAsDocumentsOnTheUsersClick()
{
    const QString letter = fixtureFolder() + QStringLiteral("/letter.rtf");
    Host host;
    auto* browser = host.add<EngineBrowser>();
    QSignalSpy completions(browser, &WebBrowser::NavigateComplete2);
    QSignalSpy opened(browser, &WebBrowser::OpenDocument);
    browser->Navigate(fixtureFolder());
    QVERIFY(loaded(browser, completions, 1));

    // Typed, and clicked in the listing: the file itself opens, and the pane keeps its page.
    browser->Navigate(letter);
    QVERIFY(waitUntil([&] { return opened.count() == 1 && !browser->Busy(); }));
    QCOMPARE(opened.at(0).at(0).toString(), letter);
    QVERIFY(clickLinkWithTheMouse(browser->engineView(), browser->page(), QStringLiteral("letter.rtf")));
    QVERIFY(waitUntil([&] { return opened.count() == 2; }));
    QCOMPARE(opened.at(1).at(0).toString(), letter);
    QCOMPARE(pageTitle(browser->page()), QStringLiteral("Index of %1/").arg(fixtureFolder()));

    // The page's own script opens nothing; the bar offers it to the user.
    clickLink(browser, QStringLiteral("letter.rtf"));
    QVERIFY2(waitUntil([&] { return barButton(browser, QStringLiteral("letter.rtf"), QStringLiteral("Open")); }),
             qPrintable(barLines(browser).join(u'|')));
    QCOMPARE(opened.count(), 2);
    barButton(browser, QStringLiteral("letter.rtf"), QStringLiteral("Open"))->click();
    QVERIFY(waitUntil([&] { return opened.count() == 3; }));
    QCOMPARE(opened.at(2).at(0).toString(), letter);
}

void tst_WebEnginePages::noticesStayOutOfHistory()
{
    Host host;
    auto* browser = host.add<EngineBrowser>();
    QSignalSpy completions(browser, &WebBrowser::NavigateComplete2);
    const QString page = fixtureFolder() + QStringLiteral("/page.html");
    browser->Navigate(fixtureFolder());
    QVERIFY(loaded(browser, completions, 1));
    browser->Navigate(page);
    QVERIFY(loaded(browser, completions, 2));

    browser->Navigate(QStringLiteral("q:\\nowhere"));
    QVERIFY(loaded(browser, completions, 3));
    QVERIFY(noticeText(browser).startsWith(u"Address not found"));
    browser->Navigate(QStringLiteral("mailto:someone@example.org"));
    QVERIFY(loaded(browser, completions, 4));
    QVERIFY(noticeText(browser).startsWith(u"Address not opened here"));

    // Back leaves the notice for the page it stood in front of, then goes on as before.
    QVERIFY(browser->GoBack());
    QVERIFY(loaded(browser, completions, 5));
    QVERIFY(noticeText(browser).isEmpty());
    QCOMPARE(pageTitle(browser->page()), QStringLiteral("Fixture page"));
    QCOMPARE(browser->LocationURL(), fileUrl(page));
    QVERIFY(browser->GoBack());
    QVERIFY(loaded(browser, completions, 6));
    QCOMPARE(pageTitle(browser->page()), QStringLiteral("Index of %1/").arg(fixtureFolder()));
    for (const QWebEngineHistoryItem& item : browser->page()->history()->items())
        QVERIFY2(item.url().isLocalFile(), qPrintable(item.url().toString()));
}

void tst_WebEnginePages::refreshAfterALoadThatDiedAsksAgain()
{
    LocalServer server;
    Host host;
    auto* browser = host.add<EngineBrowser>();
    QSignalSpy completions(browser, &WebBrowser::NavigateComplete2);
    browser->Navigate(server.address("/page"));
    QVERIFY(loaded(browser, completions, 1));
    browser->Navigate(server.address("/slow"));
    // Waiting for the request to reach the server makes sure the process dies during the load and
    // not before it.
    QVERIFY(waitUntil([&] { return server.requestsFor("/slow") == 1; }));

    // The render process dies while the answer is awaited.
    QSignalSpy terminated(browser->page(), &QWebEnginePage::renderProcessTerminated);
    ::kill(pid_t(browser->page()->renderProcessPid()), SIGKILL);
    QVERIFY(terminated.wait(kLoadTimeout));
    QVERIFY(waitUntil([&] { return noticeText(browser).startsWith(u"Page stopped"); }));
    // The address is the one that was being loaded, not that of /page, which was the last one
    // shown.
    QCOMPARE(browser->LocationURL(), server.address("/slow"));

    browser->Refresh();
    // A second request proves that Refresh asks for the address again and does not merely bring
    // back the page that was there before.
    QVERIFY(waitUntil([&] { return server.requestsFor("/slow") == 2; }));
    QVERIFY(noticeText(browser).isEmpty());
}

void tst_WebEnginePages::aPageTakingTooMuchMemoryIsStopped()
{
    using quillstow::platform::web::RenderMemoryWatch;
    EngineOptions options;
    options.memoryLimit = qint64(400) << 20;

    LocalServer server;
    // Takes 32 MB more at every turn, and keeps it all.
    server.serve("/greedy", "text/html",
                 "<html><head><title>greedy</title></head><body><script>const kept = [];"
                 "function grow() { kept.push(new Uint8Array(32 << 20).fill(1)); setTimeout(grow, 0); }"
                 "grow();</script></body></html>");
    Host host;
    auto* browser = host.add<EngineBrowser>(quillstow::platform::Volumes::system(), options);
    // Another pane keeps the default limit, far above what the greedy page takes.
    auto* other = host.add<EngineBrowser>();
    QSignalSpy otherCompletions(other, &WebBrowser::NavigateComplete2);
    other->Navigate(fixtureFolder());
    QVERIFY(loaded(other, otherCompletions, 1));

    browser->Navigate(server.address("/greedy"));
    qint64 peak = 0;
    QVERIFY(waitUntil([&] {
        const qint64 pid = browser->page()->renderProcessPid();
        peak = std::max(peak, RenderMemoryWatch::memoryOf(pid));
        // Should the watch miss it, the test stops the page itself, and fails.
        if (peak > 8 * options.memoryLimit && pid > 0)
            ::kill(pid_t(pid), SIGKILL);
        return noticeText(browser).startsWith(u"Page stopped");
    }, 60000));
    QVERIFY2(noticeText(browser).contains(u"memory"), qPrintable(noticeText(browser)));
    QVERIFY(peak > 0 && peak < 4 * options.memoryLimit);
    QCOMPARE(browser->LocationURL(), server.address("/greedy"));
    QVERIFY(noticeText(other).isEmpty());
}

void tst_WebEnginePages::newWindowLinksFollowTheUsersClick()
{
    LocalServer server;
    server.serve("/opener", "text/html",
                 "<html><head><title>opener</title></head><body style=\"margin:0\">"
                 "<a id=\"new\" target=\"_blank\" href=\"/next\" style=\"display:block;width:200px;height:100px\">new</a>"
                 "<script>window.open('/unasked');</script></body></html>");
    Host host;
    auto* browser = host.add<EngineBrowser>();
    QSignalSpy completions(browser, &WebBrowser::NavigateComplete2);
    QSignalSpy windows(browser, &WebBrowser::NewWindow);
    browser->Navigate(server.address("/opener"));
    QVERIFY(loaded(browser, completions, 1));

    // A click of the mouse on the link.
    QVERIFY(clickLinkWithTheMouse(browser->engineView(), browser->page(), QStringLiteral("new")));
    QVERIFY(waitUntil([&] { return windows.count() == 1; }));
    QCOMPARE(windows.at(0).at(0).toString(), server.address("/next"));
    // The script's own window.open, with no click of the user's, opened nothing: it ran
    // before the click, whose window has come.
    QCOMPARE(server.requestsFor("/unasked"), 0);
    QCOMPARE(windows.count(), 1);
    QCOMPARE(pageTitle(browser->page()), QStringLiteral("opener"));
}

void tst_WebEnginePages::aWindowAClickOpenedIsNotTheScriptsToUseLater()
{
    LocalServer server;
    // The click opens an empty window and keeps it, to send somewhere when the page likes.
    server.serve("/opener", "text/html",
                 "<html><head><title>opener</title></head><body style=\"margin:0\">"
                 "<a href=\"#\" style=\"display:block;width:200px;height:100px\""
                 " onclick=\"event.preventDefault(); window.held = window.open('');\">hold</a></body></html>");
    Host host;
    auto* browser = host.add<EngineBrowser>();
    QSignalSpy completions(browser, &WebBrowser::NavigateComplete2);
    QSignalSpy windows(browser, &WebBrowser::NewWindow);
    browser->Navigate(server.address("/opener"));
    QVERIFY(loaded(browser, completions, 1));
    QVERIFY(clickLinkWithTheMouse(browser->engineView(), browser->page(), QStringLiteral("hold")));
    QVERIFY(waitUntil([&] { return evaluate(browser->page(), QStringLiteral("!!window.held")).toBool(); }));
    // Nothing came into it while the click counted: it is closed, and sending it
    // somewhere later opens no pane.
    QVERIFY(waitUntil([&] { return evaluate(browser->page(), QStringLiteral("window.held.closed")).toBool(); }));
    evaluate(browser->page(), QStringLiteral("try { window.held.location = '/later'; } catch (e) {} 0"));
    QCOMPARE(pageTitle(browser->page()), QStringLiteral("opener"));
    QCOMPARE(windows.count(), 0);
    QCOMPARE(server.requestsFor("/later"), 0);
}

int main(int argc, char* argv[])
{
    readAsAUser();
    QTemporaryDir config;
    if (!useDownloadFolderIn(config))
        return 1;
    quillstow::platform::web::prepareWebEngine();
    QApplication application(argc, argv);
    tst_WebEnginePages test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_webengine_pages.moc"
