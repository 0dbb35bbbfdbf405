// A read that is stopped ends early and gives the document back as the caller had it:
// what it would save and show is what it saved and showed before the read.

#include "rtf/Codec.h"
#include "rtf/PageSetup.h"

#include <QTest>
#include <QTextDocument>
#include <QTextOption>

#include <chrono>
#include <stop_token>
#include <thread>

using namespace quillstow;

namespace {

// Defined before kBefore, which is built from it when the program starts; within one file such
// constants are initialised in order.
const QByteArray kPicture = "{\\pict\\pngblip\\picw1\\pich1\\picwgoal300\\pichgoal300 "
                            "89504e470d0a1a0a0000000d4948445200000001000000010806000000"
                            "1f15c4890000000d49444154789c63f8cfc0f01f00050001ff89993d1d0000000049454e44ae426082}";

// What the caller had: a title, a page, a table, a picture, a note and text in a colour.
const QByteArray kBefore = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}{\\colortbl;\\red200\\green0\\blue0;}"
                           "{\\info{\\title Before}}\\paperw11906\\paperh16838\\margl1000\\deftab1000\n"
                           "\\pard\\qc{\\cf1 Red} text{\\super\\chftn}{\\footnote\\pard{\\super\\chftn} A note.}\\par\n"
                           "\\trowd\\cellx2000\\cellx4000\\pard\\intbl a\\cell b\\cell\\row\n"
                           "\\pard " + kPicture + " after\\par}";

// Enough to read for a second or so: a stop requested after some milliseconds finds it
// well inside.
QByteArray longDocument()
{
    // Each of the 400 rounds adds a table row, a paragraph with a bookmark and a link, and 250
    // plain paragraphs, so a stop can fall amid many kinds of content.
    QByteArray body;
    for (int i = 0; i < 400; ++i) {
        const QByteArray n = QByteArray::number(i);
        body += "\\trowd\\cellx3000\\cellx6000\\pard\\intbl cell " + n + "\\cell two\\cell\\row\n";
        body += "{\\*\\bkmkstart m" + n + "}\\pard{\\b Bold " + n + "} and {\\field{\\*\\fldinst HYPERLINK "
                "\"https://example.org/" + n + "\"}{\\fldrslt a link}}\\par\n";
        body += QByteArray("\\pard plain words in a paragraph of their own, a good few of them\\par\n").repeated(250);
    }
    // The title and paper width differ from those in kBefore, so either one left over from a
    // stopped read shows in the comparison.
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}{\\info{\\title Long}}\\paperw5000\n" + body + "}";
}

// Holds values, not references into the document, so a snapshot stays as it was while the document
// is read into again.
struct Seen {
    QByteArray saved;
    QString shown;
    QString title;
    rtf::PageSetup page;
    qreal tab = 0;
};

// A failed check returns from this helper only; the test is marked as failed, but its later lines
// still run.
void compare(const Seen& now, const Seen& was)
{
    QCOMPARE(now.saved, was.saved);
    QCOMPARE(now.shown, was.shown);
    QCOMPARE(now.title, was.title);
    QVERIFY(now.page == was.page);
    QCOMPARE(now.tab, was.tab);
}

Seen seen(const QTextDocument& document)
{
    return {rtf::write(document), rtf::shownText(document), document.metaInformation(QTextDocument::DocumentTitle),
            rtf::pageSetupOf(document), document.defaultTextOption().tabStopDistance()};
}

} // namespace

class tst_ReaderStop final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void stoppedReadGivesTheDocumentBack_data();
    void stoppedReadGivesTheDocumentBack();
    void stopBeforeTheReadTouchesNothing();
    void unusedStopChangesNothing();
};

void tst_ReaderStop::stoppedReadGivesTheDocumentBack_data()
{
    QTest::addColumn<QByteArray>("before"); // null: a new, empty document
    QTest::addColumn<QByteArray>("input");

    // 27 bytes a million times over, about 27 MB, to keep the plain text path busy long enough to
    // be stopped.
    const QByteArray plain = QByteArray("words of a plain text file\n").repeated(1000000);
    QTest::newRow("new document, RTF") << QByteArray() << longDocument();
    QTest::newRow("document with content, RTF") << kBefore << longDocument();
    QTest::newRow("document with content, plain text") << kBefore << plain;
}

void tst_ReaderStop::stoppedReadGivesTheDocumentBack()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, input);
    QTextDocument document;
    // Only a null array skips this read, leaving the document as newly constructed.
    if (!before.isNull())
        rtf::read(before, document);
    const Seen was = seen(document);

    std::stop_source source;
    // The thread uses source by reference, so source is declared first and outlives it. The
    // thread's own token, finished, only cuts the wait short; source is what stops the read.
    std::jthread canceller([&source](std::stop_token finished) {
        // Cancel, as a person would, some time after the read began.
        for (int i = 0; i < 30 && !finished.stop_requested(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Also reached when the wait was cut short, but by then the read has returned and the
        // request has no effect on it.
        source.request_stop();
    });
    const rtf::ReadStatus status = rtf::read(input, document, {source.get_token()});
    canceller.request_stop();
    canceller.join();
    // On a fast machine the read can end within the wait of 30 ms or more. That says nothing about
    // stopping, so the run is skipped, not failed.
    if (status == rtf::ReadStatus::Read)
        QSKIP("the read was over before the stop came");
    QCOMPARE(status, rtf::ReadStatus::Stopped);
    // No token is passed this time, so the read must run to its end on a document whose last read
    // was stopped.
    compare(seen(document), was);
    // The document goes on working as before.
    QCOMPARE(rtf::read(kBefore, document), rtf::ReadStatus::Read);
    QVERIFY(rtf::shownText(document).contains(u"Red text"));
}

void tst_ReaderStop::stopBeforeTheReadTouchesNothing()
{
    QTextDocument document;
    rtf::read(kBefore, document);
    // Clears whatever the first read left in the flag, so that isModified() below speaks for the
    // stopped read alone.
    document.setModified(false);
    const Seen was = seen(document);
    std::stop_source source;
    source.request_stop();
    QCOMPARE(rtf::read(longDocument(), document, {source.get_token()}), rtf::ReadStatus::Stopped);
    compare(seen(document), was);
    QVERIFY(!document.isModified());
}

void tst_ReaderStop::unusedStopChangesNothing()
{
    QTextDocument plain;
    QCOMPARE(rtf::read(kBefore, plain), rtf::ReadStatus::Read);
    QTextDocument stoppable;
    // Fills the document with other content first: reading kBefore with a token that is never used
    // must replace all of it and match a fresh document read without one.
    rtf::read(longDocument(), stoppable);
    std::stop_source source;
    QCOMPARE(rtf::read(kBefore, stoppable, {source.get_token()}), rtf::ReadStatus::Read);
    compare(seen(stoppable), seen(plain));
}

// Creates a GUI application object, so the test needs a platform plugin to run, such as offscreen
// where there is no display.
QTEST_MAIN(tst_ReaderStop)
#include "tst_reader_stop.moc"
