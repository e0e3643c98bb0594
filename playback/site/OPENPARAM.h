// Parameters with which a site opens a media source: what to read, the file password, the start
// and end position, the channel mask and the callbacks the source reports through. A source keeps
// its own copy, and so does every per-channel reader.
#pragma once

#include "READASTREAM.h"
#include "READVSTREAM.h"

#include <cstdint>
#include <functional>
#include <string>

// Records of the site's callbacks that no file source produces; the site declares them.
struct TIMETABLEDATA;
struct CALENDARDATA;
struct RECDATEINFO;
struct RECORDTABLEINFO;
struct SNAPSHOT;

struct OPENPARAM
{
    using VideoCallback = std::function<void(READVSTREAM*)>;
    using AudioCallback = std::function<void(READASTREAM*)>;
    using TimetableCallback = std::function<void(TIMETABLEDATA*)>;
    // site id, low 32 bits of the channel mask, code, text (UTF-8), source kind, owner
    using StatusCallback = std::function<void(unsigned long long, int, int, char*, int, unsigned long long)>;
    using CalendarCallback = std::function<void(CALENDARDATA*)>;
    using RecDateInfoCallback = std::function<void(RECDATEINFO*)>;
    using RecordInfoCallback = std::function<void(RECORDTABLEINFO*)>;
    using ControlResultCallback = std::function<void(int)>;
    // notice code, channel, value (always 1)
    using ReplayCallback = std::function<void(int, int, int)>;
    using SnapShotCallback = std::function<void(SNAPSHOT*)>;
    using ReservedCallback = std::function<void()>;

    void* owner = nullptr;
    unsigned long long siteId = 0;
    std::string siteName;
    std::string reservedText1;
    std::string address;            // a backup folder, or one .ssf file (UTF-8)
    std::string reservedText2;
    int port = 0;
    int reservedInt1 = 0;
    int reservedInt2 = 0;
    std::string userId;
    std::string password;           // the file password typed by the user (UTF-8)
    int openMode = 0;
    int startDate = 0;              // yyyymmdd; 0: no start position
    int endDate = 0;                // yyyymmdd; above 2000: an end position is set
    int startTime = 0;              // hhmmss
    int endTime = 0;                // hhmmss
    std::string reservedText3;
    unsigned long long channelMask = 0;
    unsigned long long extraMask = 0;
    unsigned char channelBytes[128] = {};
    int reservedInt3 = 1;
    int reservedInt4 = 0;
    unsigned char extraFlag = 0;
    std::string extraText1;
    int reservedInt5 = 0;
    std::string extraText2;
    std::string extraText3;

    VideoCallback videoCallback;
    AudioCallback audioCallback;
    TimetableCallback timetableCallback;
    ReservedCallback reservedCallback1;
    ReservedCallback reservedCallback2;
    ReservedCallback reservedCallback3;
    StatusCallback statusCallback;
    CalendarCallback calendarCallback;
    ReservedCallback reservedCallback4;
    ReservedCallback reservedCallback5;
    ReservedCallback reservedCallback6;
    ReservedCallback reservedCallback7;
    RecDateInfoCallback recDateInfoCallback;
    RecordInfoCallback recordInfoCallback;
    ControlResultCallback controlResultCallback;
    ReservedCallback reservedCallback8;
    ReservedCallback reservedCallback9;
    ReservedCallback reservedCallback10;
    ReplayCallback replayCallback;
    ReservedCallback reservedCallback11;
    SnapShotCallback snapShotCallback;
    ReservedCallback reservedCallback12;
    ReservedCallback reservedCallback13;
    ReservedCallback reservedCallback14;
    ReservedCallback reservedCallback15;

    OPENPARAM();
    OPENPARAM(const OPENPARAM& other);
    OPENPARAM& operator=(const OPENPARAM& other);
    ~OPENPARAM();
};
