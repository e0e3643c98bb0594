// Data files spoilt in each way the index builder tells apart, made from the bytes of a good one
// whose first record does not fit in 305 bytes after its header: a header tag that is not one,
// a start date that is no date, a header with no whole record after it, no bytes, random bytes.
#pragma once

#include "BackupFileStatus_Keswin.h"
#include "KESWIN_STRUCTURE.h"

#include <QBuffer>
#include <QByteArray>

#include <algorithm>
#include <vector>

namespace DamagedRecordings {

struct Damaged {
    const char* name; // a file name for it
    QByteArray bytes;
    BackupFileStatus_Keswin::FileStatus status; // what the builder says of it
};

inline std::vector<Damaged> from(const QByteArray& good)
{
    using Status = BackupFileStatus_Keswin::FileStatus;
    QByteArray copy = good;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    KESWIN_STRUCTURE::HEADERUNIT header;
    const int headerSize = std::max(0, header.read(&buffer));
    QByteArray badTag = good;
    badTag[32] = 0x01;
    QByteArray badDate = good;
    badDate[40 + 21] = 13; // month 13
    QByteArray noise(4096, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<char>((i * 7919 + 13) % 251);
    return {
        {"badtag.ssf", badTag, Status::BadHeader},
        {"baddate.ssf", badDate, Status::InvalidDate},
        {"nokey.ssf", good.left(std::max(305, headerSize + 12)), Status::NoKeyFrames},
        {"empty.ssf", QByteArray(), Status::TooShort},
        {"noise.ssf", noise, Status::BadHeader},
    };
}

// The status the builder gives the bytes of a data file.
inline BackupFileStatus_Keswin::FileStatus statusOf(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QByteArray index;
    auto status = BackupFileStatus_Keswin::FileStatus::Indexed;
    BackupFileStatus_Keswin::buildIndex(&buffer, &index, &status);
    return status;
}

} // namespace DamagedRecordings
