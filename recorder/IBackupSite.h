// A recorder site: the backup tool's handle on one recorder. Owners call, in order,
// CreateBackupSite, Initialize, Open, any requests, then EndRead, Destroy and DestroyBackupSite.
// Answers reach the owner's callbacks on the network service's thread.
#pragma once

#include "BACKUPSITEPARAM.h"
#include "IBackupSource.h"
#include "StreamRecords.h"

#include <string>

class INetworkService;

class IBackupSite
{
public:
    enum TYPE { TYPE_KESWIN = 0, TYPE_KESWIN_ALT = 1 };
    enum PLAYMODE { PLAY_FORWARD = 0, PLAY_BACKWARD = 1, PLAY_STOPPED = 4 };

    virtual ~IBackupSite() = default;

    virtual void Initialize(INetworkService* service) = 0;
    virtual void EndRead() = 0;
    virtual void Destroy() = 0;
    virtual bool Open(BACKUPSITEPARAM* param) = 0;
    virtual bool Reopen() = 0;
    virtual void RequestTimeGoto(int year, int month, int day, int hour, int minute, int second) = 0;
    virtual bool getPlayTime(int* year, int* month, int* day, int* hour, int* minute, int* second) = 0;
    virtual bool getPlayTime(int* date, int* time) = 0;
    virtual bool getPlayTimeByChannel(int channel, int* year, int* month, int* day, int* hour,
                                      int* minute, int* second) = 0;
    virtual bool getPlayTimeByChannel(int channel, int* date, int* time) = 0;
    virtual void reqTimetable(int date) = 0;
    virtual void getTimetable(void* out) = 0;
    virtual void requestPBFW() = 0;
    virtual void requestPBRW() = 0;
    virtual void requestPBFFStep() = 0;
    virtual void requestPBBWStep() = 0;
    virtual void requestPBChangeSpeed(int speed) = 0;
    virtual void requestPBPause() = 0;
    virtual void getPlayMode(PLAYMODE& mode) = 0;
    virtual int getSpeed(int& speed) = 0;
    virtual void changeStreamNum(int stream, int channel, int date, int time) = 0;
    virtual int getStreamNum(int channel) = 0;
    virtual void setStreamNum(int stream, int channel) = 0;
    virtual void reqCalendar(int month) = 0;
    virtual void getCalendar(void* out) = 0;
    virtual int getCalendarCamTotalCnt() = 0;
    virtual void closeChannel(int channel) = 0;
    virtual bool isDisconnectedAll() = 0;
    virtual int requestRelay(int a, int relay, bool on) = 0;
    virtual void enablePTZ(bool) = 0;
    virtual void showTxSpeed(bool show, bool* state) = 0;
    virtual void startExport(std::string path, int, int) = 0;
    virtual void stopExport(int, int) = 0;
    virtual bool isStartExport(int) = 0;
    virtual void requestStream(int mask, int b, int date, int time) = 0;
    virtual bool isDisconnected() = 0;
    virtual int getRelayInfo() = 0;
    virtual void setConnectedAudioValue(int) = 0;
    virtual void clearStat() = 0;
    virtual void startAudio(int) = 0;
    virtual void stopAudio(int) = 0;
    virtual bool getOldestRecordedTime(int& date, int& time) = 0;
    virtual bool getLatestRecordedTime(int& date, int& time) = 0;
    virtual void addSnapshot(int channel, int date, int time, bool flag) = 0;
    virtual void addRecordDateInfo(int a, int b, int c, int d) = 0;
    virtual void prepareSnapshot() = 0;
    virtual void prepareRecordDateInfo() = 0;
    virtual void requestSnapshot() = 0;
    virtual void requestRecordDateInfo() = 0;
    virtual BACKUPSITEPARAM* getOpenSiteParam() = 0;
    virtual int getSnapshotQueueCount() = 0;
    virtual int getRecordDateInfoQueueCount() = 0;
    virtual void destroySnapshotSource() = 0;
    virtual void destroyRecordDateInfoSource() = 0;
    virtual void requestFileIndex(int channel, int date) = 0;
    virtual void requestFileCopy(int channel, int date, int time) = 0;
    virtual void readTimetable(BACKUPTIMETABLEDATA* table) = 0;
    virtual void readCalendar(CALENDARDATA* calendar) = 0;
    virtual void readReplayCallback(int, int) = 0;
    virtual void clearVBuffer() = 0;
    virtual void readVStream(BACKUPVSTREAM* frame) = 0;
    virtual bool getPlayTime2(int*, int*, int*, int*, int*, int*, int*, int*) = 0;
    virtual bool getNextPlayTime(int*, int*, int*, int*, int*, int*, int*, int*) = 0;
    virtual void recvControlResult(int) = 0;
    virtual void readAStream(BACKUPASTREAM* frame) = 0;
    virtual void DoADocode() = 0;
};

// For type 0 or 1 stores a new site in *out; any other type leaves *out alone. True in every
// case. keepAliveIntervalMs is the keep-alive cycle of the site's connections (30 s for
// recorders), loginLimitMs their wait for a login answer once connected.
bool CreateBackupSite(IBackupSite** out, IBackupSite::TYPE type,
                      int keepAliveIntervalMs = IBackupSource::DEFAULT_KEEPALIVE_MS,
                      int loginLimitMs = IBackupSource::DEFAULT_LOGIN_LIMIT_MS);
// Deletes the site; the caller clears its pointer. True also for a null pointer.
bool DestroyBackupSite(IBackupSite** site);
