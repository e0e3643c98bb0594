// Fuzzes the day index parser on inputs no larger than a reader ever reads.
#include "KESWIN_STRUCTURE.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

// Feeds arbitrary bytes to the index parser and aborts when a rejected index keeps entries or an
// accepted one has counts, sizes or a name that disagree.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > static_cast<size_t>(KESWIN_STRUCTURE::OSTREL_TTXFILE::MAX_FILE_SIZE))
        return 0;
    KESWIN_STRUCTURE::OSTREL_TTXFILE index;
    const quint32 taken = index.parse(reinterpret_cast<const char*>(data), size);
    if (taken == KESWIN_STRUCTURE::OSTREL_TTXFILE::REJECTED) {
        if (index.count || !index.offsets.empty())
            std::abort();
        return 0;
    }
    // The order matters: nameLength is bounded before it indexes name, and the terminator is
    // confirmed before strlen runs.
    if (taken > size || index.count > KESWIN_STRUCTURE::OSTREL_TTXFILE::MAX_ENTRIES
        || index.offsets.size() != index.count || index.times.size() != index.count
        || index.nameLength > 127 || index.name[index.nameLength] != 0 || std::strlen(index.name) > index.nameLength)
        std::abort();
    return 0;
}
