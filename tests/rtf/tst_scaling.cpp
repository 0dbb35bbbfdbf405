// Reading stays linear in the input: each shape that once made the reader's cost grow with
// its square is read at n and at 4n repetitions in this one process, and the time must not
// grow more than 6 times (linear is 4, quadratic 16). A ratio within one process holds on
// a slow or busy machine where an absolute time would not.

#include "rtf/Codec.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTextDocument>

#include <algorithm>

using namespace quillstow;

namespace {

using Pattern = QByteArray (*)(int);

constexpr double kMostRatio = 6; // linear is 4, quadratic 16

const QByteArray kHeader = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}}\n";

QByteArray num(int i) { return QByteArray::number(i); }

QByteArray repeat(int n, QByteArray (*piece)(int))
{
    QByteArray body;
    for (int i = 0; i < n; ++i)
        body += piece(i);
    return body;
}

QByteArray ownTabStops(int n)
{
    return kHeader + repeat(n, [](int i) -> QByteArray {
        QByteArray stops = "\\tx" + num(100 + i % 31000);
        if (i % 2)
            stops += "\\tqr\\tx" + num(31500 - i % 31000);
        return "\\pard" + stops + " a\\tab b\\par\n";
    }) + '}';
}

// Double-byte characters each split by a formatting word between its two bytes.
QByteArray splitCharacters(int n)
{
    return "{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fcharset128 MS Mincho;}}\\f0 "
        + repeat(n, [](int i) -> QByteArray { return i % 2 ? "\\'82\\b\\'a0" : "\\'82\\b0\\'a0"; }) + '}';
}

// One run of double-byte characters whose second byte, a backslash, comes escaped.
QByteArray escapedTrailBytes(int n)
{
    return "{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fcharset128 MS Mincho;}}\\f0 " + QByteArray("\\'83\\\\").repeated(n) + '}';
}

// Styled paragraphs in every style of a long style sheet.
QByteArray styledParagraphs(int n)
{
    QByteArray sheet = "{\\stylesheet";
    for (int i = 1; i <= 200; ++i)
        sheet += "{\\s" + num(i) + "\\qc\\keepn\\tx" + num(i * 10) + " Style " + num(i) + ";}";
    return kHeader + sheet + "}\n" + repeat(n, [](int i) -> QByteArray {
        return "\\pard\\s" + num(1 + i % 200) + " styled {\\cs" + num(1 + i % 7) + " run}\\par\n";
    }) + '}';
}

QByteArray bookmarks(int n)
{
    return kHeader + repeat(n, [](int i) -> QByteArray {
        return "\\pard word {\\*\\bkmkstart b" + num(i) + "}marked{\\*\\bkmkend b" + num(i) + "} word\\par\n";
    }) + '}';
}

QByteArray fonts(int n)
{
    QByteArray table = "{\\rtf1\\ansi\\deff0{\\fonttbl";
    for (int i = 0; i < n; ++i)
        table += "{\\f" + num(i) + "\\fnil Font " + num(i) + ";}";
    return table + "}\n" + repeat(n, [](int i) -> QByteArray { return QByteArray("\\pard\\f" + num(i) + " x\\par\n").repeated(3); })
        + '}';
}

// Each row of the outer table holds a table of its own, with its own cell widths.
QByteArray nestedTables(int n)
{
    return kHeader + repeat(n, [](int i) -> QByteArray {
        return "\\trowd\\cellx6000\\pard\\intbl\\itap2 in\\nestcell two\\nestcell{\\*\\nesttableprops\\trowd\\cellx"
            + num(1000 + i % 2000) + "\\cellx" + num(3500 + i % 1500)
            + "\\nestrow}{\\nonesttables\\par}\\pard\\intbl\\itap1 out\\cell\\row\n";
    }) + "\\pard after\\par}";
}

// One table inside a cell, of n rows.
QByteArray nestedRows(int n)
{
    return kHeader + "\\trowd\\cellx6000\\pard\\intbl\\itap2 "
        + repeat(n, [](int i) -> QByteArray {
              return "a" + num(i) + "\\nestcell b\\nestcell{\\*\\nesttableprops\\trowd\\cellx1000\\cellx2000\\nestrow}\n";
          })
        + "\\pard\\intbl\\itap1 end\\cell\\row\\pard after\\par}";
}

QByteArray keptGroups(int n)
{
    return kHeader + repeat(n, [](int i) -> QByteArray { return "\\pard text {\\*\\unknowndest kept " + num(i) + "} more\\par\n"; })
        + '}';
}

QByteArray ownCellWidths(int n)
{
    return kHeader + repeat(n, [](int i) -> QByteArray {
        return "\\trowd\\cellx" + num(1000 + i % 3000) + "\\cellx" + num(5000 + i % 3000)
            + "\\pard\\intbl a\\cell b\\cell\\row\n";
    }) + "\\pard after\\par}";
}

QByteArray table63(int n)
{
    QByteArray row = "\\trowd";
    for (int c = 1; c <= 63; ++c)
        row += "\\cellx" + num(c * 150);
    row += "\\pard\\intbl";
    for (int c = 0; c < 63; ++c)
        row += " x\\cell";
    return kHeader + QByteArray(row + "\\row\n").repeated(n) + "\\pard after\\par}";
}

// One paragraph of n runs in turn bold and plain.
QByteArray longLine(int n)
{
    return kHeader + "\\pard " + repeat(n, [](int i) -> QByteArray { return "{\\b word" + num(i) + "} and " + num(i) + " "; })
        + "\\par}";
}

QByteArray fields(int n)
{
    return kHeader + repeat(n, [](int i) -> QByteArray {
        return "\\pard page {\\field{\\*\\fldinst PAGE}{\\fldrslt " + num(i) + "}} and {\\field{\\*\\fldinst HYPERLINK "
            "\"https://example.org/" + num(i) + "\"}{\\fldrslt link}}\\par\n";
    }) + '}';
}

QByteArray notes(int n)
{
    return kHeader + repeat(n, [](int i) -> QByteArray {
        return "\\pard text{\\super\\chftn}{\\footnote\\pard\\plain{\\super\\chftn} Note " + num(i) + ".}\\par\n";
    }) + '}';
}

QByteArray pictures(int n)
{
    return kHeader + repeat(n, [](int i) -> QByteArray {
        return "\\pard {\\pict\\pngblip\\picw1\\pich1\\picwgoal" + num(200 + i % 500) + "\\pichgoal300 "
            "89504e470d0a1a0a0000000d4948445200000001000000010806000000"
            "1f15c4890000000d49444154789c63f8cfc0f01f00050001ff89993d1d0000000049454e44ae426082}\\par\n";
    }) + '}';
}

QByteArray longList(int n)
{
    return kHeader
        + "{\\*\\listtable{\\list{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}}\\listid1}}"
          "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}\n"
        + repeat(n, [](int i) -> QByteArray { return "\\pard{\\listtext " + num(i + 1) + ".\\tab}\\ls1 item\\par\n"; }) + '}';
}

QByteArray colours(int n)
{
    QByteArray table = "{\\colortbl;";
    for (int i = 0; i < n; ++i)
        table += "\\red" + num(i % 256) + "\\green" + num(i / 256 % 256) + "\\blue" + num(i / 65536) + ';';
    return kHeader + table + "}\n"
        + repeat(n, [](int i) -> QByteArray { return QByteArray("\\pard\\cf" + num(i + 1) + " x\\par\n").repeated(2); }) + '}';
}

QByteArray sizes(int n)
{
    return kHeader + repeat(n, [](int i) -> QByteArray { return "\\pard\\fs" + num(4 + i % 3200) + " x\\par\n"; }) + '}';
}

template <typename Job>
double milliseconds(Job&& job)
{
    QElapsedTimer timer;
    timer.start();
    job();
    return double(timer.nsecsElapsed()) / 1e6;
}

double millisecondsToRead(const QByteArray& bytes)
{
    QTextDocument document;
    return milliseconds([&] { rtf::read(bytes, document); });
}

// How many times as long the job on 4n takes as the one on n: the best of a few runs of each,
// taken in turn, so that a moment of load on a shared machine slows one run and not the
// figure. A run of 4n that is quick enough already ends it; one that is not is tried again.
template <typename Small, typename Large>
double ratioOf(Small&& small, Large&& large)
{
    constexpr int kRuns = 3;
    double best = 1e300;
    double bestLarge = 1e300;
    for (int run = 0; run < kRuns; ++run) {
        best = std::min(best, small());
        bestLarge = std::min(bestLarge, large());
        if (run > 0 && bestLarge <= kMostRatio * best)
            break;
    }
    qInfo("n %.1f ms, 4n %.1f ms: %.1f times", best, bestLarge, bestLarge / std::max(best, 1e-3));
    return bestLarge / std::max(best, 1e-3);
}

} // namespace

Q_DECLARE_METATYPE(Pattern)

class tst_Scaling final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void linearInTheInput_data();
    void linearInTheInput();
    void shownTextLinearInTheAnchors();
};

void tst_Scaling::linearInTheInput_data()
{
    QTest::addColumn<Pattern>("pattern");
    QTest::addColumn<int>("n"); // a read of n takes some tens of milliseconds: enough to time

    QTest::newRow("every paragraph its own tab stops") << Pattern(ownTabStops) << 12000;
    QTest::newRow("a bookmark in every paragraph") << Pattern(bookmarks) << 4000;
    QTest::newRow("every font of the table used") << Pattern(fonts) << 4000;
    QTest::newRow("tables inside cells, their own widths") << Pattern(nestedTables) << 2000;
    QTest::newRow("a table inside a cell, many rows") << Pattern(nestedRows) << 5000;
    QTest::newRow("a kept group in every paragraph") << Pattern(keptGroups) << 7000;
    QTest::newRow("every row its own cell widths") << Pattern(ownCellWidths) << 5000;
    QTest::newRow("a table of 63 columns") << Pattern(table63) << 200;
    QTest::newRow("one long line of runs") << Pattern(longLine) << 30000;
    QTest::newRow("fields in every paragraph") << Pattern(fields) << 3000;
    QTest::newRow("a note in every paragraph") << Pattern(notes) << 3000;
    QTest::newRow("a picture in every paragraph") << Pattern(pictures) << 3000;
    QTest::newRow("one long list") << Pattern(longList) << 10000;
    QTest::newRow("every colour of the table used") << Pattern(colours) << 4000;
    QTest::newRow("every paragraph its own size") << Pattern(sizes) << 8000;
    QTest::newRow("characters split by formatting words") << Pattern(splitCharacters) << 40000;
    QTest::newRow("characters with escaped second bytes") << Pattern(escapedTrailBytes) << 100000;
    QTest::newRow("paragraphs in the styles of a long sheet") << Pattern(styledParagraphs) << 8000;
}

void tst_Scaling::linearInTheInput()
{
    QFETCH(Pattern, pattern);
    QFETCH(int, n);
    const QByteArray small = pattern(n);
    const QByteArray large = pattern(4 * n);
    const double ratio = ratioOf([&] { return millisecondsToRead(small); }, [&] { return millisecondsToRead(large); });
    QVERIFY2(ratio <= kMostRatio, qPrintable(QStringLiteral("reading 4n takes %1 times as long as n").arg(ratio)));
}

void tst_Scaling::shownTextLinearInTheAnchors()
{
    // What a person sees of a document leaves out the anchors of what it keeps.
    QTextDocument small;
    rtf::read(bookmarks(20000), small);
    QTextDocument large;
    rtf::read(bookmarks(80000), large);
    const double ratio = ratioOf([&] { return milliseconds([&] { rtf::shownText(small); }); },
                                 [&] { return milliseconds([&] { rtf::shownText(large); }); });
    QVERIFY2(ratio <= kMostRatio, qPrintable(QStringLiteral("4n takes %1 times as long as n").arg(ratio)));
}

QTEST_MAIN(tst_Scaling)
#include "tst_scaling.moc"
