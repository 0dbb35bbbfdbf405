// quillstow-rtf text beside LibreOffice's reading of the same files that LibreOffice wrote:
// its text export for the paragraphs and list markers, its own document for the notes,
// which its text export leaves out.

#include "ToolShell.h"

#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

namespace {

// Evens out what would spoil a plain string comparison: a leading byte order mark is dropped and
// CRLF becomes LF. A file that cannot be opened reads as empty.
QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar::ByteOrderMark))
        text.remove(0, 1);
    return text.replace(u"\r\n"_qs, u"\n"_qs);
}

struct OfficeNote {
    QString citation;
    QString text;
};

QList<OfficeNote> notesOf(const QString& flatOdf)
{
    // The body is matched lazily, so that each match stops at its own closing tag; a greedy match
    // would run on to the last note and merge them all.
    static const QRegularExpression note(
        u"<text:note-citation[^>]*>([^<]*)</text:note-citation><text:note-body>(.*?)</text:note-body>"_qs,
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression tag(u"<[^>]*>"_qs);
    QList<OfficeNote> notes;
    for (auto it = note.globalMatch(flatOdf); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // Tags go first, then simplified() folds the line breaks and indentation of the XML into
        // single spaces.
        notes.append({match.captured(1), match.captured(2).replace(tag, QString()).simplified()});
    }
    return notes;
}

} // namespace

class tst_TextPeers final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void listMarkers();
    void notes();

private:
    // A failed run gives an empty string, which no test here accepts: listMarkers() compares it
    // with text known to hold a marker, and notes() finds its gap at 0.
    QString ours(const QString& fixture) const
    {
        const ToolShell::Result result = m_shell.run(u"\"$TOOL\" text \"$HERE/"_qs + fixture + u'"');
        return result.exitCode == 0 ? QString::fromUtf8(result.out) : QString();
    }

    ToolShell m_shell;
};

void tst_TextPeers::initTestCase()
{
    QVERIFY(m_shell.isValid());
    if (QStandardPaths::findExecutable(u"soffice"_qs).isEmpty()) {
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("soffice is not installed; it is needed in CI");
        // Skipping from initTestCase() skips the tests after it too, which have no files to read
        // without soffice.
        QSKIP("soffice is not installed");
    }
    // LibreOffice takes seconds to start: each kind of output is made for both files at once.
    for (const char* kind : {"txt:Text", "fodt"}) {
        // A profile of its own keeps this run apart from an office already open for the user. The
        // tests read the results from the same "office" folder.
        const ToolShell::Result result = m_shell.run(
            u"soffice -env:UserInstallation=\"file://$PWD/profile\" --headless --convert-to "_qs
            + QLatin1StringView(kind) + u" --outdir office \"$HERE/list-from-five.rtf\" \"$HERE/two-footnotes.rtf\""_qs);
        QVERIFY2(result.exitCode == 0, result.err.constData());
    }
}

void tst_TextPeers::listMarkers()
{
    const QString theirs = readText(m_shell.path(u"office/list-from-five.txt"_qs));
    QVERIFY(theirs.contains(u"5. five"_qs));
    QCOMPARE(ours(u"list-from-five.rtf"_qs), theirs);
}

void tst_TextPeers::notes()
{
    const QStringList lines = ours(u"two-footnotes.rtf"_qs).split(u'\n');
    // The first empty line parts the body from the notes. It is -1 when there is none, and 0 when
    // the output is empty.
    const qsizetype gap = lines.indexOf(QString());
    QVERIFY(gap > 0);
    // The text with the marks it shows, as LibreOffice exports it.
    QCOMPARE(lines.first(gap).join(u'\n') + u'\n', readText(m_shell.path(u"office/two-footnotes.txt"_qs)));

    const QList<OfficeNote> theirs = notesOf(readText(m_shell.path(u"office/two-footnotes.fodt"_qs)));
    QCOMPARE(theirs.size(), 2);
    QStringList expected;
    for (const OfficeNote& note : theirs)
        expected.append(note.citation + u"  " + note.text);
    // The output ends in a line end, so split() leaves one empty string after the last note.
    QCOMPARE(lines.sliced(gap + 1), expected + QStringList{QString()});
}

QTEST_MAIN(tst_TextPeers)
#include "tst_textpeers.moc"
