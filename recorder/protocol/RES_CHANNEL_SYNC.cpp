// Decoding of the close answer.
#include "RES_CHANNEL_SYNC.h"

#include "CReplyReader.h"

namespace KESWIN {

// Decodes into locals and replaces the members only after the checks, so a refused body leaves the
// object unchanged.
int RES_CHANNEL_SYNC::parse(const char* body, std::size_t size)
{
    CReplyReader in(body, size);
    const quint8 k = in.u8();
    const quint32 n = in.u32();
    // An entry takes 1 + 4 = 5 bytes. Testing the count here, before reserve(), keeps a short body
    // with a huge count from causing a huge allocation.
    if (in.failed() || !in.fits(std::size_t(n) * 5))
        return -1;
    std::vector<ENTRY> list;
    list.reserve(n);
    for (quint32 i = 0; i < n; ++i) {
        ENTRY e;
        e.channel = in.u8();
        e.result = in.u32();
        list.push_back(e);
    }
    kind = k;
    count = n;
    entries = std::move(list);
    return static_cast<int>(in.position());
}

} // namespace KESWIN
