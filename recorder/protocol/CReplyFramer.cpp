// Framing of the recorder's replies.
#include "CReplyFramer.h"

#include <QtEndian>

#include <cstring>

void CReplyFramer::reset()
{
    m_body = false;
    m_holding = false;
}

char* CReplyFramer::target()
{
    return m_body ? m_packet.get() + KESWIN::HEADER_SIZE : m_header;
}

std::size_t CReplyFramer::wanted() const
{
    return m_body ? m_length : KESWIN::HEADER_SIZE;
}

CReplyFramer::STEP CReplyFramer::delivered()
{
    if (m_body) {
        m_body = false;
        return STEP::PACKET;
    }
    m_holding = false;
    m_code = qFromBigEndian<quint32>(m_header);
    m_status = qFromBigEndian<quint32>(m_header + 4);
    m_length = qFromBigEndian<quint32>(m_header + 8);
    if (m_length > m_maxBody) {
        m_packet.reset();
        m_capacity = 0;
        return STEP::TOO_LARGE;
    }
    const std::size_t size = KESWIN::HEADER_SIZE + std::size_t(m_length);
    // Used again while large enough; one above KEEP bytes (after an unusually large reply) is
    // given back once a reply needs less than half of it.
    constexpr std::size_t KEEP = 2 * 1024 * 1024;
    if (size > m_capacity || (m_capacity > KEEP && size < m_capacity / 2)) {
        // Not zero-filled: the read fills every byte before the packet is used.
        m_packet.reset(new char[size]);
        m_capacity = size;
    }
    m_holding = true;
    std::memcpy(m_packet.get(), m_header, KESWIN::HEADER_SIZE);
    if (m_length == 0)
        return STEP::PACKET;
    m_body = true;
    return STEP::NEED_MORE;
}
