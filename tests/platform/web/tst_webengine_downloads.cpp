// Downloads as the user meets them: what the user clicks is saved into the download
// folder and said in one line that ends truthfully; what a page starts on its own is
// asked about once and then refused; a document from the web opens only on a click.
#include "platform/web/EngineBrowser.h"
#include "support/EngineHarness.h"

#include <QApplication>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWebEngineView>

#include <memory>

using quillstow::platform::WebBrowser;
using quillstow::platform::web::EngineBrowser;

using namespace engine_harness;

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray linksPage(const QByteArray& links, const QByteArray& script = {})
{
    return "<html><head><title>Files</title></head><body style=\"margin:0\">" + links + "<script>" + script
        + "</script></body></html>";
}

QByteArray attachment(const QString& name)
{
    return "Content-Disposition: attachment; filename*=UTF-8''" + QUrl::toPercentEncoding(name) + "\r\n";
}

} // namespace

class tst_WebEngineDownloads final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void aClickedDownloadGoesToTheDownloadFolder();
    void aDownloadNobodyAskedForIsAskedAboutOnce();
    void discardLeavesNothing();
    void whatAPageStartsWhileTheUserWaitsIsStillThePages_data();
    void whatAPageStartsWhileTheUserWaitsIsStillThePages();
    void aTypedAddressThatTurnsIntoAFileIsTheUsersDownload();
    void aNewPaneWhoseAddressIsAFileIsNotLeftWorking();
    void aDocumentFromTheWebOpensOnlyOnTheUsersClick();
    void cancelledAndCutOffDownloadsEndWithTheTruth();
    void aPaneClosedWhileItDownloadsLeavesNothing();
    void suggestedNamesAreSavedAsTheFileSystemTakesThem_data();
    void suggestedNamesAreSavedAsTheFileSystemTakesThem();

private:
    QStringList savedFiles() const { return QDir(m_downloads).entryList(QDir::Files); }
    QString m_downloads;
};

void tst_WebEngineDownloads::initTestCase()
{
    m_downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    QVERIFY2(m_downloads.endsWith(u"/Downloads here"), qPrintable(m_downloads));
}

void tst_WebEngineDownloads::init()
{
    for (const QString& name : savedFiles())
        QFile::remove(QDir(m_downloads).filePath(name));
}

void tst_WebEngineDownloads::aClickedDownloadGoesToTheDownloadFolder()
{
    const QByteArray archive("PK\x03\x04 not really an archive, but bytes all the same", 48);
    LocalServer server;
    server.serve("/files/report.zip", "application/zip", archive);
    server.serve("/files", "text/html", linksPage("<a href=\"/files/report.zip\">report</a> <a href=\"/latest\">latest</a>"));
    // As download links are sent on to where the files are kept.
    server.redirect("/latest", "/files/report.zip");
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
    for (int click = 1; click <= 3; ++click) {
        const QString link = click < 3 ? QStringLiteral("report") : QStringLiteral("latest");
        QVERIFY(clickLinkWithTheMouse(browser->engineView(), browser->page(), link));
        const QString name = QStringLiteral("report (%1).zip").arg(click);
        QVERIFY2(waitUntil([&] { return barReads(browser, QStringLiteral("Saved \"%1\" in ").arg(name)); }),
                 qPrintable(barLines(browser).join(u'|')));
        QCOMPARE(readAll(QDir(m_downloads).filePath(name)), archive);
    }
    QVERIFY2(barReads(browser, QDir::toNativeSeparators(m_downloads)), qPrintable(barLines(browser).join(u'|')));
    QCOMPARE(readAll(existing.fileName()), QByteArray("mine"));
    // One line for each download, and the page stays.
    QCOMPARE(barLines(browser).size(), 3);
    QVERIFY(waitUntil([&] { return !browser->Busy(); }));
    QCOMPARE(pageTitle(browser->page()), QStringLiteral("Files"));

    // A download's line stays when the pane leaves the page, until it is dismissed.
    browser->Navigate(fixtureFolder() + QStringLiteral("/page.html"));
    QVERIFY(loaded(browser, completions, 2));
    QCOMPARE(barLines(browser).size(), 3);
    for (const char* name : {"report (1).zip", "report (2).zip", "report (3).zip"})
        barButton(browser, QString::fromLatin1(name), QStringLiteral("Dismiss"))->click();
    QVERIFY(waitUntil([&] { return !browser->bar()->isVisible(); }));
}

void tst_WebEngineDownloads::aDownloadNobodyAskedForIsAskedAboutOnce()
{
    const QByteArray bytes(3000, 'z');
    LocalServer server;
    server.serve("/first.bin", "application/octet-stream", bytes);
    for (int i = 0; i < 20; ++i)
        server.serve("/more" + QByteArray::number(i) + ".bin", "application/octet-stream", bytes);
    // Starts a download of its own once loaded, then twenty more through links it clicks
    // and frames it makes.
    server.serve("/pushy", "text/html",
                 linksPage("", "onload = () => { location = '/first.bin';"
                               " setTimeout(() => { for (let i = 0; i < 20; i++) {"
                               "  if (i % 2) { const a = document.createElement('a'); a.href = '/more' + i + '.bin';"
                               "   a.download = ''; document.body.append(a); a.click(); }"
                               "  else { const f = document.createElement('iframe'); f.src = '/more' + i + '.bin';"
                               "   document.body.append(f); } } }, 300); };"));
    Host host;
    auto* browser = host.add<EngineBrowser>();
    browser->Navigate(server.address("/pushy"));
    QVERIFY(waitUntil([&] { return barButton(browser, QStringLiteral("This page wants to save \"first.bin\""), QStringLiteral("Save")); }));
    // One line says how many more were refused (as many as the engine handed on).
    QVERIFY2(waitUntil([&] { return barReads(browser, QStringLiteral("more downloads nobody asked for; they were refused.")); }),
             qPrintable(barLines(browser).join(u'|')));
    QCOMPARE(barLines(browser).filter(QStringLiteral("refused")).size(), 1);
    // Nothing is in the folder, not even the one asked about, until the user says.
    QCOMPARE(savedFiles(), QStringList());
    QVERIFY(barLines(browser).size() <= 4);

    barButton(browser, QStringLiteral("first.bin"), QStringLiteral("Save"))->click();
    QVERIFY(waitUntil([&] { return barReads(browser, QStringLiteral("Saved \"first.bin\"")); }));
    QCOMPARE(readAll(QDir(m_downloads).filePath(QStringLiteral("first.bin"))), bytes);
    QCOMPARE(savedFiles(), QStringList{QStringLiteral("first.bin")});
}

void tst_WebEngineDownloads::discardLeavesNothing()
{
    LocalServer server;
    server.serve("/thing.bin", "application/octet-stream", QByteArray(5000, 'q'));
    server.serve("/pushy", "text/html", linksPage("", "onload = () => { location = '/thing.bin'; };"));
    Host host;
    auto* browser = host.add<EngineBrowser>();
    browser->Navigate(server.address("/pushy"));
    QVERIFY(waitUntil([&] { return barButton(browser, QStringLiteral("thing.bin"), QStringLiteral("Discard")); }));
    barButton(browser, QStringLiteral("thing.bin"), QStringLiteral("Discard"))->click();
    QVERIFY(waitUntil([&] { return savedFiles().isEmpty() && !browser->bar()->isVisible(); }));
}

void tst_WebEngineDownloads::whatAPageStartsWhileTheUserWaitsIsStillThePages_data()
{
    QTest::addColumn<QString>("act"); // what the user does while the page sprays
    QTest::addColumn<QStringList>("saved");
    QTest::newRow("types an address that is slow to come") << QStringLiteral("type") << QStringList();
    QTest::newRow("clicks a download") << QStringLiteral("click") << QStringList{QStringLiteral("clicked.bin")};
}

void tst_WebEngineDownloads::whatAPageStartsWhileTheUserWaitsIsStillThePages()
{
    QFETCH(QString, act);
    QFETCH(QStringList, saved);
    const QByteArray letter = readAll(fixtureFolder() + QStringLiteral("/letter.rtf"));
    LocalServer server;
    server.serve("/clicked.bin", "application/octet-stream", "clicked", attachment(QStringLiteral("clicked.bin")));
    const auto sprayed = [&] {
        int requests = 0;
        for (int i = 0; i < 10; ++i)
            requests += server.requestsFor("/spray" + QByteArray::number(i));
        return requests;
    };
    for (int i = 0; i < 10; ++i) {
        const QByteArray path = "/spray" + QByteArray::number(i);
        if (i == 5)
            server.serve(path, "application/rtf", letter);
        else
            server.serve(path, "application/octet-stream", "sprayed " + QByteArray::number(i));
    }
    Host host;
    auto* browser = host.add<EngineBrowser>();
    // Frames that turn into downloads, one every tenth of a second, a document among them,
    // until held and after told to go on.
    server.serve("/spray", "text/html",
                 linksPage("<a href=\"/clicked.bin\" style=\"display:block;height:50px\">clicked</a>",
                           "let i = 0, held = false; window.hold = () => { held = true; };"
                           " window.goOn = () => { held = false; };"
                           " setInterval(() => { if (held) return; const f = document.createElement('iframe');"
                           " f.src = '/spray' + (i++ % 10); document.body.append(f); }, 100);"));
    const auto refusedSoFar = [&] {
        const QStringList refused = barLines(browser).filter(QStringLiteral("nobody asked for"));
        return refused.isEmpty() ? 0 : refused.first().section(u' ', 5, 5).toInt();
    };
    QSignalSpy opened(browser, &WebBrowser::OpenDocument);
    browser->Navigate(server.address("/spray"));
    QVERIFY(waitUntil([&] { return barButton(browser, QStringLiteral("This page wants to save"), QStringLiteral("Save")); }));
    QVERIFY(waitUntil([&] { return barReads(browser, QStringLiteral("downloads nobody asked for")); }));

    if (act == u"type") {
        browser->Navigate(server.address("/slow"));
    } else {
        // None arrives with the click, to take it for itself: the page holds its frames,
        // and every one it made has been refused.
        evaluate(browser->page(), QStringLiteral("hold()"));
        QVERIFY(waitUntil([&] { return refusedSoFar() >= sprayed() - 1; }));
        QVERIFY(clickLinkWithTheMouse(browser->engineView(), browser->page(), QStringLiteral("clicked")));
        QVERIFY(waitUntil([&] { return barReads(browser, QStringLiteral("Saved \"clicked.bin\"")); }));
        evaluate(browser->page(), QStringLiteral("goOn()"));
    }
    // The page goes on starting downloads: each is refused as before, and said so.
    const int before = sprayed();
    QVERIFY(waitUntil([&] { return sprayed() >= before + 15; }));
    QVERIFY2(waitUntil([&] { return refusedSoFar() >= before + 5; }), qPrintable(barLines(browser).join(u'|')));
    QCOMPARE(savedFiles(), saved);
    QCOMPARE(opened.count(), 0);
}

void tst_WebEngineDownloads::aTypedAddressThatTurnsIntoAFileIsTheUsersDownload()
{
    LocalServer server;
    server.serve("/files/notes.bin", "application/octet-stream", "notes", attachment(QStringLiteral("notes.bin")));
    server.redirect("/latest", "/files/notes.bin");
    Host host;
    auto* browser = host.add<EngineBrowser>();
    // Through the server's redirect, still what the user asked for: saved at once.
    browser->Navigate(server.address("/latest"));
    QVERIFY2(waitUntil([&] { return barReads(browser, QStringLiteral("Saved \"notes.bin\"")); }),
             qPrintable(barLines(browser).join(u'|')));
    QCOMPARE(readAll(QDir(m_downloads).filePath(QStringLiteral("notes.bin"))), QByteArray("notes"));
}

void tst_WebEngineDownloads::aNewPaneWhoseAddressIsAFileIsNotLeftWorking()
{
    LocalServer server;
    server.serve("/files/notes.bin", "application/octet-stream", "notes", attachment(QStringLiteral("notes.bin")));
    // As a link meant for a new window, or a document's link, opens a pane on a file.
    EnginePane pane(server.address("/files/notes.bin"));
    QVERIFY2(waitUntil([&] { return barReads(pane.browser, QStringLiteral("Saved \"notes.bin\"")); }),
             qPrintable(barLines(pane.browser).join(u'|')));
    QVERIFY(pane.idle());
    QVERIFY(!pane.browser->Busy());
    QVERIFY(pane.form.windowTitle() != u"Working...");
    // The caption and the box keep the address, to go to again; the list gains no entry.
    QCOMPARE(pane.form.windowTitle(), server.address("/files/notes.bin"));
    QCOMPARE(pane.box->currentText(), server.address("/files/notes.bin"));
    QCOMPARE(pane.list(), QStringList{server.address("/files/notes.bin")});
}

void tst_WebEngineDownloads::aDocumentFromTheWebOpensOnlyOnTheUsersClick()
{
    const QByteArray letter = readAll(fixtureFolder() + QStringLiteral("/letter.rtf"));
    LocalServer server;
    server.serve("/evil.rtf", "application/rtf", letter);
    server.serve("/letter.rtf", "application/rtf", letter);
    server.serve("/pushy", "text/html",
                 linksPage("<a href=\"/letter.rtf\" style=\"display:block;height:50px\">letter</a>",
                           "onload = () => { location = '/evil.rtf'; };"));
    Host host;
    auto* browser = host.add<EngineBrowser>();
    QSignalSpy opened(browser, &WebBrowser::OpenDocument);
    browser->Navigate(server.address("/pushy"));
    QVERIFY(waitUntil([&] { return barButton(browser, QStringLiteral("evil.rtf"), QStringLiteral("Save")); }));
    barButton(browser, QStringLiteral("evil.rtf"), QStringLiteral("Save"))->click();
    QVERIFY(waitUntil([&] { return barReads(browser, QStringLiteral("Saved \"evil.rtf\"")); }));
    // Saved and said like any download, and not opened: the bar offers it.
    QCOMPARE(opened.count(), 0);
    QVERIFY(barButton(browser, QStringLiteral("Saved \"evil.rtf\""), QStringLiteral("Open")));

    // The user's click on a link opens the document it saves.
    QVERIFY(clickLinkWithTheMouse(browser->engineView(), browser->page(), QStringLiteral("letter")));
    QVERIFY(waitUntil([&] { return opened.count() == 1; }));
    QCOMPARE(opened.at(0).at(0).toString(), QDir(m_downloads).filePath(QStringLiteral("letter.rtf")));
    QCOMPARE(readAll(opened.at(0).at(0).toString()), letter);
    barButton(browser, QStringLiteral("Saved \"evil.rtf\""), QStringLiteral("Open"))->click();
    QVERIFY(waitUntil([&] { return opened.count() == 2; }));
    QCOMPARE(opened.at(1).at(0).toString(), QDir(m_downloads).filePath(QStringLiteral("evil.rtf")));
}

void tst_WebEngineDownloads::cancelledAndCutOffDownloadsEndWithTheTruth()
{
    LocalServer server;
    Host host;
    auto* browser = host.add<EngineBrowser>();
    browser->Navigate(server.address("/big200.bin"));
    QVERIFY(waitUntil([&] { return barButton(browser, QStringLiteral("Downloading \"big200.bin\""), QStringLiteral("Cancel")); }));
    QVERIFY(waitUntil([&] { return barReads(browser, QStringLiteral("of 200.00 MiB")); }));
    barButton(browser, QStringLiteral("big200.bin"), QStringLiteral("Cancel"))->click();
    QVERIFY(waitUntil([&] { return barReads(browser, QStringLiteral("Cancelled \"big200.bin\"")); }));
    // Nothing arrives after the end to say otherwise; the partial file is gone.
    QTest::qWait(300);
    QCOMPARE(barLines(browser), QStringList{QStringLiteral("Cancelled \"big200.bin\"; nothing was saved.")});
    QVERIFY(savedFiles().isEmpty());

    // A server that hangs up halfway.
    browser->Navigate(server.address("/broken"));
    QVERIFY2(waitUntil([&] { return barReads(browser, QStringLiteral("Could not download \"broken.zip\": ")); }),
             qPrintable(barLines(browser).join(u'|')));
    QTest::qWait(300);
    QVERIFY(!barReads(browser, QStringLiteral("Downloading")));
    QVERIFY(savedFiles().isEmpty());
}

void tst_WebEngineDownloads::aPaneClosedWhileItDownloadsLeavesNothing()
{
    LocalServer server;
    auto host = std::make_unique<Host>();
    auto* browser = host->add<EngineBrowser>();
    browser->Navigate(server.address("/big200.bin"));
    QVERIFY(waitUntil([&] { return barReads(browser, QStringLiteral("of 200.00 MiB")); }));
    // Closed, as the program's end closes every pane: no file under the download's name,
    // and nothing of it out of sight either.
    host.reset();
    QCOMPARE(QDir(m_downloads).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

void tst_WebEngineDownloads::suggestedNamesAreSavedAsTheFileSystemTakesThem_data()
{
    QTest::addColumn<QString>("suggested");
    QTest::addColumn<QString>("saved");
    QTest::newRow("300 characters") << QString(296, u'n') + QStringLiteral(".pdf")
                                    << QString(251, u'n') + QStringLiteral(".pdf");
    QTest::newRow("reordered") << QStringLiteral("invoice\u202Efdp.exe") << QStringLiteral("invoicefdp.exe");
}

void tst_WebEngineDownloads::suggestedNamesAreSavedAsTheFileSystemTakesThem()
{
    QFETCH(QString, suggested);
    QFETCH(QString, saved);
    const QByteArray bytes("%PDF-1.4 and more", 17);
    LocalServer server;
    server.serve("/file", "application/octet-stream", bytes, attachment(suggested));
    Host host;
    auto* browser = host.add<EngineBrowser>();
    browser->Navigate(server.address("/file"));
    QVERIFY2(waitUntil([&] { return barReads(browser, QStringLiteral("Saved \"%1\"").arg(saved)); }),
             qPrintable(barLines(browser).join(u'|')));
    QCOMPARE(savedFiles(), QStringList{saved});
    QCOMPARE(readAll(QDir(m_downloads).filePath(saved)), bytes);
}

int main(int argc, char* argv[])
{
    QTemporaryDir config;
    if (!useDownloadFolderIn(config))
        return 1;
    quillstow::platform::web::prepareWebEngine();
    QApplication application(argc, argv);
    tst_WebEngineDownloads test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_webengine_downloads.moc"
