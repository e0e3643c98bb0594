// The answer to the close request of several channels: one result per channel.
#pragma once

#include <QtGlobal>

#include <cstddef>
#include <vector>

namespace KESWIN {

class RES_CHANNEL_SYNC
{
public:
    struct ENTRY
    {
        quint8 channel = 0;
        quint32 result = 0;
    };

    virtual ~RES_CHANNEL_SYNC() = default;

    quint8 kind = 0;
    quint32 count = 0;
    std::vector<ENTRY> entries;

    // Reads the entries the count announces; -1 when they do not fit the body.
    int parse(const char* body, std::size_t size);
};

} // namespace KESWIN
