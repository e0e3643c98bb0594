// The object a site opens to obtain frames. Most operations serve recorder connections; the
// backup-file source answers them with nothing. Frames, sound and notices leave through the
// callbacks of the OPENPARAM given to Open.
#pragma once

#include "OPENPARAM.h"
#include "PTZCMD.h"
#include "SiteStatus.h"

#include <QString>

class INetworkService;

class IMediaSource
{
public:
    enum MODEL : int { MODEL_BACKUP_FILE = 4 };
    enum TYPE : int { TYPE_NETWORK = SiteStatus::SOURCE_NETWORK, TYPE_FILE = SiteStatus::SOURCE_FILE };
    enum PLAYMODE : int { PLAY_FORWARD = 0, PLAY_BACKWARD = 1, PLAY_PAUSED = 4 };

    // Status notices (statusCallback) carry SiteStatus codes: BAD_PASSWORD, INDEX_MISSING, and
    // UNREADABLE for a data file none of whose frame records could be read (the text names channel
    // and file).
    // Replay notice codes (replayCallback); the value argument is always 1.
    static constexpr int REPLAY_POSITION_SET = static_cast<int>(0xAA060009u);
    static constexpr int REPLAY_DIRECTION_SET = static_cast<int>(0xAA060007u);
    static constexpr int REPLAY_SPEED_CHANGED = static_cast<int>(0xAA060005u);

    virtual ~IMediaSource() = default;

    virtual bool Open(OPENPARAM* param) = 0;
    virtual bool StartRead() = 0;
    virtual bool EndRead() = 0;
    virtual bool Destroy() = 0;
    virtual int requestTimeGoto(int year, int month, int day, int hour, int minute, int second, bool dst) = 0;
    virtual void requestTimetable(int) = 0;
    virtual void requestEvtLog(int, int, int) = 0;
    virtual long long getFirstTime() = 0;
    virtual long long getLastTime() = 0;
    virtual int requestPBGotoFirst() = 0;
    virtual int requestPBGotoLast() = 0;
    virtual int requestPBGotoFirst(unsigned int) = 0;
    virtual int requestPBGotoLast(unsigned int) = 0;
    virtual int requestPBFFStep() = 0;
    virtual int requestPBBWStep() = 0;
    virtual void requestPBPause() = 0;
    virtual void requestPBContinue() = 0;
    virtual int requestPBFW(int relative, int year, int month, int day, int hour, int minute, int second) = 0;
    virtual int requestPBRW(int relative, int year, int month, int day, int hour, int minute, int second) = 0;
    virtual int requestPBChangeSpeed(int speedIndex, int relative, int year, int month, int day, int hour,
                                     int minute, int second, bool dst) = 0;
    virtual void* getRawSocket() = 0;
    virtual bool getIsEndOfFile(int channel) = 0;
    virtual void requestNextFile(int channel) = 0;
    virtual void getPlayMode(IMediaSource::PLAYMODE& mode) = 0;
    virtual void getSpeed(int& speedIndex) = 0;
    virtual void changeStreamNum(int, int) = 0;
    virtual void changeStreamNum(int, int, int, int, int) = 0;
    virtual int getStreamNum(int) = 0;
    virtual void setStreamNum(int, int) = 0;
    virtual void requestCalendar(int) = 0;
    virtual bool requestPTZ(int channel, PTZCMD::CMD command, int, int, bool) = 0;
    virtual bool requestRelay(int, int, bool) = 0;
    virtual void requestStream(unsigned long long, unsigned long long, int, int) = 0;
    virtual bool isDisconnected() = 0;
    virtual bool requestPauseContinue(int channel, bool resume) = 0;
    virtual bool getPauseContinue(int channel) = 0;
    virtual void setEnableTwowayAudio(bool, int) = 0;
    virtual void sendTwowayAudio(const char*, int, int) = 0;
    virtual void openVideoMask(unsigned long long mask, int date, int time) = 0;
    virtual void closeVideoMask(unsigned long long mask) = 0;
    virtual bool getIsAllVideoClosed() = 0;
    virtual bool getOldestRecordedTime(int& date, int& time) = 0;
    virtual bool getLatestRecordedTime(int& date, int& time) = 0;
    virtual void addRecordDateInfo(int, int, int, int) = 0;
    virtual void addSnapshot(int, int, int, bool, int) = 0;
    virtual void requestRecordDateInfo() = 0;
    virtual void requestSnapshot() = 0;
    virtual int getSnapshotQueueCount() = 0;
    virtual int getRecordDateInfoQueueCount() = 0;
    virtual void requestFileIndex(int, int) = 0;
    virtual int getLoginResult() = 0;
    virtual void requestXmlString(int, char*, int) = 0;
    virtual void initialize(QString) = 0;
    virtual void fillFileListThreadFnc() = 0;
};

// MODEL 4 creates a backup-file source of the given kind in *out and answers true; any other
// model answers false and leaves *out as it was. The network service is not used.
bool CreateMediaSource(IMediaSource** out, INetworkService* service, IMediaSource::MODEL model,
                       IMediaSource::TYPE type);
// Deletes the source (its owner has called EndRead and Destroy); the caller's pointer keeps its value.
bool DestroyMediaSource(IMediaSource** source);
