// Bounds-checked reading of request fields.
#include "CRequestReader.h"

// Each read first asks need(), which grants all n bytes or latches the failure, so callers can
// read a whole layout and test failed() once at the end. m_at moves only after a grant, so it
// stays within the body and the subtraction cannot wrap.
bool CRequestReader::need(std::size_t n)
{
    if (m_failed || m_body.size() - m_at < n) {
        m_failed = true;
        return false;
    }
    return true;
}

uint32_t CRequestReader::u8()
{
    if (!need(1))
        return 0;
    return m_body[m_at++];
}

uint32_t CRequestReader::u16()
{
    if (!need(2))
        return 0;
    const uint32_t v = (uint32_t(m_body[m_at]) << 8) | m_body[m_at + 1];
    m_at += 2;
    return v;
}

uint32_t CRequestReader::u32()
{
    if (!need(4))
        return 0;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 8) | m_body[m_at + i];
    m_at += 4;
    return v;
}

std::string CRequestReader::bytes(std::size_t n)
{
    if (!need(n))
        return {};
    std::string s(reinterpret_cast<const char*>(m_body.data() + m_at), n);
    m_at += n;
    return s;
}
