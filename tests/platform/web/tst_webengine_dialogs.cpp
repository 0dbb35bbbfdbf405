// What a page's script says and asks, as the user meets it in the page bar: answered
// there while everything else goes on, never more than a few lines, gone with the page,
// and never a way for a page to keep the user from leaving it.
#include "platform/web/EngineBrowser.h"
#include "support/EngineHarness.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QWebEngineView>

#include <memory>

using quillstow::platform::WebBrowser;
using quillstow::platform::web::EngineBrowser;

using namespace engine_harness;

namespace {

QByteArray pageWithScript(const QByteArray& title, const QByteArray& script)
{
    return "<html><head><title>" + title + "</title></head><body style=\"margin:0;height:2000px\"><script>" + script
        + "</script></body></html>";
}

// Clicks the page where nothing is, as a user who has worked in it has: the engine asks
// whether to leave only a page the user has touched. True once the page knows.
bool touch(EngineBrowser* browser)
{
    return waitUntil([&] {
        QTest::mouseClick(browser->engineView()->focusProxy(), Qt::LeftButton, {}, QPoint(300, 300));
        return evaluate(browser->page(), QStringLiteral("navigator.userActivation.hasBeenActive")).toBool();
    });
}

// Every line the bar has shown, from the first shown down, dismissing each shown one
// until none is left.
QStringList readAndDismissAll(EngineBrowser* browser)
{
    QStringList seen;
    for (int guard = 0; guard < 100 && browser->bar()->isVisible(); ++guard) {
        const QStringList shown = barLines(browser);
        for (const QString& line : shown) {
            if (!seen.contains(line) && !line.endsWith(u" more"))
                seen.append(line);
        }
        QPushButton* dismiss = nullptr;
        for (const QString& line : shown) {
            if ((dismiss = barButton(browser, line, QStringLiteral("Dismiss"))))
                break;
        }
        if (!dismiss)
            break;
        dismiss->click();
        waitUntil([&] { return barLines(browser) != shown; });
    }
    return seen;
}

} // namespace

class tst_WebEngineDialogs final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pageDialogsWaitInTheBar_data();
    void pageDialogsWaitInTheBar();
    void aQuestionIsAnsweredFromTheKeyboard();
    void anAnswerGivesTheKeyboardBackToThePage();
    void aMessageOfMegabytesIsShownShort();
    void aPageThatKeepsAskingIsShownFiveDialogs();
    void theBarStaysSmallAndGoesWithThePage();
    void aWaitingQuestionHoldsUpNoOtherPane();
    void closingWhileAPageAsks();
    void goingElsewhereWhileAPageAsks();
    void leavingIsTheUsersChoice_data();
    void leavingIsTheUsersChoice();
    void aPageAskedEnoughIsLeftWithoutAsking();
};

void tst_WebEngineDialogs::pageDialogsWaitInTheBar_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("button"); // empty: Enter in the text field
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
    QTest::newRow("prompt ok") << QByteArray("document.title = 'got ' + prompt('Your name?', 'nobody');")
                               << QStringLiteral("Your name?") << QStringLiteral("OK")
                               << QStringLiteral("Ann") << QStringLiteral("got Ann");
    QTest::newRow("prompt enter") << QByteArray("document.title = 'got ' + prompt('Your name?', 'nobody');")
                                  << QStringLiteral("Your name?") << QString()
                                  << QStringLiteral("Ann") << QStringLiteral("got Ann");
    QTest::newRow("prompt cancel") << QByteArray("document.title = 'got ' + prompt('Your name?', 'nobody');")
                                   << QStringLiteral("Your name?") << QStringLiteral("Cancel")
                                   << QStringLiteral("Ann") << QStringLiteral("got null");
}

void tst_WebEngineDialogs::pageDialogsWaitInTheBar()
{
    QFETCH(QByteArray, script);
    QFETCH(QString, question);
    QFETCH(QString, button);
    QFETCH(QString, typed);
    QFETCH(QString, title);
    LocalServer server;
    server.serve("/ask", "text/html", pageWithScript("asking", "setTimeout(() => { " + script + " }, 0);"));
    Host host;
    auto* browser = host.add<EngineBrowser>();
    browser->Navigate(server.address("/ask"));
    const QString answerWith = button.isEmpty() ? QStringLiteral("OK") : button;
    QVERIFY(waitUntil([&] { return barButton(browser, question, answerWith); }));
    // Nothing modal: the rest of the program goes on while the page waits.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QVERIFY2(barReads(browser, QStringLiteral("http://127.0.0.1:")), qPrintable(barLines(browser).join(u'|')));
    if (!typed.isEmpty()) {
        auto* field = browser->bar()->findChild<QLineEdit*>();
        field->selectAll();
        QTest::keyClicks(field, typed);
        if (button.isEmpty())
            QTest::keyClick(field, Qt::Key_Return);
    }
    if (!button.isEmpty())
        barButton(browser, question, button)->click();
    QVERIFY(waitUntil([&] { return pageTitle(browser->page()) == title; }));
    QVERIFY(waitUntil([&] { return !browser->bar()->isVisible(); }));
}

void tst_WebEngineDialogs::aQuestionIsAnsweredFromTheKeyboard()
{
    LocalServer server;
    server.serve("/ask", "text/html",
                 pageWithScript("asking", "setTimeout(() => { document.title = 'got ' + prompt('Your name?', 'nobody'); }, 100);"));
    EnginePane pane(server.address("/ask"));
    pane.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&pane.form));
    QVERIFY(waitUntil([&] { return barButton(pane.browser, QStringLiteral("Your name?"), QStringLiteral("OK")); }));
    // From the address box, Tab goes on to the question's field, where the answer is
    // typed and Enter gives it.
    pane.box->lineEdit()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY2(field && pane.browser->bar()->isAncestorOf(field),
             QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    QTest::keyClicks(field, QStringLiteral("Ann"));
    QTest::keyClick(field, Qt::Key_Return);
    QVERIFY(waitUntil([&] { return pageTitle(pane.browser->page()) == u"got Ann"; }));
}

void tst_WebEngineDialogs::anAnswerGivesTheKeyboardBackToThePage()
{
    LocalServer server;
    // Its first link leads elsewhere; a click in the page asks a question.
    server.serve("/ask", "text/html",
                 "<html><head><title>asking</title></head><body style=\"margin:0;height:2000px\">"
                 "<a href=\"/next\">next</a><script>document.addEventListener('click', () => setTimeout(() => {"
                 " document.title = 'got ' + prompt('Your name?', 'nobody'); }, 100), {once: true});</script></body></html>");
    EnginePane pane(server.address("/ask"));
    pane.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&pane.form));
    QVERIFY(pane.idle());
    // The user clicks in the page, which takes the keyboard.
    pane.browser->engineView()->setFocus(Qt::MouseFocusReason);
    QVERIFY(touch(pane.browser));
    // The user is in the page: the question takes the keyboard, Enter answers it, and the
    // keyboard goes back where it was, not to the page's first link (where a second Enter
    // would follow it).
    QVERIFY(waitUntil([&] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Ann"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(waitUntil([&] { return pageTitle(pane.browser->page()) == u"got Ann"; }));
    QVERIFY(pane.browser->engineView()->isAncestorOf(QApplication::focusWidget()));
    QCOMPARE(evaluate(pane.browser->page(), QStringLiteral("document.activeElement.tagName")).toString(),
             QStringLiteral("BODY"));
}

void tst_WebEngineDialogs::aMessageOfMegabytesIsShownShort()
{
    LocalServer server;
    server.serve("/long", "text/html",
                 pageWithScript("long", "setTimeout(() => { alert('a'.repeat(4 << 20));"
                                           " document.title = confirm('b'.repeat(4 << 20)) ? 'yes' : 'no'; }, 0);"));
    Host host;
    auto* browser = host.add<EngineBrowser>();
    browser->Navigate(server.address("/long"));
    // A question as long is asked all the same, as short.
    QVERIFY(waitUntil([&] { return barButton(browser, QStringLiteral("bbbb"), QStringLiteral("OK")); }));
    const QStringList lines = barLines(browser);
    QCOMPARE(lines.size(), 2);
    for (const QString& line : lines) {
        QVERIFY2(line.size() < 600, qPrintable(QString::number(line.size())));
        QVERIFY(line.endsWith(u'…'));
    }
    barButton(browser, QStringLiteral("bbbb"), QStringLiteral("OK"))->click();
    QVERIFY(waitUntil([&] { return pageTitle(browser->page()) == u"yes"; }));
}

void tst_WebEngineDialogs::aPageThatKeepsAskingIsShownFiveDialogs()
{
    LocalServer server;
    server.serve("/nag", "text/html",
                 pageWithScript("nagging", "setTimeout(() => { for (let i = 0; i < 50; i++) alert('again ' + i);"
                                           " const asked = confirm('and this?'); document.title = 'done ' + asked; }, 0);"));
    Host host;
    auto* browser = host.add<EngineBrowser>();
    browser->Navigate(server.address("/nag"));
    // The question past the fifth dialog is answered no without being shown.
    QVERIFY(waitUntil([&] { return pageTitle(browser->page()) == u"done false"; }));
    // The cap line comes after the fifth dialog, below it, and the bar shows three lines.
    const QStringList shown = barLines(browser);
    QCOMPARE(shown.size(), 4);
    QVERIFY2(shown.at(1).endsWith(u"says: again 4"), qPrintable(shown.join(u'|')));
    QCOMPARE(shown.at(2), QStringLiteral("This page keeps opening dialogs; further ones are not shown."));
    QCOMPARE(shown.at(3), QStringLiteral("3 more"));
    // Read down to the last, all that was shown: five dialogs and the line that says so.
    const QStringList all = readAndDismissAll(browser);
    QCOMPARE(all.filter(QStringLiteral(" says: again ")).size(), 5);
    QCOMPARE(all.filter(QStringLiteral("keeps opening dialogs")).size(), 1);
    QCOMPARE(all.size(), 6);
    QVERIFY(!browser->bar()->isVisible());
}

void tst_WebEngineDialogs::theBarStaysSmallAndGoesWithThePage()
{
    LocalServer server;
    server.serve("/loud", "text/html",
                 pageWithScript("loud", "for (let i = 0; i < 6; i++) alert('loaded ' + i);"));
    Host host;
    auto* browser = host.add<EngineBrowser>();
    QSignalSpy completions(browser, &WebBrowser::NavigateComplete2);
    browser->Navigate(server.address("/loud"));
    QVERIFY(loaded(browser, completions, 1));
    QVERIFY(waitUntil([&] { return barReads(browser, QStringLiteral("3 more")); }));
    const int barHeight = browser->bar()->height();
    for (int reload = 0; reload < 10; ++reload) {
        browser->Refresh();
        QVERIFY(loaded(browser, completions, 2 + reload));
    }
    QVERIFY(waitUntil([&] { return barReads(browser, QStringLiteral("loaded 4")); }));
    // Only this load's lines, and no taller than before.
    QCOMPARE(barLines(browser).size(), 4);
    QVERIFY(barReads(browser, QStringLiteral("3 more")));
    QVERIFY(browser->bar()->height() <= barHeight);
    QVERIFY(browser->bar()->height() < browser->view()->height() / 2);

    // An unrelated page: the lines go with the page they belonged to.
    browser->Navigate(fixtureFolder() + QStringLiteral("/page.html"));
    QVERIFY(waitUntil([&] { return pageTitle(browser->page()) == u"Fixture page"; }));
    QVERIFY(waitUntil([&] { return !browser->bar()->isVisible(); }));
}

void tst_WebEngineDialogs::aWaitingQuestionHoldsUpNoOtherPane()
{
    LocalServer server;
    server.serve("/ask", "text/html",
                 pageWithScript("asking", "setTimeout(() => { document.title = confirm('Still there?') ? 'yes' : 'no'; }, 0);"));
    Host host;
    auto* left = host.add<EngineBrowser>();
    auto* right = host.add<EngineBrowser>();
    QSignalSpy rightCompletions(right, &WebBrowser::NavigateComplete2);
    right->Navigate(server.address("/a"));
    QVERIFY(loaded(right, rightCompletions, 1));
    left->Navigate(server.address("/ask"));
    QVERIFY(waitUntil([&] { return barButton(left, QStringLiteral("Still there?"), QStringLiteral("OK")); }));

    // While the left pane's question waits, the right pane goes to the same site, and
    // its page answers.
    right->Navigate(server.address("/b"));
    QVERIFY(loaded(right, rightCompletions, 2));
    QCOMPARE(right->LocationURL(), server.address("/b"));
    QCOMPARE(pageTitle(right->page()), QStringLiteral("Served page"));
    QVERIFY(barButton(left, QStringLiteral("Still there?"), QStringLiteral("OK")));

    barButton(left, QStringLiteral("Still there?"), QStringLiteral("OK"))->click();
    QVERIFY(waitUntil([&] { return pageTitle(left->page()) == u"yes"; }));
    // The right pane stays where the user sent it.
    QCOMPARE(rightCompletions.count(), 2);
    QCOMPARE(right->LocationURL(), server.address("/b"));
}

void tst_WebEngineDialogs::closingWhileAPageAsks()
{
    LocalServer server;
    server.serve("/ask", "text/html", pageWithScript("asking", "setTimeout(() => confirm('Still there?'), 0);"));
    auto host = std::make_unique<Host>();
    auto* browser = host->add<EngineBrowser>();
    browser->Navigate(server.address("/ask"));
    QVERIFY(waitUntil([&] { return barButton(browser, QStringLiteral("Still there?"), QStringLiteral("OK")); }));
    // The page's script is waiting for the answer when its pane goes.
    host.reset();

    // The engine goes on for other pages.
    Host other;
    auto* next = other.add<EngineBrowser>();
    QSignalSpy completions(next, &WebBrowser::NavigateComplete2);
    next->Navigate(fixtureFolder() + QStringLiteral("/page.html"));
    QVERIFY(loaded(next, completions, 1));
    QCOMPARE(pageTitle(next->page()), QStringLiteral("Fixture page"));
}

void tst_WebEngineDialogs::goingElsewhereWhileAPageAsks()
{
    LocalServer server;
    server.serve("/ask", "text/html", pageWithScript("asking", "setTimeout(() => confirm('Still there?'), 0);"));
    Host host;
    auto* browser = host.add<EngineBrowser>();
    browser->Navigate(server.address("/ask"));
    QVERIFY(waitUntil([&] { return barButton(browser, QStringLiteral("Still there?"), QStringLiteral("OK")); }));
    // The user goes to another page instead of answering.
    browser->Navigate(fixtureFolder() + QStringLiteral("/page.html"));
    QVERIFY(waitUntil([&] { return pageTitle(browser->page()) == u"Fixture page"; }));
    QVERIFY(waitUntil([&] { return !browser->bar()->isVisible(); }));
}

void tst_WebEngineDialogs::leavingIsTheUsersChoice_data()
{
    QTest::addColumn<QString>("way"); // how the user tries to leave
    QTest::newRow("typed address") << QStringLiteral("navigate");
    QTest::newRow("back") << QStringLiteral("back");
    QTest::newRow("home") << QStringLiteral("home");
    QTest::newRow("refresh") << QStringLiteral("refresh");
}

void tst_WebEngineDialogs::leavingIsTheUsersChoice()
{
    QFETCH(QString, way);
    LocalServer server;
    // Uses up the dialogs a page may show, then holds on to the user.
    server.serve("/trap", "text/html",
                 pageWithScript("trap", "for (let i = 0; i < 10; i++) alert('stay ' + i);"
                                        "onbeforeunload = (event) => { event.preventDefault(); event.returnValue = 'stay'; };"));
    Host host;
    auto* browser = host.add<EngineBrowser>();
    QSignalSpy completions(browser, &WebBrowser::NavigateComplete2);
    browser->Navigate(server.address("/a"));
    QVERIFY(loaded(browser, completions, 1));
    browser->Navigate(server.address("/trap"));
    QVERIFY(loaded(browser, completions, 2));
    QVERIFY(waitUntil([&] { return barReads(browser, QStringLiteral("keeps opening dialogs")); }));
    QVERIFY(touch(browser));

    const QString elsewhere = fixtureFolder() + QStringLiteral("/page.html");
    const auto leave = [&] {
        if (way == u"navigate")
            browser->Navigate(elsewhere);
        else if (way == u"back")
            QVERIFY(browser->GoBack());
        else if (way == u"home")
            browser->GoHome();
        else
            browser->Refresh();
    };
    // Asked, though the page has had all its dialogs; Stay stays.
    leave();
    QVERIFY(waitUntil([&] { return barButton(browser, QStringLiteral("Leave this page?"), QStringLiteral("Stay")); }));
    QVERIFY(loaded(browser, completions, 3));
    barButton(browser, QStringLiteral("Leave this page?"), QStringLiteral("Stay"))->click();
    QCOMPARE(browser->LocationURL(), server.address("/trap"));

    // Asked again; Leave leaves, the way the user chose.
    leave();
    QVERIFY(waitUntil([&] { return barButton(browser, QStringLiteral("Leave this page?"), QStringLiteral("Leave")); }));
    barButton(browser, QStringLiteral("Leave this page?"), QStringLiteral("Leave"))->click();
    QVERIFY(waitUntil([&] {
        const QString url = browser->LocationURL();
        return !browser->Busy() && (way == u"refresh" ? completions.count() >= 5 : url != server.address("/trap"));
    }));
    if (way == u"navigate")
        QCOMPARE(browser->LocationURL(), fileUrl(elsewhere));
    else if (way == u"back")
        QCOMPARE(browser->LocationURL(), server.address("/a"));
    else if (way == u"home")
        QCOMPARE(browser->LocationURL(), fileUrl(QDir::homePath() + u'/'));
}

void tst_WebEngineDialogs::aPageAskedEnoughIsLeftWithoutAsking()
{
    LocalServer server;
    server.serve("/trap", "text/html",
                 pageWithScript("trap", "onbeforeunload = (event) => { event.preventDefault(); event.returnValue = 'stay'; };"));
    Host host;
    auto* browser = host.add<EngineBrowser>();
    QSignalSpy completions(browser, &WebBrowser::NavigateComplete2);
    browser->Navigate(server.address("/trap"));
    QVERIFY(loaded(browser, completions, 1));
    QVERIFY(touch(browser));
    // Asked three times, the user says Stay three times; the next try leaves at once.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        browser->Navigate(server.address("/elsewhere"));
        QVERIFY(waitUntil([&] { return barButton(browser, QStringLiteral("Leave this page?"), QStringLiteral("Stay")); }));
        QVERIFY(loaded(browser, completions, 1 + attempt));
        QCOMPARE(browser->LocationURL(), server.address("/trap"));
        barButton(browser, QStringLiteral("Leave this page?"), QStringLiteral("Stay"))->click();
    }
    browser->Navigate(server.address("/elsewhere"));
    QVERIFY(waitUntil([&] { return browser->LocationURL() == server.address("/elsewhere") && !browser->Busy(); }));
    QCOMPARE(pageTitle(browser->page()), QStringLiteral("Served page"));
    QVERIFY(!barReads(browser, QStringLiteral("Leave this page?")));
}

int main(int argc, char* argv[])
{
    quillstow::platform::web::prepareWebEngine();
    QApplication application(argc, argv);
    tst_WebEngineDialogs test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_webengine_dialogs.moc"
