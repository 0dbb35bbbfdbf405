#pragma once

#include <memory>

class QTextDocument;

// The least any reader can cost: the very document a reader made (its blocks, fragments,
// formats, lists and tables, taken from the reader's own output) built again through a cursor,
// with undo off as the reader has it, and with nothing to parse.
namespace quillstow::bench {

struct Shape;

class ReadFloor final {
public:
    explicit ReadFloor(const QTextDocument& read);
    ~ReadFloor();
    ReadFloor(const ReadFloor&) = delete;
    ReadFloor& operator=(const ReadFloor&) = delete;

    void build(QTextDocument& document) const;
    // True when what build() makes has the reader's blocks, fragments, formats in use and text:
    // a floor that built less would flatter the reader.
    bool agreesWith(const QTextDocument& read) const;

private:
    std::unique_ptr<Shape> m_shape;
};

} // namespace quillstow::bench
