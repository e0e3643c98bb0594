// Parameters with which the recorder site opens one protocol connection: where to connect, how
// to log in, which channels, and the callbacks through which the connection reports.
#pragma once

#include "RecorderRecords.h"
#include "StreamRecords.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct BACKUPSOURCEPARAM
{
    uint64_t owner = 0;   // handed back whole as the last argument of errorCallback
    uint64_t siteId = 0;  // callbacks receive its low 32 bits
    std::string siteText; // empty in this system
    std::string host;
    uint32_t port = 0;
    std::string user;
    std::string password; // never logged
    int32_t playMode = 0;
    int32_t startDate = 0;     // yyyymmdd or a month key: follow-ups of the time table, event log, month
    int32_t spareValue = 0;
    int32_t startTime = 0;     // hhmmss: event log follow-up
    int32_t eventLogValue = 0; // event log follow-up
    std::string deviceText;    // copied into the status and notice records; empty in this system
    uint64_t channelMask = 0;  // bit n = channel n open
    uint64_t spareMask = 0;
    int8_t streamNumbers[128] = {};
    // Values that travel with the record and that nothing in this system reads.
    int32_t extraValue1 = 1;
    int32_t extraValue2 = 0;
    uint8_t extraByte = 0;
    std::string extraText1;
    int32_t extraValue3 = 0;
    std::string extraText2;
    std::string extraText3;

    // The callbacks, in order; an empty one is never called.
    std::function<void(BACKUPVSTREAM*)> videoCallback;
    std::function<void(BACKUPASTREAM*)> audioCallback;
    std::function<void(BACKUPTIMETABLEDATA*)> timetableCallback;
    std::function<void(RECORDER_IDENTITY*)> publicInfoCallback;
    std::function<void()> spareCallback;
    std::function<void(int siteId, int channels, int code, char* text, int type, long long owner)>
        errorCallback;
    std::function<void(CALENDARDATA*)> calendarCallback;
    std::function<void(RECORDER_STATUS*)> deviceStatusCallback;
    std::function<void(RECORDER_NOTICE*)> dvrInfoCallback;
    std::function<void(int channel, char* data, int length, unsigned total, int)> backupStreamCallback;
    std::function<void(int)> controlResultCallback;
    std::function<void()> channelTitleCallback; // only whether it is set matters
    std::function<void(int, int)> channelStateCallback;
    std::function<void(int, int, int)> channelMaskCallback;
    std::function<void(int code, int channel)> replayCallback;
    std::function<void(LOGIN_RESULT*)> loginResultCallback;
    std::function<void(int date, int time)> oldestRecordedTimeCallback;
    std::function<void(int date, int time)> latestRecordedTimeCallback;
    std::function<void(std::vector<FILE_INDEX>*)> fileIndexCallback;
    std::function<void(uint32_t replyCode, uint32_t status)> refusalCallback;

    // The low 32 bits of the site id, as every callback receives it.
    int siteIdForCallbacks() const { return static_cast<int>(static_cast<uint32_t>(siteId)); }
    // The low 32 bits of the channel mask, as errorCallback receives it.
    int channelsForCallbacks() const { return static_cast<int>(static_cast<uint32_t>(channelMask)); }
};
