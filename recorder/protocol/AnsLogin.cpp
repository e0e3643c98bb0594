// Decoding of the 32-channel login answer.
#include "AnsLogin.h"

#include "CReplyReader.h"

#include <algorithm>

namespace KESWIN {

// Decodes the login body into a local object that replaces this one only if every read succeeded.
// The bitmap and text list helpers are static because the 64-channel answer decodes with them too.
quint64 AnsLogin::bitmapMask(const char* bytes)
{
    quint64 mask = 0;
    for (int j = 0; j < 4; ++j) {
        const auto byte = static_cast<quint8>(bytes[j]);
        // The highest bit of a byte is its lowest channel: 0x40 in byte 1 matches at b = 1 and
        // sets mask bit 8 * 1 + 1 = 9.
        for (int b = 0; b < 8; ++b)
            if (byte & (0x80u >> b))
                mask |= quint64(1) << (8 * j + b);
    }
    return mask;
}

bool AnsLogin::readTextList(CReplyReader& in, std::vector<std::string>* list)
{
    const int count = in.u8();
    for (int i = 0; i < count && !in.failed(); ++i) {
        const quint16 length = in.u16();
        // The full length is taken even when less is kept, so the next read starts at the next
        // text: of 300 bytes, 256 are stored.
        const char* text = in.take(length);
        if (text && list)
            list->emplace_back(text, std::min<std::size_t>(length, TEXT_SIZE));
    }
    return !in.failed();
}

int AnsLogin::parse(const char* body, std::size_t size)
{
    CReplyReader in(body, size);
    AnsLogin a;
    a.code = code;
    a.status = status;
    a.length = length;
    a.channelCount = in.i16();
    a.flag = in.u8();
    for (auto& mask : a.permMask) {
        const char* bitmap = in.take(4);
        if (bitmap)
            mask = bitmapMask(bitmap);
    }
    for (auto& r : a.records) {
        r.value1 = in.u32();
        r.value2 = in.u32();
        r.byte1 = in.u8();
        r.byte2 = in.u8();
    }
    // Leaving early is enough here, as the failure check below rejects the whole body.
    for (auto& list : a.channelTexts)
        if (!readTextList(in, &list))
            break;
    a.trailer = in.u8();
    if (in.failed())
        return -1;
    *this = std::move(a);
    return static_cast<int>(in.position());
}

} // namespace KESWIN
