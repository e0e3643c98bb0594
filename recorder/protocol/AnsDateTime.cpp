// Decoding of a recorded date-time answer.
#include "AnsDateTime.h"

#include "CReplyReader.h"

namespace KESWIN {

int AnsDateTime::parse(const char* body, std::size_t size)
{
    CReplyReader in(body, size);
    const int d = in.i32();
    const int t = in.i32();
    if (in.failed())
        return -1;
    date = d;
    time = t;
    return 8;
}

} // namespace KESWIN
