#include "rtf/NestedRows.h"

#include "rtf/Limits.h"
#include "rtf/Tokenizer.h"

#include <algorithm>
#include <vector>

namespace quillstow::rtf {
namespace {

// What a group's paragraph state says of the tables it is in.
struct Level {
    bool inTable = true;
    int depth = 1; // \itap
};

bool isContent(Word word)
{
    switch (word) {
    case Word::Cell:
    case Word::Nestcell:
    case Word::Par:
    case Word::Line:
    case Word::Page:
    case Word::Sect:
    case Word::U:
        return true;
    default:
        return false;
    }
}

} // namespace

NestedTableSize measureNestedTable(QByteArrayView input, qsizetype from, int depth, std::stop_token stop)
{
    Tokenizer tokens(input, from, std::move(stop));
    std::vector<Level> stack{{true, depth}};
    NestedTableSize size;
    int cells = 0; // in the row so far
    SkippedGroup skipped;
    bool starred = false;  // \* opened the group: an optional destination follows
    while (size.rows < limits::kMaxTableRows) {
        const Token token = tokens.next();
        if (token.kind == Token::Kind::End)
            break;
        if (skipped.take(tokens, token))
            continue;
        const bool afterStar = std::exchange(starred, false);
        bool content = false;
        switch (token.kind) {
        case Token::Kind::GroupStart: stack.push_back(stack.back()); break;
        case Token::Kind::GroupEnd:
            if (stack.size() == 1)
                return size; // the group that holds the table closes
            stack.pop_back();
            break;
        case Token::Kind::ControlSymbol: {
            const WordInfo info = lookupSymbol(token.symbol);
            starred = info.word == Word::Star;
            content = info.kind == WordKind::Symbol;
            break;
        }
        case Token::Kind::Hex: content = true; break;
        case Token::Kind::Text: content = !token.text.isEmpty(); break;
        case Token::Kind::ControlWord: {
            const WordInfo info = lookupWord(token.text, token.nameHash);
            Level& level = stack.back();
            if (info.word == Word::Bin) {
                tokens.takeBinary(token.hasParam ? token.param : 0);
                content = true;
            } else if (info.kind == WordKind::Destination || afterStar) {
                // An inner row's definition is read as the document's; the text of fields
                // and pictures' stand-ins is the document's too.
                const bool readThrough = info.word == Word::Nesttableprops || info.word == Word::Field
                    || info.word == Word::Fldrslt || info.word == Word::Shppict;
                if (!readThrough && stack.size() > 1) {
                    stack.pop_back();
                    skipped.start();
                }
            } else if (info.word == Word::Pard) {
                level = {false, 1};
            } else if (info.word == Word::Intbl) {
                level.inTable = true;
            } else if (info.word == Word::Itap) {
                level.depth = std::max(token.hasParam ? token.param : info.defaultParam, 0);
            } else if (info.word == Word::Nestrow) {
                if (level.depth < depth)
                    return size;
                if (level.depth == depth) {
                    ++size.rows;
                    size.columns = std::clamp(cells, size.columns, limits::kMaxTableColumns);
                    cells = 0;
                }
            } else if (info.word == Word::Nestcell && level.depth == depth) {
                ++cells;
            } else {
                content = isContent(info.word) || info.kind == WordKind::Symbol;
            }
            break;
        }
        case Token::Kind::End: break;
        }
        if (content && (!stack.back().inTable || stack.back().depth < depth))
            break; // content outside the table: it has ended
    }
    return size;
}

} // namespace quillstow::rtf
