// Big-endian packet building and request reading for the recorder simulator.
#include "CReplyBuilder.h"

// Appends fields to a byte vector, high byte first, and hands the builder back from each append so
// that a body reads as one chain. Values are cut to the width of their field, and nothing is
// padded or aligned. packet() puts the output of header() in front of a finished body, and the
// length in that header counts the body alone.
CReplyBuilder& CReplyBuilder::u8(uint32_t v)
{
    m_body.push_back(static_cast<uint8_t>(v));
    return *this;
}

CReplyBuilder& CReplyBuilder::u16(uint32_t v)
{
    m_body.push_back(static_cast<uint8_t>(v >> 8));
    m_body.push_back(static_cast<uint8_t>(v));
    return *this;
}

CReplyBuilder& CReplyBuilder::u32(uint32_t v)
{
    // 20240115 goes out as 01 34 D6 F3.
    for (int shift = 24; shift >= 0; shift -= 8)
        m_body.push_back(static_cast<uint8_t>(v >> shift));
    return *this;
}

CReplyBuilder& CReplyBuilder::bytes(const void* data, std::size_t n)
{
    const auto* p = static_cast<const uint8_t*>(data);
    m_body.insert(m_body.end(), p, p + n);
    return *this;
}

CReplyBuilder& CReplyBuilder::zeros(std::size_t n)
{
    m_body.insert(m_body.end(), n, 0);
    return *this;
}

CReplyBuilder& CReplyBuilder::text16(const std::string& text)
{
    // The count is in bytes: "CH" becomes 00 02 43 48.
    u16(static_cast<uint32_t>(text.size()));
    return bytes(text.data(), text.size());
}

CReplyBuilder& CReplyBuilder::text(const std::string& text)
{
    return bytes(text.data(), text.size());
}

std::vector<uint8_t> CReplyBuilder::header(uint32_t code, uint32_t status, uint32_t length)
{
    CReplyBuilder b;
    b.u32(code).u32(status).u32(length);
    return b.take();
}

std::vector<uint8_t> CReplyBuilder::packet(uint32_t code, uint32_t status,
                                           const std::vector<uint8_t>& body)
{
    std::vector<uint8_t> out = header(code, status, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}
