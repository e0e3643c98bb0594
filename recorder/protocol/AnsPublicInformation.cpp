// Decoding of the public information answer.
#include "AnsPublicInformation.h"

#include "CReplyReader.h"

#include <cstring>

namespace KESWIN {

// Fills a local copy field by field and assigns it to the object only once the reader reports no
// failure, so a short body leaves the object as it was. Bytes after the last number are not looked
// at; the return value tells where parsing stopped.
int AnsPublicInformation::parse(const char* body, std::size_t size)
{
    CReplyReader in(body, size);
    AnsPublicInformation a;
    // The body does not hold the header fields, so they are carried over; otherwise the assignment
    // at the end would reset them.
    a.code = code;
    a.status = status;
    a.length = length;
    if (const char* p = in.take(8))
        std::memcpy(a.bytes0, p, 8);
    if (const char* p = in.take(8))
        a.identifier.assign(p, strnlen(p, 8));
    a.text1 = in.text16();
    a.text2 = in.text16();
    a.value = in.u32();
    a.text3 = in.text16();
    a.text4 = in.text16();
    a.text5 = in.text16();
    a.word = in.u16();
    if (const char* p = in.take(6))
        std::memcpy(a.mac, p, 6);
    for (auto& v : a.values)
        v = in.u32();
    // One check at the end is enough, because a failed read makes the later ones fail too.
    if (in.failed())
        return -1;
    *this = std::move(a);
    return static_cast<int>(in.position());
}

} // namespace KESWIN
