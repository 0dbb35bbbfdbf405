// What a user sees in a pane's page: folders walked by clicking, local pages with their
// own pictures, page dialogs that wait without blocking the program, downloads, PDF and
// Rich Text Format files. Every check reads the page itself, or the pane's bar and notice.
#include "browser/frmBrowser.h"
#include "platform/web/EngineBrowser.h"
#include "platform/web/EnginePage.h"
#include "platform/web/PageBar.h"
#include "platform/web/RenderMemoryWatch.h"
#include "support/EngineHarness.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWebEngineView>

#include <QWebEngineHistory>

#include <csignal>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

using quillstow::platform::WebBrowser;
using quillstow::platform::web::EngineBrowser;
using quillstow::platform::web::EnginePage;
using quillstow::platform::web::PageBar;

using namespace engine_harness;

namespace {

bool loaded(EngineBrowser* browser, QSignalSpy& completions, qsizetype count)
{
    return waitUntil([&] { return completions.count() >= count && !browser->Busy(); });
}

QString url(const QString& path)
{
    return QUrl::fromLocalFile(path).toString();
}

// Clicks the first link whose text begins with `text`, as the page's own script would.
void clickLink(EngineBrowser* browser, const QString& text)
{
    evaluate(browser->page(),
             QStringLiteral("Array.from(document.querySelectorAll('a')).find(a => a.textContent.startsWith('%1')).click()")
                 .arg(text));
}

QString noticeText(EngineBrowser* browser)
{
    const auto* notice = browser->view()->findChild<QWidget*>(QStringLiteral("notice"));
    if (!notice || !notice->isVisible())
        return {};
    return notice->findChild<QLabel*>(QStringLiteral("noticeTitle"))->text() + u'\n'
        + notice->findChild<QLabel*>(QStringLiteral("noticeText"))->text();
}

// The bar's line that reads `text` (in part), and its button captioned `caption`.
QAbstractButton* barButton(EngineBrowser* browser, const QString& text, const QString& caption)
{
    for (auto* line : browser->bar()->findChildren<PageBar::Line*>()) {
        if (line->isHidden() || !line->text().contains(text))
            continue;
        for (auto* button : line->findChildren<QPushButton*>()) {
            if (button->text() == caption)
                return button;
        }
    }
    return nullptr;
}

bool barReads(EngineBrowser* browser, const QString& text)
{
    return browser->bar()->isVisible() && browser->bar()->texts().join(u'\n').contains(text);
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A root test process reads every folder; the checks of folders a user may not read run
// as the user would, without the two capabilities that let root past permissions. Done
// before any thread starts, since each thread keeps its own.
void readAsAUser()
{
    if (::geteuid() != 0)
        return;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0)
        return;
    for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
        data[cap / 32].effective &= ~(1u << (cap % 32));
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
    void unreadableFolderEndsWithANotice();
    void pageDialogsWaitInTheBar_data();
    void pageDialogsWaitInTheBar();
    void aPageThatKeepsAskingIsNoLongerShown();
    void closingWhileAPageAsks();
    void goingElsewhereWhileAPageAsks();
    void downloadsGoToTheDownloadFolder();
    void failedDownloadSaysSo();
    void pdfShowsInThePane();
    void richTextFilesOpenAsDocuments();
    void noticesStayOutOfHistory();
    void refreshAfterALoadThatDiedAsksAgain();
    void aPageTakingTooMuchMemoryIsStopped();
    void newWindowLinksFollowTheUsersClick();
    void paneListsOnlyAddressesShown();

private:
    QString m_downloads;
};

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
    clickLink(browser, QStringLiteral("inner"));
    QVERIFY(loaded(browser, completions, 2));
    QCOMPARE(pageTitle(browser->page()), QStringLiteral("Index of %1/inner/").arg(fixtureFolder()));
    QVERIFY2(pageText(browser->page()).contains(u"note.txt"), qPrintable(pageText(browser->page())));

    // A file of it shows the file.
    clickLink(browser, QStringLiteral("note.txt"));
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
    LocalServer server;
    server.serve("/links", "text/html",
                 "<html><head><title>Links</title></head><body>"
                 "<a href=\"" + url(fixtureFolder() + QStringLiteral("/page.html")).toUtf8() + "\">local</a>"
                 "</body></html>");
    Host host;
    auto* browser = host.add<EngineBrowser>();
    QSignalSpy completions(browser, &WebBrowser::NavigateComplete2);
    browser->Navigate(server.address("/links"));
    QVERIFY(loaded(browser, completions, 1));
    clickLink(browser, QStringLiteral("local"));
    QTest::qWait(500);
    QVERIFY(waitUntil([&] { return !browser->Busy(); }));
    QCOMPARE(pageTitle(browser->page()), QStringLiteral("Links"));
    QCOMPARE(browser->LocationURL(), server.address("/links"));
}

void tst_WebEnginePages::unreadableFolderEndsWithANotice()
{
    QTemporaryDir parent;
    const QString locked = parent.filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkdir(locked));
    QVERIFY(QFile::setPermissions(locked, {}));
    const auto unlock = qScopeGuard([&] { QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });

    Host host;
    auto* browser = host.add<EngineBrowser>();
    QSignalSpy completions(browser, &WebBrowser::NavigateComplete2);
    browser->Navigate(parent.path());
    QVERIFY(loaded(browser, completions, 1));

    // Typed, and clicked in the listing: either way the load ends, with a notice.
    for (const bool typed : {true, false}) {
        const qsizetype before = completions.count();
        if (typed)
            browser->Navigate(locked);
        else
            clickLink(browser, QStringLiteral("locked"));
        QVERIFY(waitUntil([&] { return noticeText(browser).contains(u"cannot be read"); }));
        QVERIFY(loaded(browser, completions, before + 1));
        QVERIFY(browser->LocationIsNotice());
        QCOMPARE(QUrl(browser->LocationURL()).adjusted(QUrl::StripTrailingSlash), QUrl(url(locked)));
        QVERIFY(noticeText(browser).contains(locked));
        // Back shows the listing again, as it was.
        QVERIFY(browser->GoBack());
        QVERIFY(loaded(browser, completions, before + 2));
        QVERIFY(noticeText(browser).isEmpty());
        QCOMPARE(pageTitle(browser->page()), QStringLiteral("Index of %1/").arg(parent.path()));
    }
}

void tst_WebEnginePages::pageDialogsWaitInTheBar_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("title");
    QTest::newRow("alert") << QByteArray("alert('Read this'); document.title = 'after alert';")
                           << QStringLiteral("Read this") << QStringLiteral("Dismiss") << QString()
                           << QStringLiteral("after alert");
    QTest::newRow("confirm ok") << QByteArray("document.title = confirm('Go on?') ? 'yes' : 'no';")
                                << QStringLiteral("Go on?") << QStringLiteral("OK") << QString()
                                << QStringLiteral("yes");
    QTest::newRow("confirm cancel") << QByteArray("document.title = confirm('Go on?') ? 'yes' : 'no';")
                                    << QStringLiteral("Go on?") << QStringLiteral("Cancel") << QString()
                                    << QStringLiteral("no");
    QTest::newRow("prompt") << QByteArray("document.title = 'got ' + prompt('Your name?', 'nobody');")
                            << QStringLiteral("Your name?") << QStringLiteral("OK")
                            << QStringLiteral("Ann") << QStringLiteral("got Ann");
}

void tst_WebEnginePages::pageDialogsWaitInTheBar()
{
    QFETCH(QByteArray, script);
    QFETCH(QString, question);
    QFETCH(QString, button);
    QFETCH(QString, typed);
    QFETCH(QString, title);
    LocalServer server;
    server.serve("/ask", "text/html", "<html><head><title>asking</title></head><body><script>"
                 "setTimeout(() => { " + script + " }, 0);</script></body></html>");
    Host host;
    auto* browser = host.add<EngineBrowser>();
    // The page waits for the answer in a loop of its own: it is given from there, as the
    // user's click would come.
    bool asked = false;
    QWidget* modal = nullptr;
    QString origin;
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [&] {
        QAbstractButton* choice = barButton(browser, question, button);
        if (!choice)
            return;
        asked = true;
        modal = QApplication::activeModalWidget();
        origin = browser->bar()->texts().join(u'\n');
        if (!typed.isEmpty())
            browser->bar()->findChild<QLineEdit*>()->setText(typed);
        answer.stop();
        choice->click();
    });
    answer.start(10);
    browser->Navigate(server.address("/ask"));
    QVERIFY(waitUntil([&] { return asked; }));
    // Nothing modal: the rest of the program goes on while the page waits.
    QCOMPARE(modal, nullptr);
    QVERIFY2(origin.contains(u"127.0.0.1:"), qPrintable(origin));
    QVERIFY(waitUntil([&] { return pageTitle(browser->page()) == title; }));
    QVERIFY(waitUntil([&] { return !browser->bar()->isVisible(); }));
}

void tst_WebEnginePages::aPageThatKeepsAskingIsNoLongerShown()
{
    LocalServer server;
    server.serve("/nag", "text/html", "<html><head><title>nagging</title></head><body><script>"
                 "setTimeout(() => { for (let i = 0; i < 50; i++) alert('again ' + i);"
                 " document.title = 'done'; }, 0);</script></body></html>");
    Host host;
    auto* browser = host.add<EngineBrowser>();
    browser->Navigate(server.address("/nag"));
    QVERIFY(waitUntil([&] { return pageTitle(browser->page()) == u"done"; }));
    const QStringList lines = browser->bar()->texts();
    QCOMPARE(lines.filter(QStringLiteral(" says: again ")).size(), EnginePage::kDialogsShown);
    QCOMPARE(lines.filter(QStringLiteral("keeps opening dialogs")).size(), 1);
}

void tst_WebEnginePages::closingWhileAPageAsks()
{
    LocalServer server;
    server.serve("/ask", "text/html", "<html><body><script>setTimeout(() => confirm('Still there?'), 0);"
                                      "</script></body></html>");
    auto host = std::make_unique<Host>();
    auto* browser = host->add<EngineBrowser>();
    browser->Navigate(server.address("/ask"));
    // The page's script is waiting for the answer when its pane goes.
    QTimer close;
    connect(&close, &QTimer::timeout, this, [&] {
        if (barButton(browser, QStringLiteral("Still there?"), QStringLiteral("OK"))) {
            close.stop();
            host.reset();
        }
    });
    close.start(10);
    QVERIFY(waitUntil([&] { return host == nullptr; }));
    QTest::qWait(200);

    // The engine goes on for other pages.
    Host other;
    auto* next = other.add<EngineBrowser>();
    QSignalSpy completions(next, &WebBrowser::NavigateComplete2);
    next->Navigate(fixtureFolder() + QStringLiteral("/page.html"));
    QVERIFY(loaded(next, completions, 1));
    QCOMPARE(pageTitle(next->page()), QStringLiteral("Fixture page"));
}

void tst_WebEnginePages::goingElsewhereWhileAPageAsks()
{
    LocalServer server;
    server.serve("/ask", "text/html", "<html><body><script>setTimeout(() => confirm('Still there?'), 0);"
                                      "</script></body></html>");
    Host host;
    auto* browser = host.add<EngineBrowser>();
    QSignalSpy completions(browser, &WebBrowser::NavigateComplete2);
    browser->Navigate(server.address("/ask"));
    // The user goes to another page instead of answering.
    QTimer leave;
    connect(&leave, &QTimer::timeout, this, [&] {
        if (barButton(browser, QStringLiteral("Still there?"), QStringLiteral("OK"))) {
            leave.stop();
            browser->Navigate(fixtureFolder() + QStringLiteral("/page.html"));
        }
    });
    leave.start(10);
    QVERIFY(waitUntil([&] { return pageTitle(browser->page()) == u"Fixture page"; }));
    QVERIFY(waitUntil([&] { return !browser->bar()->isVisible(); }));
}

void tst_WebEnginePages::downloadsGoToTheDownloadFolder()
{
    const QByteArray archive("PK\x03\x04 not really an archive, but bytes all the same", 48);
    LocalServer server;
    server.serve("/files/report.zip", "application/zip", archive);
    server.serve("/files", "text/html",
                 "<html><head><title>Files</title></head><body><a href=\"/files/report.zip\">report</a></body></html>");
    // A file of that name is there already, and stays as it is.
    QFile existing(QDir(m_downloads).filePath(QStringLiteral("report.zip")));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("mine");
    existing.close();

    Host host;
    auto* browser = host.add<EngineBrowser>();
    QSignalSpy completions(browser, &WebBrowser::NavigateComplete2);
    browser->Navigate(server.address("/files"));
    QVERIFY(loaded(browser, completions, 1));
    clickLink(browser, QStringLiteral("report"));

    const QString saved = QDir(m_downloads).filePath(QStringLiteral("report (1).zip"));
    QVERIFY(waitUntil([&] { return barReads(browser, QStringLiteral("Saved \"report (1).zip\" in ")); }));
    QVERIFY2(barReads(browser, QDir::toNativeSeparators(m_downloads)), qPrintable(browser->bar()->texts().join(u'|')));
    QCOMPARE(readAll(saved), archive);
    QCOMPARE(readAll(existing.fileName()), QByteArray("mine"));
    // The page stays.
    QVERIFY(waitUntil([&] { return !browser->Busy(); }));
    QCOMPARE(pageTitle(browser->page()), QStringLiteral("Files"));

    barButton(browser, QStringLiteral("Saved"), QStringLiteral("Dismiss"))->click();
    QVERIFY(waitUntil([&] { return !browser->bar()->isVisible(); }));
}

void tst_WebEnginePages::failedDownloadSaysSo()
{
    LocalServer server;
    Host host;
    auto* browser = host.add<EngineBrowser>();
    browser->Navigate(server.address("/broken"));
    QVERIFY2(waitUntil([&] { return barReads(browser, QStringLiteral("Could not download \"broken.zip\"")); }),
             qPrintable(browser->bar()->texts().join(u'|')));
    QVERIFY(!QFile::exists(QDir(m_downloads).filePath(QStringLiteral("broken.zip"))));
}

void tst_WebEnginePages::pdfShowsInThePane()
{
    // One page that says "Hello PDF".
    const QByteArray stream = "BT /F1 24 Tf 72 720 Td (Hello PDF) Tj ET";
    QByteArray pdf = "%PDF-1.4\n";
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
        offsets.append(int(pdf.size()));
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const int xref = int(pdf.size());
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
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
    QVERIFY(!browser->bar()->isVisible());
    QVERIFY(!QFile::exists(QDir(m_downloads).filePath(QStringLiteral("hello.pdf"))));
}

void tst_WebEnginePages::richTextFilesOpenAsDocuments()
{
    const QString letter = fixtureFolder() + QStringLiteral("/letter.rtf");
    const QByteArray letterBytes = readAll(letter);
    LocalServer server;
    server.serve("/letter.rtf", "application/rtf", letterBytes);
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
    clickLink(browser, QStringLiteral("letter.rtf"));
    QVERIFY(waitUntil([&] { return opened.count() == 2; }));
    QCOMPARE(opened.at(1).at(0).toString(), letter);
    QCOMPARE(pageTitle(browser->page()), QStringLiteral("Index of %1/").arg(fixtureFolder()));

    // From a web page, the saved copy opens.
    browser->Navigate(server.address("/letter.rtf"));
    QVERIFY(waitUntil([&] { return opened.count() == 3; }));
    const QString saved = opened.at(2).at(0).toString();
    QCOMPARE(QFileInfo(saved).absolutePath(), m_downloads);
    QCOMPARE(readAll(saved), letterBytes);
    QVERIFY(barReads(browser, QStringLiteral("Saved \"%1\"").arg(QFileInfo(saved).fileName())));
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
    QCOMPARE(browser->LocationURL(), url(page));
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
    QVERIFY(waitUntil([&] { return server.requestsFor("/slow") == 1; }));

    // The render process dies while the answer is awaited.
    QSignalSpy terminated(browser->page(), &QWebEnginePage::renderProcessTerminated);
    ::kill(pid_t(browser->page()->renderProcessPid()), SIGKILL);
    QVERIFY(terminated.wait(kLoadTimeout));
    QVERIFY(waitUntil([&] { return noticeText(browser).startsWith(u"Page stopped"); }));
    QCOMPARE(browser->LocationURL(), server.address("/slow"));

    browser->Refresh();
    QVERIFY(waitUntil([&] { return server.requestsFor("/slow") == 2; }));
    QVERIFY(noticeText(browser).isEmpty());
}

void tst_WebEnginePages::aPageTakingTooMuchMemoryIsStopped()
{
    using quillstow::platform::web::RenderMemoryWatch;
    constexpr qint64 kLimit = qint64(400) << 20;
    const qint64 before = RenderMemoryWatch::limit();
    RenderMemoryWatch::setLimit(kLimit);
    const auto restore = qScopeGuard([&] { RenderMemoryWatch::setLimit(before); });

    LocalServer server;
    // Takes 32 MB more at every turn, and keeps it all.
    server.serve("/greedy", "text/html",
                 "<html><head><title>greedy</title></head><body><script>const kept = [];"
                 "function grow() { kept.push(new Uint8Array(32 << 20).fill(1)); setTimeout(grow, 0); }"
                 "grow();</script></body></html>");
    Host host;
    auto* browser = host.add<EngineBrowser>();
    browser->Navigate(server.address("/greedy"));
    qint64 peak = 0;
    QVERIFY(waitUntil([&] {
        const qint64 pid = browser->page()->renderProcessPid();
        peak = std::max(peak, RenderMemoryWatch::memoryOf(pid));
        // Should the watch miss it, the test stops the page itself, and fails.
        if (peak > 8 * kLimit && pid > 0)
            ::kill(pid_t(pid), SIGKILL);
        return noticeText(browser).startsWith(u"Page stopped");
    }, 60000));
    QVERIFY2(noticeText(browser).contains(u"memory"), qPrintable(noticeText(browser)));
    QVERIFY(peak > 0 && peak < 4 * kLimit);
    QCOMPARE(browser->LocationURL(), server.address("/greedy"));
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
    // The script's own window.open, with no click of the user's, opened nothing.
    QTest::qWait(300);
    QCOMPARE(windows.count(), 0);

    // A click of the mouse on the link.
    QWidget* input = browser->engineView()->focusProxy();
    QVERIFY(input);
    QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(50, 50));
    QVERIFY(waitUntil([&] { return windows.count() == 1; }));
    QCOMPARE(windows.at(0).at(0).toString(), server.address("/next"));
    QCOMPARE(server.requestsFor("/unasked"), 0);
    QCOMPARE(pageTitle(browser->page()), QStringLiteral("opener"));
}

void tst_WebEnginePages::paneListsOnlyAddressesShown()
{
    using quillstow::browser::frmBrowser;
    const QString page = fixtureFolder() + QStringLiteral("/page.html");
    frmBrowser pane(static_cast<WebBrowser* (*)(QWidget*)>(&quillstow::platform::web::makeWebEngineBrowser), {});
    pane.setStartingAddress(page);
    pane.show();
    auto* browser = static_cast<EngineBrowser*>(pane.browser());
    auto* box = pane.findChild<QComboBox*>(QStringLiteral("cboAddress"));
    auto* timer = pane.findChild<QTimer*>(QStringLiteral("timTimer"));
    QVERIFY(waitUntil([&] { return box->count() == 2 && !timer->isActive(); }));
    const QStringList list{url(page), page};

    for (const QString& typed : {QStringLiteral("mailto:someone@example.org"), QStringLiteral("ssh://host"),
                                 QStringLiteral("javascript:document.title='ran'")}) {
        box->setEditText(typed);
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        QVERIFY(waitUntil([&] { return !timer->isActive(); }));
        QCOMPARE(pane.windowTitle(), QStringLiteral("Address not opened here"));
        QVERIFY2(noticeText(browser).contains(typed), qPrintable(noticeText(browser)));
        // The box keeps the address to mend; the list holds only places reached.
        QCOMPARE(box->currentText(), typed);
        QStringList entries;
        for (int i = 0; i < box->count(); ++i)
            entries << box->itemText(i);
        QCOMPARE(entries, list);
    }
    // Nothing ran in the page.
    QCOMPARE(pageTitle(browser->page()), QStringLiteral("Fixture page"));
}

int main(int argc, char* argv[])
{
    readAsAUser();
    // Downloads go to the desktop's download folder, here one of the test's own.
    QTemporaryDir config;
    const QString downloads = config.filePath(QStringLiteral("Downloads here"));
    QFile dirs(config.filePath(QStringLiteral("user-dirs.dirs")));
    if (!QDir().mkpath(downloads) || !dirs.open(QIODevice::WriteOnly))
        return 1;
    dirs.write("XDG_DOWNLOAD_DIR=\"" + downloads.toUtf8() + "\"\n");
    dirs.close();
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    quillstow::platform::web::prepareWebEngine();
    QApplication application(argc, argv);
    tst_WebEnginePages test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_webengine_pages.moc"
