/*
 * Turns a page's confirm and prompt calls into synchronous requests on two custom schemes, and
 * keeps each request open until the program answers it. The injected script packs kind, message
 * and value into the address; requestStarted() unpacks them, files the job under a fresh id and
 * hands the question to the callback. answer() takes the job out by that id and writes the reply
 * the script decodes. The schemes have to be registered before a handler is installed for them.
 */
#include "platform/web/PageQuestions.h"

#include <QBuffer>
#include <QUrlQuery>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace quillstow::platform::web {
namespace {

// Web pages ask through the first; local pages, which reach nothing remote, through the
// second, which web pages in turn cannot reach.
constexpr char kWebScheme[] = "quillstow-ask";
constexpr char kLocalScheme[] = "quillstow-ask-local";

// Runs in every frame before the page's own scripts. A page that takes the engine's own
// functions back (from a frame made before this ran) gets them answered no at once.
constexpr char kScript[] = R"((() => {
  'use strict';
  const schemes = location.protocol === 'file:'
    ? ['quillstow-ask-local', 'quillstow-ask'] : ['quillstow-ask', 'quillstow-ask-local'];
  const Request = XMLHttpRequest;
  const encode = encodeURIComponent;
  // No more than a line shows, and far less than an address may hold.
  const text = (value) => (value === undefined ? '' : String(value)).slice(0, 2000);
  const ask = (kind, message, value) => {
    const question = kind + '?message=' + encode(message) + '&value=' + encode(value);
    for (const scheme of schemes) {
      try {
        const request = new Request();
        request.open('GET', scheme + ':' + question, false);
        request.send();
        if (request.status === 200)
          return request.responseText;
      } catch (refused) {
      }
    }
    return null;
  };
  const define = (name, value) =>
    Object.defineProperty(window, name, {configurable: true, writable: true, value});
  define('confirm', function confirm(message) {
    const answer = ask('confirm', text(message), '');
    return answer !== null && answer[0] === '1';
  });
  define('prompt', function prompt(message, value) {
    const answer = ask('prompt', text(message), text(value));
    return answer !== null && answer[0] === '1' ? answer.slice(1) : null;
  });
  // A web page's link to the disk goes nowhere; the user who clicked it is told.
  if (location.protocol !== 'file:') {
    window.addEventListener('click', (event) => {
      const link = event.isTrusted && event.target instanceof Element ? event.target.closest('a[href]') : null;
      if (link && link.protocol === 'file:' && !event.defaultPrevented) {
        const request = new Request();
        request.open('GET', 'quillstow-ask:refused?message=&value=' + encode(link.href), true);
        request.send();
      }
    });
  }
})();)";

void registerScheme(const char* name, QWebEngineUrlScheme::Flags flags)
{
    QWebEngineUrlScheme scheme(name);
    // Path syntax has no host part: in `quillstow-ask:confirm?message=...` the path is just
    // `confirm`, the word requestStarted() compares.
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    // Secure, so that https pages may ask; CSP-free, so that no page's policy silences it.
    scheme.setFlags(flags | QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled
                    | QWebEngineUrlScheme::ContentSecurityPolicyIgnored);
    QWebEngineUrlScheme::registerScheme(scheme);
}

} // namespace

void PageQuestions::registerSchemes()
{
    registerScheme(kWebScheme, {});
    registerScheme(kLocalScheme, QWebEngineUrlScheme::LocalScheme);
}

// The profile is the parent and so deletes the handler. One handler serves both schemes, so their
// questions share one run of ids.
PageQuestions::PageQuestions(QWebEngineProfile* profile, Asked asked)
    : QWebEngineUrlSchemeHandler(profile)
    , m_asked(std::move(asked))
{
    profile->installUrlSchemeHandler(kWebScheme, this);
    profile->installUrlSchemeHandler(kLocalScheme, this);
}

QWebEngineScript PageQuestions::script()
{
    QWebEngineScript script;
    script.setName(QStringLiteral("page questions"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    // The page's own scripts run in the main world; a confirm defined in an isolated world would
    // not replace the one they call.
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(true);
    script.setSourceCode(QString::fromLatin1(kScript));
    return script;
}

void PageQuestions::requestStarted(QWebEngineUrlRequestJob* job)
{
    const QUrl url = job->requestUrl();
    const QString kind = url.path();
    // Denied before an id is spent or a job filed. The script treats a failed request as no
    // answer, so confirm gives false and prompt null.
    if (job->requestMethod() != "GET" || (kind != u"confirm" && kind != u"prompt" && kind != u"refused")) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const QUrlQuery query(url);
    Question question;
    question.kind = kind == u"prompt" ? Question::Kind::Prompt
        : kind == u"refused"          ? Question::Kind::RefusedLink
                                      : Question::Kind::Confirm;
    question.origin = job->initiator();
    // The script percent-encodes each part, so a message `a&b` travels as `a%26b` and does not
    // split the query; decoding comes after the split.
    question.message = query.queryItemValue(QStringLiteral("message"), QUrl::FullyDecoded);
    question.value = query.queryItemValue(QStringLiteral("value"), QUrl::FullyDecoded);
    const int id = ++m_next;
    // Filed before the callback runs, so that the callback may call answer() with this id at once.
    m_open.insert(id, job);
    // The script reads no reply to this kind. Answering now takes the job out of m_open, so a
    // refused link never counts as waiting, and a later answer() for its id does nothing.
    if (question.kind == Question::Kind::RefusedLink)
        answer(id, true);
    m_asked(id, question);
}

void PageQuestions::answer(int id, bool ok, const QString& text)
{
    // Taking the entry out lets each id be answered once: a second answer, or an unknown id, finds
    // null. So does a job deleted meanwhile, since QPointer clears itself.
    const QPointer<QWebEngineUrlRequestJob> job = m_open.take(id);
    if (!job)
        return;
    // Owned by the job, because the engine reads the buffer after this method has returned.
    auto* reply = new QBuffer(job);
    // The first character is the verdict, the rest the text: `1Ann` makes prompt return `Ann`, a
    // bare `1` an empty string, and `0` null.
    reply->setData(ok ? "1" + text.toUtf8() : QByteArray("0"));
    reply->open(QIODevice::ReadOnly);
    job->reply("text/plain", reply);
}

void PageQuestions::withdraw()
{
    // keys() is a copy, which the loop needs because answer() removes entries from m_open.
    for (const int id : m_open.keys())
        answer(id, false);
}

bool PageQuestions::waiting() const
{
    // A job that died unanswered leaves its entry behind with a null pointer, so a non-empty table
    // alone does not mean that a page waits.
    for (const auto& job : m_open) {
        if (job)
            return true;
    }
    return false;
}

} // namespace quillstow::platform::web
