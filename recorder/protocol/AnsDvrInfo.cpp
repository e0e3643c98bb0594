// Decoding of the recorder information answer.
#include "AnsDvrInfo.h"

#include "CReplyReader.h"

#include <cstring>

namespace KESWIN {

namespace {

// Decodes the recorder information body field by field, in wire order, so no read can be moved.
// Values collect in a local object that replaces this one only after the failure check, which
// leaves the old values intact on a short body.
void copyBytes(CReplyReader& in, quint8* out, std::size_t n)
{
    if (const char* p = in.take(n))
        std::memcpy(out, p, n);
}

} // namespace

int AnsDvrInfo::parse(const char* body, std::size_t size)
{
    CReplyReader in(body, size);
    AnsDvrInfo a;
    // The final move also overwrites the inherited header fields, so their current values are
    // carried over first.
    a.code = code;
    a.status = status;
    a.length = length;
    a.byte0 = in.u8();
    a.date = in.i32();
    a.time = in.i32();
    a.channelCount = in.i8();
    copyBytes(in, a.bytes10, sizeof a.bytes10);
    a.value13 = in.u32();
    copyBytes(in, a.bytes17, sizeof a.bytes17);
    a.value19 = in.u16();
    copyBytes(in, a.bytes21, sizeof a.bytes21);
    copyBytes(in, a.version, sizeof a.version);
    a.byte39 = in.u8();
    copyBytes(in, a.bytes40, sizeof a.bytes40);
    a.port = in.u16();
    a.value62 = in.u16();
    a.macText = in.text16();
    a.byteAfterMac = in.u8();
    a.text2 = in.text16();
    a.valueAfterText = in.u16();
    copyBytes(in, a.bytesAfterText, sizeof a.bytesAfterText);
    // Entries past the limit are still read, so the trailer starts at the right byte: with 40
    // channels, 40 are read and 32 kept. A negative count reads none.
    for (int i = 0; i < a.channelCount && !in.failed(); ++i) {
        CHANNEL_ENTRY e;
        e.text = in.text16();
        copyBytes(in, e.status, sizeof e.status);
        copyBytes(in, e.bytes, sizeof e.bytes);
        if (i < MAX_CHANNELS)
            a.channels.push_back(std::move(e));
    }
    copyBytes(in, a.trailer, sizeof a.trailer);
    if (in.failed())
        return -1;
    *this = std::move(a);
    return static_cast<int>(in.position());
}

} // namespace KESWIN
