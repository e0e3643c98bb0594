// Cuts the recorder's byte stream into packets: a 12-byte header, then exactly the body it
// announces, held together in one buffer. The reader asks where the next read goes and how many
// bytes it must bring, and reports when they have arrived.
#pragma once

#include "KeswinCodes.h"

#include <cstddef>
#include <memory>

class CReplyFramer
{
public:
    enum class STEP {
        NEED_MORE, // read wanted() more bytes into target()
        PACKET,    // packet() holds a whole packet
        TOO_LARGE, // the header announces more than MAX_REPLY_BODY bytes: read nothing more
    };

    explicit CReplyFramer(quint32 maxBody = KESWIN::MAX_REPLY_BODY) : m_maxBody(maxBody) {}

    // Back to expecting a header; the packet held is given up.
    void reset();
    char* target();
    std::size_t wanted() const;
    // The wanted() bytes have been written to target().
    STEP delivered();
    // The packet of the last PACKET step: header (host order fields below) and body.
    char* packet() { return m_holding ? m_packet.get() : nullptr; }
    quint32 code() const { return m_code; }
    quint32 status() const { return m_status; }
    quint32 length() const { return m_length; }

private:
    const quint32 m_maxBody;
    bool m_body = false;
    char m_header[KESWIN::HEADER_SIZE] = {};
    // Kept between packets while it is large enough and not far larger than needed, so that a
    // stream of file chunks does not allocate (and fault in) a buffer per chunk.
    std::unique_ptr<char[]> m_packet;
    std::size_t m_capacity = 0;
    bool m_holding = false;
    quint32 m_code = 0;
    quint32 m_status = 0;
    quint32 m_length = 0;
};
