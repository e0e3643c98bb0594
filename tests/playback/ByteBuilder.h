// Little-endian byte strings for hand-made test inputs, built from the format's tables.
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <initializer_list>

// Each writing call returns the builder itself, so a whole header can be written as one chain in
// file order.
class ByteBuilder
{
public:
    // Only the low byte is kept, so 0x1FF writes FF. The wider calls rely on this and pass their
    // low part first.
    ByteBuilder& u8(quint32 v) { m_bytes.append(static_cast<char>(v & 0xFF)); return *this; }
    ByteBuilder& u16(quint32 v) { return u8(v).u8(v >> 8); }
    ByteBuilder& u32(quint32 v) { return u16(v & 0xFFFF).u16(v >> 16); }
    ByteBuilder& bytes(const QByteArray& b) { m_bytes.append(b); return *this; }
    ByteBuilder& fill(int n, char c = 0) { m_bytes.append(QByteArray(n, c)); return *this; }
    ByteBuilder& list(std::initializer_list<int> values)
    {
        for (int v : values)
            u8(static_cast<quint32>(v));
        return *this;
    }
    // Overwrites the 32-bit value at offset.
    ByteBuilder& patch32(int offset, quint32 v)
    {
        // Replaces bytes already written, so write a placeholder at that offset first. This suits
        // sizes known only later.
        for (int i = 0; i < 4; ++i)
            m_bytes[offset + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
        return *this;
    }
    int size() const { return m_bytes.size(); }
    const QByteArray& data() const { return m_bytes; }
    operator QByteArray() const { return m_bytes; }

private:
    QByteArray m_bytes;
};
