// One protocol connection to a recorder, made only by the recorder site. Requests return at once;
// answers arrive later through the callbacks of BACKUPSOURCEPARAM on the network service's thread.
#pragma once

#include "BACKUPSOURCEPARAM.h"

#include <boost/asio/ip/tcp.hpp>

class INetworkService;

class IBackupSource
{
public:
    enum MODEL { MODEL_KESWIN = 1 };
    enum PLAYMODE { PLAY_FORWARD = 0, PLAY_BACKWARD = 1, PLAY_STOPPED = 4 };
    // The role of a connection; it decides the keep-alive thread, the follow-ups of a login and
    // whether network errors are reported.
    enum TYPE {
        TYPE_STATUS_LATEST = 1,
        TYPE_TIMETABLE = 2,
        TYPE_PLAIN_3 = 3,
        TYPE_PLAIN_4 = 4,
        TYPE_EVENT_LOG = 5,
        TYPE_MONTH = 6,
        TYPE_STREAM_BACKUP = 7,
        TYPE_MAIN = 8,
        TYPE_IDENTITY = 9,
        TYPE_DEVICE_STATUS = 10,
        TYPE_PASSIVE = 11,
        TYPE_SNAPSHOT = 12,
        TYPE_RECORD_DATE = 13,
        TYPE_TIMETABLE_LIVE = 14,
    };

    static constexpr int DEFAULT_KEEPALIVE_MS = 30000;
    // From the connection standing to a readable login answer; past it the login has failed.
    static constexpr int DEFAULT_LOGIN_LIMIT_MS = 30000;

    virtual ~IBackupSource() = default;

    virtual bool Open(BACKUPSOURCEPARAM* param) = 0;
    virtual bool StartRead() = 0;
    virtual bool EndRead() = 0;
    virtual void Destroy() = 0;
    virtual void RequestTimeGoto(int year, int month, int day, int hour, int minute, int second) = 0;
    virtual void requestTimetable(int date) = 0;
    virtual void requestEvtLog(int value, int, int) = 0;
    virtual int getFirstTime() = 0;
    virtual int getLastTime() = 0;
    virtual void requestPBGotoFirst() = 0;
    virtual void requestPBGotoLast() = 0;
    virtual void requestPBGotoFirst(unsigned) = 0;
    virtual void requestPBGotoLast(unsigned) = 0;
    virtual void requestPBFFStep() = 0;
    virtual void requestPBBWStep() = 0;
    virtual void requestPBPause() = 0;
    virtual void requestPBFW(int speed, int year, int month, int day, int hour, int minute, int second) = 0;
    virtual void requestPBRW(int speed, int year, int month, int day, int hour, int minute, int second) = 0;
    virtual void requestPBChangeSpeed(int speedType, int speed, int year, int month, int day, int hour,
                                      int minute, int second) = 0;
    virtual boost::asio::ip::tcp::socket* getRawSocket() = 0;
    virtual bool getIsEndOfFile(int channel) = 0;
    virtual void requestNextFile(int channel) = 0;
    virtual void getPlayMode(PLAYMODE& mode) = 0;
    virtual void getSpeed(int& speedType) = 0;
    virtual void changeStreamNum(int stream, int channel) = 0;
    virtual void changeStreamNum(int stream, int channel, int date, int time, int value) = 0;
    virtual int getStreamNum(int channel) = 0;
    virtual void setStreamNum(int stream, int channel) = 0;
    virtual void requestCalendar(int monthKey) = 0;
    virtual bool requestRelay(int, int relay, bool flag) = 0;
    virtual bool isDisconnected() = 0;
    virtual bool requestPauseContinue(int channel, bool flag) = 0;
    virtual void setConnectedAudio(int) = 0;
    virtual void closeVideoMask(unsigned long long mask) = 0;
    virtual bool getIsAllVideoClosed() = 0;
    virtual bool getOldestRecordedTime(int& date, int& time) = 0;
    virtual bool getLatestRecordedTime(int& date, int& time) = 0;
    virtual void addRecordDateInfo(int date, int second, int third, int kind) = 0;
    virtual void addSnapshot(int first, int second, int third, bool) = 0;
    virtual void requestRecordDateInfo() = 0;
    virtual void requestSnapshot() = 0;
    virtual int getSnapshotQueueCount() = 0;
    virtual int getRecordDateInfoQueueCount() = 0;
    virtual void requestFileIndex(int channel, int date) = 0;
    virtual void requestFileCopy(int channel, int date, int time) = 0;
    virtual bool requestPauseContinueForce(int channel, bool) = 0;
    virtual bool requestPauseContinue2(int channel, bool, char*) = 0;
};

// For MODEL_KESWIN stores a new connection in *out and returns true; any other model gives false
// and leaves *out alone. keepAliveIntervalMs is the keep-alive cycle (30 s for recorders),
// loginLimitMs the wait for a login answer once connected.
bool CreateMediaSource(IBackupSource** out, INetworkService* service, IBackupSource::MODEL model,
                       IBackupSource::TYPE type,
                       int keepAliveIntervalMs = IBackupSource::DEFAULT_KEEPALIVE_MS,
                       int loginLimitMs = IBackupSource::DEFAULT_LOGIN_LIMIT_MS);
// Deletes the connection; the caller clears its pointer.
bool DestroyMediaSource(IBackupSource** source);
