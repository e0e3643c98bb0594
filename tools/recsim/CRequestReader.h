// Reads the big-endian fields of a request body for the recorder simulator.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Reading past the end of the body sets failed() and yields zeros.
class CRequestReader
{
public:
    explicit CRequestReader(const std::vector<uint8_t>& body) : m_body(body) {}
    uint32_t u8();
    uint32_t u16();
    uint32_t u32();
    std::string bytes(std::size_t n);
    bool failed() const { return m_failed; }
    std::size_t remaining() const { return m_failed ? 0 : m_body.size() - m_at; }

private:
    bool need(std::size_t n);
    const std::vector<uint8_t>& m_body;
    std::size_t m_at = 0;
    bool m_failed = false;
};
