// Decoding of the 64-channel login answer.
#include "AnsLogin64.h"

#include "CReplyReader.h"

namespace KESWIN {

// Decodes the login body for a channel count that the body itself gives, checking the fixed-size
// part against the bytes left before reading it. As in the 32-channel form, a local object
// replaces this one only on success.
int AnsLogin64::parse(const char* body, std::size_t size)
{
    CReplyReader in(body, size);
    AnsLogin64 a;
    a.code = code;
    a.status = status;
    a.length = length;
    a.channelCount = in.i32();
    a.flag = in.u8();
    // A negative count becomes 0 instead of wrapping to a huge size. For 40 channels the check
    // below asks for 40 * 13 + 4 = 524 bytes.
    const std::size_t n = a.channelCount > 0 ? static_cast<std::size_t>(a.channelCount) : 0;
    // Three byte arrays, the bitmap and ten bytes per channel must fit before anything is kept.
    if (!in.fits(n * 13 + 4))
        return -1;
    // Only the lowest bit of each channel's byte counts. The bytes are used without a null check,
    // relying on the size check above.
    for (int k = 0; k < 3; ++k) {
        const char* bytes = in.take(n);
        for (std::size_t c = 0; c < n && c < CHANNELS; ++c)
            if (static_cast<quint8>(bytes[c]) & 1)
                a.permMask[k] |= quint64(1) << c;
    }
    a.permMask[3] = AnsLogin::bitmapMask(in.take(4));
    for (std::size_t c = 0; c < n; ++c) {
        AnsLogin::CHANNEL_RECORD r;
        r.value1 = in.u32();
        r.value2 = in.u32();
        r.byte1 = in.u8();
        r.byte2 = in.u8();
        if (c < CHANNELS)
            a.records.push_back(r);
    }
    // Text lengths vary and are not part of the size check, so each list can still fail. Lists
    // past the limit are skipped to reach the trailer.
    for (std::size_t c = 0; c < n && !in.failed(); ++c) {
        std::vector<std::string> list;
        if (!AnsLogin::readTextList(in, c < CHANNELS ? &list : nullptr))
            break;
        if (c < CHANNELS)
            a.channelTexts.push_back(std::move(list));
    }
    a.trailer = in.u8();
    if (in.failed())
        return -1;
    *this = std::move(a);
    return static_cast<int>(in.position());
}

} // namespace KESWIN
