// Little-endian byte string builder for the writer.
#pragma once

#include <QByteArray>
#include <QtGlobal>

// Appends integers low byte first and byte strings to one growing array, so u16(0x1234) adds 34
// 12. Appending calls return the buffer itself and can be chained in field order; a length known
// only at the end is patched in afterwards.
class RecBuffer
{
public:
    RecBuffer& u8(quint32 v)
    {
        m_bytes.append(static_cast<char>(v & 0xFF));
        return *this;
    }
    RecBuffer& u16(quint32 v) { return u8(v).u8(v >> 8); }
    RecBuffer& u32(quint32 v) { return u16(v & 0xFFFF).u16(v >> 16); }
    RecBuffer& bytes(const QByteArray& b)
    {
        m_bytes.append(b);
        return *this;
    }
    // Exactly n bytes of b, cut or zero-padded.
    RecBuffer& fixed(const QByteArray& b, int n)
    {
        m_bytes.append(b.left(n));
        if (b.size() < n)
            m_bytes.append(QByteArray(n - b.size(), '\0'));
        return *this;
    }
    // Overwrites four bytes in place and moves nothing, so offset to offset + 3 must already have
    // been appended.
    RecBuffer& put32(int offset, quint32 v)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes[offset + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
        return *this;
    }
    RecBuffer& put16(int offset, quint32 v)
    {
        m_bytes[offset] = static_cast<char>(v & 0xFF);
        m_bytes[offset + 1] = static_cast<char>((v >> 8) & 0xFF);
        return *this;
    }
    int size() const { return m_bytes.size(); }
    const QByteArray& data() const { return m_bytes; }

private:
    QByteArray m_bytes;
};
