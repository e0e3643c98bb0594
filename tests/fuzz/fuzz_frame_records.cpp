// Fuzzes the frame-record reader and the index builder's frame walk. The input is one record for
// the record parser and a whole data file for the walk; the index the walk makes must be one
// that readers accept, pointing inside the file. Inputs are capped at 1 MiB.
#include "BackupFileStatus_Keswin.h"
#include "KESWIN.h"
#include "KESWIN_STRUCTURE.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;

    KESWIN::REPLY_DATA record;
    const int length = record.parse(data, size);
    if (length > 0) {
        if (static_cast<size_t>(length) > size || record.payloadLength != record.payload.size()
            || record.payloadLength > static_cast<quint32>(length))
            std::abort();
    } else if (length != 0 && length != KESWIN::REPLY_DATA::INVALID) {
        std::abort();
    }

    QByteArray file(reinterpret_cast<const char*>(data), static_cast<int>(size));
    QBuffer device(&file);
    device.open(QIODevice::ReadOnly);
    QByteArray index;
    if (BackupFileStatus_Keswin::buildIndex(&device, &index) == BackupFileStatus_Keswin::Result::Index) {
        KESWIN_STRUCTURE::OSTREL_TTXFILE ttx;
        if (ttx.parse(index.constData(), static_cast<size_t>(index.size())) != static_cast<quint32>(index.size())
            || !ttx.readable())
            std::abort();
        for (quint32 i = 0; i < ttx.count; ++i) {
            if (ttx.offsets[i] >= size || ttx.times[i] > 235959 || (i && ttx.offsets[i] <= ttx.offsets[i - 1]))
                std::abort();
        }
    }
    return 0;
}
