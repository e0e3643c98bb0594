// Decoding of the dynamic information answer.
#include "AnsDynamicInfo.h"

#include "CReplyReader.h"

#include <cstring>

namespace KESWIN {

// Decodes the dynamic information body in wire order into a local object, header fields included,
// and moves it over this one only when no read failed.
int AnsDynamicInfo::parse(const char* body, std::size_t size)
{
    CReplyReader in(body, size);
    AnsDynamicInfo a;
    a.code = code;
    a.status = status;
    a.length = length;
    a.byte0 = in.u8();
    a.byte1 = in.u8();
    a.value2 = in.u32();
    for (auto& b : a.bytes6)
        b = in.u8();
    a.text1 = in.text16();
    a.text2 = in.text16();
    for (auto& v : a.values)
        v = in.u32();
    // The number of storage entries is not capped here, but the loop ends at the first failed
    // read. An entry filled by failed reads is dropped together with the local object.
    const int count = in.i8();
    for (int i = 0; i < count && !in.failed(); ++i) {
        STORAGE_INFO s;
        for (auto& b : s.bytes)
            b = in.u8();
        s.value1 = in.u32();
        s.value2 = in.u32();
        s.text1 = in.text16();
        s.text2 = in.text16();
        a.storage.push_back(std::move(s));
    }
    if (in.failed())
        return -1;
    *this = std::move(a);
    return static_cast<int>(in.position());
}

} // namespace KESWIN
