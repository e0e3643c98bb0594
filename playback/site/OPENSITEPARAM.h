// Parameters with which a display tab opens a site: what to open, the password, where to start,
// the channels, and the callbacks the site reports through. The site keeps its own copy for its
// whole life, and so does every decode item.
#pragma once

#include "EngineSettings.h"
#include "PUSHVIDEO.h"
#include "READVSTREAM.h"
#include "SiteRecords.h"

#include <functional>
#include <memory>
#include <string>

// Defined by the tiles and the display grid; a file site never produces one.
struct EVENTDATA;

struct OPENSITEPARAM
{
    using TimetableCallback = std::function<void()>;
    // site id, low 32 bits of the channel mask, code, text, source type, owner
    using ErrorCallback = std::function<void(unsigned long long, int, int, char*, int, unsigned long long)>;
    using RawVideoCallback = std::function<void(READVSTREAM*)>;
    using SpareCallback = std::function<void()>;
    using CalendarCallback = std::function<void(unsigned long long)>;
    using AudioCallback = std::function<void(_AUDIODATA*)>;
    using EventCallback = std::function<void(EVENTDATA*)>;
    // The picture, and whether it answers a capture request.
    using VideoCallback = std::function<void(PUSHVIDEO*, bool)>;
    using RecDateInfoCallback = std::function<void(RECDATEINFO*)>;
    using RecordInfoCallback = std::function<void(RECORDTABLEINFO*)>;
    using SnapShotCallback = std::function<void(SNAPSHOT*)>;
    using ChannelErrorCallback = std::function<void(CHANNEL_ERROR*)>;

    enum OPENMODE : int { OPEN_LIVE = 0, OPEN_PLAYBACK = 1, OPEN_BACKUP_FILE = 3 };

    void* owner = nullptr;          // the opener; handed back by the error callback
    unsigned long long siteId = 0;
    std::string siteName;
    std::string siteUrl;            // recorder address, or the backup folder or .ssf file (UTF-8)
    std::string mac;
    std::string extraText;
    int port = 0;
    int extraValue = 0;
    std::string userId;
    std::string password;           // on the file road: the password of the backup files
    unsigned long long extraId = 0;
    int openMode = 0;               // OPENMODE
    int startDate = 0;              // yyyymmdd
    int startTime = 0;              // hhmmss
    int endDate = 0;                // above 2000: frames later than endDate/endTime are dropped
    int endTime = 0;
    unsigned long long channelMask = 0; // bit n: channel n is open in the site
    signed char streamNumber[128] = {};
    int channelCount = 0;
    unsigned long long streamOption = 0;
    int displayIndex = -1;          // written by the display grid into the site's copy; -1 none
    bool useP2p = false;
    std::string auxText1;
    int auxNumber = 9090;
    std::string auxText2;
    std::string auxText3;
    bool decodeItemSwitch = false;  // decode items run without pacing when set
    // Taken by the opener from its settings; none: the defaults. Renewed through ISite.
    std::shared_ptr<const EngineSettings> engineSettings;

    TimetableCallback timetableCallback;
    ErrorCallback errorCallback;
    RawVideoCallback rawVideoCallback;
    SpareCallback spareCallback1;
    CalendarCallback calendarCallback;
    AudioCallback audioCallback;
    SpareCallback spareCallback2;
    EventCallback eventCallback;
    VideoCallback videoCallback;
    RecDateInfoCallback recDateInfoCallback;
    RecordInfoCallback recordInfoCallback;
    SnapShotCallback snapShotCallback;
    ChannelErrorCallback channelErrorCallback;

    OPENSITEPARAM();
    OPENSITEPARAM(const OPENSITEPARAM& other);
    OPENSITEPARAM& operator=(const OPENSITEPARAM& other);
    ~OPENSITEPARAM();
};
