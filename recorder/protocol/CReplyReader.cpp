// Bounded reading of reply bodies.
#include "CReplyReader.h"

#include <QtEndian>

// Reads go through this check before they touch the data. A miss sets m_failed, which makes fits()
// false from then on, even for a smaller read that would still fit. The position stays where it
// was, so a caller can read a whole layout and ask failed() once at the end.
bool CReplyReader::need(std::size_t n)
{
    if (!fits(n)) {
        m_failed = true;
        return false;
    }
    return true;
}

quint8 CReplyReader::u8()
{
    if (!need(1))
        return 0;
    return static_cast<quint8>(m_data[m_at++]);
}

quint16 CReplyReader::u16()
{
    if (!need(2))
        return 0;
    const quint16 v = qFromBigEndian<quint16>(m_data + m_at);
    m_at += 2;
    return v;
}

quint32 CReplyReader::u32()
{
    if (!need(4))
        return 0;
    const quint32 v = qFromBigEndian<quint32>(m_data + m_at);
    m_at += 4;
    return v;
}

bool CReplyReader::skip(std::size_t n)
{
    if (!need(n))
        return false;
    m_at += n;
    return true;
}

std::string CReplyReader::bytes(std::size_t n)
{
    const char* p = take(n);
    return p ? std::string(p, n) : std::string();
}

// A length of 0xFFFF reads as -1 and gives an empty text without marking the reader failed.
std::string CReplyReader::text16(std::size_t keep)
{
    const qint16 length = i16();
    if (length <= 0)
        return {};
    // Takes the full length even when keep is smaller, so that the next field is read from the
    // right place: length 10 with keep 4 returns 4 bytes and moves on by 10.
    const char* p = take(static_cast<std::size_t>(length));
    if (!p)
        return {};
    return std::string(p, std::min<std::size_t>(keep, static_cast<std::size_t>(length)));
}

const char* CReplyReader::take(std::size_t n)
{
    if (!need(n))
        return nullptr;
    const char* p = m_data + m_at;
    m_at += n;
    return p;
}
