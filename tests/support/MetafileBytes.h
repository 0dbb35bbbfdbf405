#pragma once

#include <QByteArray>

#include <cstdint>
#include <initializer_list>

// A Windows metafile built record by record, as the published layout gives it: the
// standard header, then each record's size in 16-bit words, its function and parameters.
class MetafileBytes final {
public:
    explicit MetafileBytes(int objects = 8) : m_objects(objects) {}

    MetafileBytes& record(std::uint16_t function, std::initializer_list<int> words)
    {
        return raw(function, [&] {
            QByteArray params;
            for (const int word : words)
                put16(params, word);
            return params;
        }());
    }
    MetafileBytes& raw(std::uint16_t function, const QByteArray& params)
    {
        QByteArray record;
        put32(record, std::uint32_t(3 + (params.size() + 1) / 2));
        put16(record, function);
        record += params;
        if (params.size() % 2)
            record += '\0';
        m_records += record;
        return *this;
    }
    QByteArray bytes() const
    {
        QByteArray file;
        put16(file, 1); // in memory
        put16(file, 9); // header words
        put16(file, 0x0300);
        put32(file, std::uint32_t(9 + (m_records.size() + 6) / 2));
        put16(file, m_objects);
        put32(file, 0);
        put16(file, 0);
        file.append(m_records);
        file.append("\x03\x00\x00\x00\x00\x00", 6); // the end of the file
        return file;
    }
    QByteArray hex() const { return bytes().toHex(); }

    static void put16(QByteArray& out, int value)
    {
        out += char(value & 0xff);
        out += char((value >> 8) & 0xff);
    }
    static void put32(QByteArray& out, std::uint32_t value)
    {
        put16(out, int(value & 0xffff));
        put16(out, int(value >> 16));
    }

private:
    int m_objects;
    QByteArray m_records;
};
