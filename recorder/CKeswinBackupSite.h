// The recorder site: one main connection (and, on demand, connections for time tables,
// snapshots and record dates) to one recorder on a network service of its owner.
#pragma once

#include "IBackupSite.h"

#include <atomic>
#include <memory>
#include <mutex>

class CKeswinBackupSite : public IBackupSite
{
public:
    explicit CKeswinBackupSite(TYPE type, int keepAliveIntervalMs = IBackupSource::DEFAULT_KEEPALIVE_MS,
                               int loginLimitMs = IBackupSource::DEFAULT_LOGIN_LIMIT_MS);
    // Ends and frees connections an owner left open, so that no thread outlives the site.
    ~CKeswinBackupSite() override;

    void Initialize(INetworkService* service) override;
    void EndRead() override;
    void Destroy() override;
    bool Open(BACKUPSITEPARAM* param) override;
    bool Reopen() override;
    void RequestTimeGoto(int year, int month, int day, int hour, int minute, int second) override;
    bool getPlayTime(int*, int*, int*, int*, int*, int*) override { return false; }
    bool getPlayTime(int*, int*) override { return false; }
    bool getPlayTimeByChannel(int, int*, int*, int*, int*, int*, int*) override { return false; }
    bool getPlayTimeByChannel(int, int*, int*) override { return false; }
    void reqTimetable(int date) override;
    void getTimetable(void* out) override;
    void requestPBFW() override;
    void requestPBRW() override;
    void requestPBFFStep() override;
    void requestPBBWStep() override;
    // A backup site neither plays nor streams: these bodies are empty by design.
    void requestPBChangeSpeed(int) override {}
    void requestPBPause() override;
    void getPlayMode(PLAYMODE&) override {}
    int getSpeed(int& speed) override;
    void changeStreamNum(int stream, int channel, int date, int time) override;
    int getStreamNum(int channel) override;
    void setStreamNum(int stream, int channel) override;
    void reqCalendar(int month) override;
    void getCalendar(void* out) override;
    int getCalendarCamTotalCnt() override;
    void closeChannel(int channel) override;
    bool isDisconnectedAll() override;
    int requestRelay(int a, int relay, bool on) override;
    void enablePTZ(bool) override {}
    void showTxSpeed(bool show, bool* state) override;
    void startExport(std::string, int, int) override {}
    void stopExport(int, int) override {}
    bool isStartExport(int) override { return false; }
    void requestStream(int mask, int b, int date, int time) override;
    bool isDisconnected() override;
    int getRelayInfo() override { return m_relayInfo; }
    // No sound and no statistics on a backup site.
    void setConnectedAudioValue(int) override {}
    void clearStat() override {}
    void startAudio(int) override {}
    void stopAudio(int) override {}
    bool getOldestRecordedTime(int& date, int& time) override;
    bool getLatestRecordedTime(int& date, int& time) override;
    void addSnapshot(int channel, int date, int time, bool flag) override;
    void addRecordDateInfo(int a, int b, int c, int d) override;
    void prepareSnapshot() override;
    void prepareRecordDateInfo() override;
    void requestSnapshot() override;
    void requestRecordDateInfo() override;
    BACKUPSITEPARAM* getOpenSiteParam() override { return &m_siteParam; }
    int getSnapshotQueueCount() override;
    int getRecordDateInfoQueueCount() override;
    void destroySnapshotSource() override;
    void destroyRecordDateInfoSource() override;
    void requestFileIndex(int channel, int date) override;
    void requestFileCopy(int channel, int date, int time) override;
    void readTimetable(BACKUPTIMETABLEDATA* table) override;
    void readCalendar(CALENDARDATA* calendar) override;
    // Stream and replay notices of a player site; a backup site receives none.
    void readReplayCallback(int, int) override {}
    void clearVBuffer() override {}
    void readVStream(BACKUPVSTREAM*) override {}
    bool getPlayTime2(int*, int*, int*, int*, int*, int*, int*, int*) override { return false; }
    bool getNextPlayTime(int*, int*, int*, int*, int*, int*, int*, int*) override { return false; }
    void recvControlResult(int) override {}
    void readAStream(BACKUPASTREAM*) override {}
    void DoADocode() override {}

    TYPE type() const { return m_type; }
    bool isClosing() const { return m_closing; }
    // The main connection's longest wait for a keep-alive answer, in milliseconds (0 without one).
    int longestKeepAliveReplyMs() const;

private:
    static void endAndFree(IBackupSource*& source);
    void storeStartTime(int date, int time);
    // Opens a snapshot or record-date connection with a copy of the parameters that reports no
    // connection errors.
    void openQuiet(IBackupSource* source);

    const TYPE m_type;
    const int m_keepAliveIntervalMs;
    const int m_loginLimitMs;

    std::mutex m_siteLock;
    std::atomic<IBackupSource*> m_main{nullptr};
    std::recursive_mutex m_timetableLock;
    IBackupSource* m_timetableSource = nullptr;
    std::recursive_mutex m_snapshotLock;
    IBackupSource* m_snapshotSource = nullptr;
    std::recursive_mutex m_recordDateLock;
    IBackupSource* m_recordDateSource = nullptr;

    std::atomic<int> m_speed{8};
    std::atomic<int> m_playState{0};

    // Both records: the I/O thread clears channel bits in them (closeChannel from a callback).
    mutable std::recursive_mutex m_paramLock;
    BACKUPSOURCEPARAM m_sourceParam;
    BACKUPSITEPARAM m_siteParam;

    std::mutex m_storeLock;
    std::unique_ptr<BACKUPTIMETABLEDATA> m_timetable;
    std::function<void()> m_timetableReady;
    std::function<void(unsigned long long)> m_calendarReady;
    CALENDARDATA m_calendar;

    std::atomic<bool> m_closing{true};
    std::atomic<int> m_relayInfo{0};
    bool m_showTxSpeed = false;
    bool* m_txSpeedState = nullptr;
    std::atomic<INetworkService*> m_service{nullptr};
};
