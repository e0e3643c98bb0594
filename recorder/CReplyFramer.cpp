// Framing of the recorder's replies.
#include "CReplyFramer.h"

#include <QtEndian>

#include <cstring>

// Drops a half-read reply, so the next bytes count as a header again.
void CReplyFramer::reset()
{
    m_body = false;
    m_packet.reset();
}

char* CReplyFramer::target()
{
    return m_body ? m_packet.get() + KESWIN::HEADER_SIZE : m_header;
}

std::size_t CReplyFramer::wanted() const
{
    return m_body ? m_length : KESWIN::HEADER_SIZE;
}

// Call once all wanted() bytes are at target(): a reply with a 100-byte body takes two calls,
// NEED_MORE, then PACKET.
CReplyFramer::STEP CReplyFramer::delivered()
{
    if (m_body) {
        m_body = false;
        return STEP::PACKET;
    }
    m_packet.reset();
    m_code = qFromBigEndian<quint32>(m_header);
    m_status = qFromBigEndian<quint32>(m_header + 4);
    m_length = qFromBigEndian<quint32>(m_header + 8);
    // Tested before allocating, because the length comes off the wire; m_packet is already empty
    // here.
    if (m_length > m_maxBody)
        return STEP::TOO_LARGE;
    // Not zero-filled: the read fills every byte before the packet is used.
    m_packet.reset(new char[KESWIN::HEADER_SIZE + m_length]);
    std::memcpy(m_packet.get(), m_header, KESWIN::HEADER_SIZE);
    // A bare header is already a whole packet, so no zero-byte read follows.
    if (m_length == 0)
        return STEP::PACKET;
    m_body = true;
    return STEP::NEED_MORE;
}
