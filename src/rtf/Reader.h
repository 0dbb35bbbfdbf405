#pragma once

#include "rtf/CodePages.h"
#include "rtf/DocumentBuilder.h"
#include "rtf/Lists.h"
#include "rtf/PageSetup.h"
#include "rtf/Pictures.h"
#include "rtf/ReaderState.h"
#include "rtf/Tables.h"
#include "rtf/Tokenizer.h"

#include <QByteArray>
#include <QString>

#include <vector>

class QTextCursor;

namespace quillstow::rtf {

// Reads one RTF document into a cursor: takes tokens, keeps the group state stack and
// hands text and structure to the DocumentBuilder.
class Reader final {
public:
    Reader(QByteArrayView input, QTextCursor& cursor, bool wholeDocument);
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    void read();
    // The \info group's \title, empty when there is none.
    QString title() const { return title_; }
    // The document's \paperw, \paperh, \marg* and \landscape.
    PageSetup pageSetup() const { return pageSetup_; }

private:
    struct GroupState {
        CharState chr;
        ParaState para;
        Destination dest = Destination::Text;
        int unicodeSkip = 1;
        bool opensField = false;
        bool opensPicture = false;
        bool opensFont = false;
        bool opensList = false;
        bool opensOverride = false;
        bool opensOldList = false;
        bool opensVerbatim = false; // the group is kept as its bytes
        bool opensFontTable = false;
        bool fieldInText = false;   // a field of the document's text, not of a kept group
        Word keptWord = Word::Unknown;
        qsizetype start = 0;        // offset of the group's brace
        int keptFrom = 0;           // the document position where the kept group began
    };

    GroupState& state() { return stack_.back(); }
    void groupStart();
    void groupEnd();
    void controlWord(const Token& token);
    void destinationWord(Word word);
    void documentWord(Word word, int param);
    void tableWord(Word word, int param);
    bool pageSetupWord(Word word, int param);
    bool structureWord(Word word, int param);
    void oldListWord(Word word, int param);
    void finishPicture();
    void finishOldList();
    void symbol(Word word);
    void text(QByteArrayView bytes);
    void hex(std::uint8_t byte);
    void unicode(int value);
    void flushBytes();
    void routeText(QStringView text);
    void routeText(QLatin1StringView text);
    void fontTableText(QStringView text);
    void colorTableText(QStringView text);
    bool consumeFallback();
    bool escapedTrailByte(char symbol) const;
    int currentCodePage() const;
    void commitFont();
    void beginField();
    void beginFieldResult();
    void finishField(GroupState& closing);
    void keepHidden(QStringView text);
    // Kept groups, words and hidden text (see Preserved.h).
    void keepGroup(GroupState& group, Word word);
    void finishKept(GroupState& closing);
    void keepWord(const Token& token);
    void keepMark(Word word);
    void flushKept()
    {
        if (keptPending_)
            flushKeptNow();
    }
    void flushKeptNow();
    void finishDocument();

    Tokenizer tokenizer_;
    QTextCursor& cursor_;
    bool wholeDocument_;
    DocumentTables tables_;
    ListTable lists_;
    DocumentBuilder builder_;
    PictureReader picture_;
    CodePageDecoder decoder_;
    std::vector<GroupState> stack_;
    RowDefinition rowDefinition_; // the table row properties in force
    qsizetype scanFrom_ = 0;      // where a look ahead for a table's shape starts
    int overflowDepth_ = 0;   // groups opened beyond the depth cap
    int overflowSkipFrom_ = 0; // the overflow depth of a destination being skipped there
    bool documentEnded_ = false;
    ParaState lastPara_;

    QByteArray pendingBytes_;
    int ansiCodePage_ = kCodePageDefault;
    bool starPending_ = false;
    int fallbackRemaining_ = 0;

    int tableFont_ = -1;
    FontEntry fontEntry_;
    int red_ = -1;
    int green_ = -1;
    int blue_ = -1;

    QTextListFormat::Style oldListStyle_ = QTextListFormat::ListStyleUndefined;
    int oldListLevel_ = 0;
    int oldListStart_ = 1;
    bool oldListContinues_ = false;
    QString oldListBefore_; // \pntxtb
    QString oldListAfter_;  // \pntxta
    QString shapeProperty_;
    bool shapeHasPicture_ = false;
    int shapeDepth_ = 0;  // the group depth of the shape open, 0 outside shapes
    struct ShapeBounds {
        int left = 0, top = 0, right = 0, bottom = 0; // \shpleft ..., twips
        bool isValid() const { return right > left && bottom > top; }
        int width() const { return right - left; }
        int height() const { return bottom - top; }
    } shapeBounds_;

    QString title_;
    PageSetup pageSetup_;
    std::vector<QString> fieldInstructions_;

    int verbatimDepth_ = 0;     // kept groups open: what they show is shown only
    bool bodyStarted_ = false;  // content has gone into the document
    bool keptPending_ = false;  // kept words or hidden text wait for their anchor
    QByteArray documentGroups_; // kept before the body: header groups and words
    QByteArray fontTable_;      // the file's font table, braces included
    QByteArray pendingWords_;   // section words since the last content
    QString hiddenText_;
    CharState hiddenChr_;
    ParaState hiddenPara_;
    QString noteText_;
    int noteCount_ = 0;
    int markFrom_ = -1; // the last note mark shown, which takes the note's text as tool tip
    int markTo_ = -1;
    int shppictAt_ = -1; // the picture a \nonshppict that follows belongs to
    int shppictEnd_ = -1;
};

} // namespace quillstow::rtf
