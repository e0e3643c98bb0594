// A site: one opened source of pictures and sound that a display tab shows in its views. The tab
// sees nothing behind it (media source, decode threads, codecs); it opens the site with an
// OPENSITEPARAM, drives it through these operations and frees it with DestroySite.
#pragma once

#include "OPENSITEPARAM.h"
#include "PTZCMD.h"
#include "READASTREAM.h"

#include <memory>
#include <string>

class INetworkService;

class ISite
{
public:
    enum MODEL : int {
        // Recorder sites; the player builds none of them.
        MODEL_RECORDER_0 = 0,
        MODEL_RECORDER_1 = 1,
        MODEL_BACKUP_FILE = 2,
        MODEL_RECORDER_3 = 3,
        MODEL_RECORDER_6 = 6,
    };
    // Stored by the site, never interpreted; the file road passes 0.
    enum SITE_TYPE : int { SITE_TYPE_DEFAULT = 0 };
    // Also the play modes of the media source and of the decode items.
    enum PLAYMODE : int {
        PB_FORWARD = 0,
        PB_REVERSE = 1,
        PB_STEP_FORWARD = 2,
        PB_STEP_BACKWARD = 3,
        PB_PAUSE = 4,
    };
    // What checkPermission is asked about; the file site grants every value.
    enum PERMISSION : int { PERMISSION_LIVE = 0, PERMISSION_PLAYBACK = 2, PERMISSION_PTZ = 4 };

    virtual ~ISite() = default;

    // Lifecycle: Initialize, Open; at the end EndRead, Destroy, then DestroySite.
    virtual void Initialize(INetworkService* service) = 0;
    virtual int EndRead() = 0;
    virtual void Destroy() = 0;
    virtual int Open(OPENSITEPARAM* param) = 0;
    virtual int Reopen() = 0;

    // Dates yyyymmdd and times hhmmss as decimal integers unless split into their parts.
    virtual int requestTimeGoto(int year, int month, int day, int hour, int minute, int second, bool dst) = 0;
    virtual bool getLastTimeGoto(int* year, int* month, int* day, int* hour, int* minute, int* second) = 0;
    virtual bool getPlayTime(int* year, int* month, int* day, int* hour, int* minute, int* second) = 0;
    virtual bool getPlayTime(int* date, int* time) = 0;
    virtual bool getPlayTimeByChannel(int channel, int* year, int* month, int* day, int* hour, int* minute,
                                      int* second) = 0;
    virtual bool getPlayTimeByChannel(int channel, int* date, int* time) = 0;
    virtual void reqTimetable(int value) = 0;
    virtual bool getTimetable(void* buffer) = 0;
    virtual int requestPBFW() = 0;
    virtual int requestPBRW() = 0;
    virtual int requestPBFFStep() = 0;
    virtual int requestPBBWStep() = 0;
    // speedIndex 0 to 14 into -64 .. 64; 7 pauses, 8 is normal forward speed.
    virtual int requestPBChangeSpeed(int speedIndex, bool flag) = 0;
    virtual void requestPBPause() = 0;
    virtual void requestPBContinue() = 0;
    virtual ISite::PLAYMODE getPlayMode(ISite::PLAYMODE& mode) = 0;
    virtual int getSpeed(int& speedIndex) = 0;
    virtual void changeStreamNum(int stream, int channel, int date, int time) = 0;
    virtual int getStreamNum(int channel) = 0;
    virtual void setStreamNum(int stream, int channel) = 0;
    virtual void reqCalendar(int monthKey) = 0;
    virtual bool getCalendar(void* buffer) = 0;
    virtual int getCalendarCamTotalCnt() = 0;
    virtual void closeChannel(int channel) = 0;
    virtual void openChannel(int channel, int date, int time) = 0;
    virtual void closeChannelMask(unsigned long long mask) = 0;
    virtual void openChannelMask(unsigned long long mask, int date, int time) = 0;
    virtual bool isDisconnectedAll() = 0;
    virtual bool requestPTZ(int channel, PTZCMD::CMD command, int value1, int value2, bool flag) = 0;
    virtual bool requestRelay(int relay, int value, bool flag) = 0;
    virtual void enablePTZ(bool enable) = 0;
    virtual void showTxSpeed(bool show, bool* target) = 0;
    virtual void startExport(std::wstring path, int channel, int fileType, bool freeRun) = 0;
    virtual void stopExport(int channel) = 0;
    virtual bool isStartExport(int channel) = 0;
    // Why the channel's current or last export failed (its file could not be created, written or
    // finished); empty while it goes well. Kept until the next startExport of the channel.
    virtual std::wstring exportErrorText(int channel) = 0;
    // Whether the channel's current or last export stored a picture (an export that met none,
    // past the end of the data, leaves no file). Kept until the next startExport of the channel.
    virtual bool exportWroteFile(int channel) = 0;
    virtual void requestStream(unsigned long long mask, unsigned long long option, int date, int time) = 0;
    virtual bool isDisconnected() = 0;
    virtual int getRelayInfo() = 0;
    virtual void requestPauseContinue(int channel, bool resume) = 0;
    virtual void setStopReadStream(int channel, bool stop) = 0;
    virtual void clearVBuffer() = 0;
    virtual void startAudio(int channel) = 0;
    virtual void stopAudio(int channel) = 0;
    virtual void setEnableAudio(bool enable) = 0;
    virtual void setEnableTwowayAudio(bool enable, int channel) = 0;
    virtual void getEnableTwowayAudio(bool& enable, int& channel) = 0;
    virtual void sendTwowayAudio(const char* data, int length, int channel) = 0;
    virtual bool getOldestRecordedTime(int& date, int& time) = 0;
    virtual bool getLatestRecordedTime(int& date, int& time) = 0;
    virtual void addSnapshot(int channel, int date, int time, bool flag, int value) = 0;
    virtual void addRecordDateInfo(int channel, int date, int time, int value) = 0;
    virtual void prepareSnapshot() = 0;
    virtual void prepareRecordDateInfo() = 0;
    virtual void requestSnapshot() = 0;
    virtual void requestRecordDateInfo() = 0;
    virtual bool getIsAllVideoClosed() = 0;
    // The site's own copy; callers read it and may set displayIndex.
    virtual OPENSITEPARAM* getOpenSiteParam() = 0;
    virtual void setOpenSiteParam(OPENSITEPARAM* param) = 0;
    virtual int getSnapshotQueueCount() = 0;
    virtual int getRecordDateInfoQueueCount() = 0;
    virtual void destroySnapshotSource() = 0;
    virtual void destroyRecordDateInfoSource() = 0;
    virtual void readVStream(READVSTREAM* frame) = 0;
    virtual void setResizeDisplay(bool enable, int channel, int width, int height) = 0;
    // True when the channel's decode item will deliver a capture picture to the video callback.
    virtual bool setImageCapture(int channel) = 0;
    virtual void setMustReceived(int channel, bool must) = 0;
    virtual bool getMustReceived(int channel) = 0;
    virtual bool checkPermission(ISite::PERMISSION permission, long long& out) = 0;
    virtual void readReplayCallback(int code, int channel, int flag) = 0;
    virtual void setLiveStorage(std::wstring path, bool enable, bool iFrameOnly) = 0;
    virtual bool isLiveStorage() = 0;
    // Comma-separated cell flags, rows x columns (the display grid passes 12 x 16).
    virtual void setDetectionArea(int channel, std::string area, int rows, int columns) = 0;
    virtual void setTrackingArea(int channel, int a, int b, int c, int d) = 0;
    // Renews the settings the site's threads read (GUI thread, after the user saved them).
    virtual void setEngineSettings(std::shared_ptr<const EngineSettings> settings) = 0;
    virtual void readTimetable(TIMETABLEDATA* table) = 0;
    virtual void readCalendar(CALENDARDATA* calendar) = 0;
    virtual bool getPlayTime2(int* year, int* month, int* day, int* hour, int* minute, int* second,
                              int* millisecond, int* relativeTime) = 0;
    virtual bool getNextPlayTime(int* year, int* month, int* day, int* hour, int* minute, int* second,
                                 int* millisecond, int* relativeTime) = 0;
    virtual void recvControlResult(int result) = 0;
    virtual void readAStream(READASTREAM* frame) = 0;
    // Body of the site's audio decode thread.
    virtual void DoADocode() = 0;
};

// Model 2 builds the backup-file site into *out. Any other model builds nothing and leaves *out
// as it was. The answer is true in every case: callers pass a null pointer and test it.
bool CreateSite(ISite** out, ISite::MODEL model, ISite::SITE_TYPE siteType);
// Deletes *site through its virtual destructor when it is not null; *site keeps its value.
bool DestroySite(ISite** site);
