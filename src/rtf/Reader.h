#pragma once

#include "rtf/Codec.h"
#include "rtf/CodePages.h"
#include "rtf/ColorTableReader.h"
#include "rtf/DocumentBuilder.h"
#include "rtf/DocumentInfo.h"
#include "rtf/FieldReader.h"
#include "rtf/FontTableReader.h"
#include "rtf/GroupStack.h"
#include "rtf/KeptGroups.h"
#include "rtf/Lists.h"
#include "rtf/NoteReader.h"
#include "rtf/OldListReader.h"
#include "rtf/PageSetup.h"
#include "rtf/PastedStyles.h"
#include "rtf/Pictures.h"
#include "rtf/ReaderState.h"
#include "rtf/ShapeReader.h"
#include "rtf/StyleSheet.h"
#include "rtf/TableRows.h"
#include "rtf/Tables.h"
#include "rtf/TextBytes.h"
#include "rtf/Tokenizer.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <vector>

class QTextCursor;

namespace quillstow::rtf {

// Reads one RTF document into a cursor: takes tokens, keeps the group state stack and
// hands text and structure to the DocumentBuilder.
class Reader final {
public:
    // A requested stop ends the read early; what it built stays as it is.
    Reader(QByteArrayView input, QTextCursor& cursor, bool wholeDocument, const ReadOptions& options);
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    void read();
    // The \info group's \title, empty when there is none.
    QString title() const { return m_info.title(); }
    // The document's \paperw, \paperh, \marg* and \landscape.
    PageSetup pageSetup() const { return m_info.pageSetup(); }

private:
    struct DestinationRule;
    static const DestinationRule kDestinationRules[];

    GroupState& state() { return m_stack.top(); }
    void parse();
    void groupStart();
    void groupEnd();
    // A control word, dispatched by its kind (ControlWords.h) and then by the destination.
    void controlWord(const Token& token);
    void overflowWord(const WordInfo& info, bool starred, int param);
    // A word in the font or colour table or a list's texts; false in the text's destinations.
    bool tableDestinationWord(Word word, int param);
    // A formatting or structure word in the text, a field's instruction, the title or a note.
    void textWord(Word word, int param);
    void destinationWord(Word word);
    void documentWord(Word word, int param);
    void tableWord(Word word, int param);
    bool structureWord(Word word, int param);
    void finishPicture();
    void symbol(Word word);
    void text(QByteArrayView bytes);
    void hex(std::uint8_t byte);
    void unicode(int value);
    // `keepLead`: the last byte, a character's first, waits for its second one.
    void flushBytes(bool keepLead = false);
    void routeText(QStringView text);
    void routeText(QLatin1StringView text);
    bool escapedTrailByte(char symbol) const;
    bool keepsLeadByte(const Token& token) const;
    // The bytes read so far end in a double-byte character's first byte.
    bool waitsForTrailByte() const;
    int currentCodePage() const;
    void beginField();
    void beginFieldResult();
    void finishField(GroupState& closing);
    // Kept groups, words and hidden text (see Preserved.h).
    void keepGroup(GroupState& group, Word word);
    bool showedBefore(qsizetype brace);
    void finishKept(GroupState& closing);
    void keepWord(const Token& token);
    void keepMark(Word word);
    void flushKept() { m_kept.flush(state().para); }
    void finishDocument();

    Tokenizer m_tokenizer;
    QTextCursor& m_cursor;
    bool m_wholeDocument;
    DocumentTables m_tables;
    ListTable m_lists;
    StyleSheet m_styles;
    PastedStyles m_pastedStyles; // the numbers a paste's styles take in the document
    DocumentBuilder m_builder;
    PictureReader m_picture;
    GroupStack m_stack;
    TableRows m_rows;
    qsizetype m_scanFrom = 0;      // where a look ahead for a table's shape starts
    qsizetype m_wordStart = 0; // the offset of the control word read last
    bool m_sectionNewPage = true; // the section's words put its start on a new page (\sbk*)

    TextBytes m_bytes;
    bool m_starPending = false;

    FontTableReader m_fontTable;
    ColorTableReader m_colorTable;
    OldListReader m_oldList;
    ShapeReader m_shape;

    DocumentInfo m_info;
    FieldReader m_fields;

    NoteReader m_notes;
    KeptGroups m_kept;
};

} // namespace quillstow::rtf
