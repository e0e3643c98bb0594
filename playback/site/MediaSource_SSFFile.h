// The media source of backup files. A scan thread pairs the data files of a folder (or of the
// folder of one file) with their day indexes, checks passwords and hands each file to the reader
// of its channel; then a pump thread keeps delivering the frame with the earliest time (forward)
// or the latest (backward) of all channels. Control operations reposition every reader.
#pragma once

#include "IMediaSource.h"
#include "SSFFileUnit.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class MediaSource_SSFFile : public IMediaSource
{
public:
    // Pause of the pump when no channel has a frame to deliver.
    static constexpr int IDLE_SLEEP_MS = 1;

    explicit MediaSource_SSFFile(IMediaSource::TYPE type);
    ~MediaSource_SSFFile() override;

    MediaSource_SSFFile(const MediaSource_SSFFile&) = delete;
    MediaSource_SSFFile& operator=(const MediaSource_SSFFile&) = delete;

    bool Open(OPENPARAM* param) override;
    bool StartRead() override;
    bool EndRead() override;
    bool Destroy() override;
    int requestTimeGoto(int year, int month, int day, int hour, int minute, int second, bool dst) override;
    // Requests that only a recorder answers have empty bodies here: a file source has nothing to send.
    void requestTimetable(int) override {}
    void requestEvtLog(int, int, int) override {}
    long long getFirstTime() override { return 0; }
    long long getLastTime() override { return 0; }
    int requestPBGotoFirst() override;
    int requestPBGotoLast() override;
    int requestPBGotoFirst(unsigned int) override { return 0; }
    int requestPBGotoLast(unsigned int) override { return 0; }
    int requestPBFFStep() override { return 0; }
    int requestPBBWStep() override { return 0; }
    void requestPBPause() override;
    void requestPBContinue() override;
    int requestPBFW(int relative, int year, int month, int day, int hour, int minute, int second) override;
    int requestPBRW(int relative, int year, int month, int day, int hour, int minute, int second) override;
    int requestPBChangeSpeed(int speedIndex, int relative, int year, int month, int day, int hour, int minute,
                             int second, bool dst) override;
    void* getRawSocket() override { return nullptr; }
    bool getIsEndOfFile(int channel) override;
    void requestNextFile(int) override {}
    void getPlayMode(IMediaSource::PLAYMODE& mode) override;
    void getSpeed(int& speedIndex) override;
    void changeStreamNum(int, int) override {}
    void changeStreamNum(int, int, int, int, int) override {}
    int getStreamNum(int) override { return 1; }
    void setStreamNum(int, int) override {}
    void requestCalendar(int) override {}
    bool requestPTZ(int, PTZCMD::CMD, int, int, bool) override { return false; }
    bool requestRelay(int, int, bool) override { return false; }
    void requestStream(unsigned long long, unsigned long long, int, int) override {}
    bool isDisconnected() override { return false; }
    bool requestPauseContinue(int channel, bool resume) override;
    bool getPauseContinue(int channel) override;
    void setEnableTwowayAudio(bool, int) override {}
    void sendTwowayAudio(const char*, int, int) override {}
    void openVideoMask(unsigned long long mask, int date, int time) override;
    void closeVideoMask(unsigned long long) override {}
    bool getIsAllVideoClosed() override;
    bool getOldestRecordedTime(int& date, int& time) override;
    bool getLatestRecordedTime(int& date, int& time) override;
    void addRecordDateInfo(int, int, int, int) override {}
    void addSnapshot(int, int, int, bool, int) override {}
    void requestRecordDateInfo() override {}
    void requestSnapshot() override {}
    int getSnapshotQueueCount() override { return 0; }
    int getRecordDateInfoQueueCount() override { return 0; }
    void requestFileIndex(int, int) override {}
    int getLoginResult() override { return 0; }
    void requestXmlString(int, char*, int) override {}
    void initialize(QString) override {}
    void fillFileListThreadFnc() override;

    // The first reader of that channel, or null.
    SSFFileUnit* getUnitByCh(int channel);
    IMediaSource::TYPE sourceType() const { return m_type; }
    size_t readerCount() const { return m_readers.size(); }
    // True while the pump thread runs its loop (for owners that wait for the scan to finish).
    bool isPumpRunning() const { return m_pumpRunning.load(); }

    // Text of the notice for data files whose index is missing or cannot be read.
    static const char* const NO_INDEX_TEXT;

private:
    // Holds the pump off between two deliveries while a control operation repositions readers,
    // so that no frame of the old position arrives after the replay notices.
    class PumpPause
    {
    public:
        explicit PumpPause(MediaSource_SSFFile& source);
        ~PumpPause();

    private:
        MediaSource_SSFFile& m_source;
    };

    void fillFileList(const std::string& path);
    void scanFolder(const std::string& folder, std::string* passwordText, std::string* indexText);
    void scanSingleFile(const std::string& path, std::string* passwordText, std::string* indexText);
    void reportStatus(int code, const std::string& text);
    void startPump();
    void doRead();
    SSFFileUnit* chooseReader(bool earliest);
    // Clears the reading flags, applies the operation to each reader, sends the notice for each
    // and sets the flags again, all under the control lock with the pump held off.
    void reposition(const std::function<void(SSFFileUnit&)>& operation, int notice);
    void joinThreads();

    const IMediaSource::TYPE m_type;
    OPENPARAM m_param;
    std::vector<std::unique_ptr<SSFFileUnit>> m_readers;
    std::atomic<int> m_speedIndex{SSFFileUnit::SPEED_NORMAL};
    std::atomic<int> m_playMode{IMediaSource::PLAY_FORWARD};

    std::atomic<bool> m_pumpRunning{false};
    std::atomic<bool> m_scanAllowed{false};
    // Orders the scan's start of the pump against EndRead and Destroy.
    std::mutex m_threadLock;
    std::thread m_scanThread;
    std::thread m_pumpThread;

    std::recursive_mutex m_controlLock;
    // Held by the pump across one delivery; taken by control operations before the control lock.
    std::recursive_mutex m_pumpLock;
    std::atomic<int> m_controlWaiting{0};
    // Guards the start position, which openVideoMask may change while the pump starts.
    std::mutex m_startLock;
};
