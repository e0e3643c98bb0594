// Reads the big-endian fields of a reply body without ever reading past its end: a read that does
// not fit sets failed() and yields zero, and every later read fails too.
#pragma once

#include <QtGlobal>

#include <cstddef>
#include <string>

class CReplyReader
{
public:
    CReplyReader(const char* data, std::size_t size) : m_data(data), m_size(data ? size : 0) {}

    quint8 u8();
    qint8 i8() { return static_cast<qint8>(u8()); }
    quint16 u16();
    qint16 i16() { return static_cast<qint16>(u16()); }
    quint32 u32();
    qint32 i32() { return static_cast<qint32>(u32()); }

    // Moves on by n bytes.
    bool skip(std::size_t n);
    // Copies n bytes; an empty text when they do not fit.
    std::string bytes(std::size_t n);
    // A text with a signed 16-bit length in front; a length of 0 or below means no text. At most
    // keep bytes are kept, the rest skipped.
    std::string text16(std::size_t keep = std::string::npos);
    // Where the next n bytes start, or null when they do not fit.
    const char* take(std::size_t n);

    bool failed() const { return m_failed; }
    std::size_t position() const { return m_at; }
    std::size_t remaining() const { return m_failed ? 0 : m_size - m_at; }
    bool fits(std::size_t n) const { return !m_failed && n <= m_size - m_at; }

private:
    bool need(std::size_t n);

    const char* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
    bool m_failed = false;
};
