// Reading of the device information text.
#include "AnsBypass.h"

#include <algorithm>
#include <cstring>

namespace KESWIN {

int AnsBypass::parse(const char* body, std::size_t size)
{
    const std::size_t limit = body ? std::min(size, MAX_TEXT) : 0;
    const std::size_t n = limit ? strnlen(body, limit) : 0;
    text = QString::fromLatin1(body, static_cast<int>(n)).toUpper();
    return static_cast<int>(n);
}

} // namespace KESWIN
