// Builds the simulator's packets: a 12-byte big-endian header and a body of big-endian fields.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CReplyBuilder
{
public:
    CReplyBuilder& u8(uint32_t v);
    CReplyBuilder& u16(uint32_t v);
    CReplyBuilder& u32(uint32_t v);
    CReplyBuilder& bytes(const void* data, std::size_t n);
    CReplyBuilder& zeros(std::size_t n);
    // u16 length and the bytes, without a terminator.
    CReplyBuilder& text16(const std::string& text);
    CReplyBuilder& text(const std::string& text);

    const std::vector<uint8_t>& body() const { return m_body; }
    std::vector<uint8_t> take() { return std::move(m_body); }

    static std::vector<uint8_t> packet(uint32_t code, uint32_t status, const std::vector<uint8_t>& body);
    static std::vector<uint8_t> header(uint32_t code, uint32_t status, uint32_t length);

private:
    std::vector<uint8_t> m_body;
};
