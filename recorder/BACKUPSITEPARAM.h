// Parameters with which an owner (a schedule unit or the immediate backup page) opens a recorder
// site: where the recorder is, how to log in, and the owner's callbacks.
#pragma once

#include "RecorderRecords.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct BACKUPSITEPARAM
{
    intptr_t owner = 0;   // handed back as the last argument of errorCallback
    uint64_t siteId = 0;
    std::string siteName;
    std::string host;     // numeric address or host name
    std::string mac;
    int port = 0;
    int webPort = 0;
    std::string user;
    std::string password; // plain text; never logged
    int spareValue = 0;
    int playMode = 0;     // 0 live, otherwise playback
    int startDate = 0;    // yyyymmdd
    int startTime = 0;    // hhmmss
    int spareValue2 = 0;
    int spareValue3 = 0;
    uint64_t channelMask = 0; // bit n = channel n
    int8_t streamNumbers[128] = {};
    int cameraCount = 0;
    int sourceSpare = 0;  // carried into the source parameters' spare mask

    std::function<void(LOGIN_RESULT*)> loginResultCallback;
    std::function<void()> timetableReadyCallback;
    std::function<void(int siteId, int channels, int code, char* text, int type, long long owner)>
        errorCallback;
    std::function<void(CALENDARDATA*)> calendarCallback;
    std::function<void(unsigned long long siteId)> calendarReadyCallback;
    std::function<void()> spareCallback1;
    std::function<void()> spareCallback2;
    std::function<void(std::vector<FILE_INDEX>*)> fileIndexCallback;
    std::function<void(int channel, char* data, int length, unsigned int total, int)> backupStreamCallback;
    // A file index or file copy request the recorder answered with a refusal: the reply's code
    // and status. The connection stays up.
    std::function<void(uint32_t replyCode, uint32_t status)> refusalCallback;
};
