#pragma once

#include "rtf/CodePages.h"
#include "rtf/DocumentBuilder.h"
#include "rtf/Lists.h"
#include "rtf/Pictures.h"
#include "rtf/ReaderState.h"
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
    };

    GroupState& state() { return stack_.back(); }
    void groupStart();
    void groupEnd();
    void controlWord(const Token& token);
    void destinationWord(Word word);
    void documentWord(Word word, int param);
    void tableWord(Word word, int param);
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
    int currentCodePage() const;
    void commitFont();
    void beginField();
    void beginFieldResult();

    Tokenizer tokenizer_;
    QTextCursor& cursor_;
    bool wholeDocument_;
    DocumentTables tables_;
    ListTable lists_;
    DocumentBuilder builder_;
    PictureReader picture_;
    CodePageDecoder decoder_;
    std::vector<GroupState> stack_;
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
    QString shapeProperty_;
    bool shapeHasPicture_ = false;

    QString title_;
    std::vector<QString> fieldInstructions_;
};

} // namespace quillstow::rtf
