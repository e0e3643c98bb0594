// The player's site: plays one backup recording (a folder of .ssf files or one file) through the
// backup-file media source, one decode item per open channel, a play clock with its own thread
// and an audio thread that decodes the sound of every channel. The work is spread over files by
// job: opening and teardown, frame routing, play controls and clock, and sound.
#pragma once

#include "ISite.h"
#include "OPENPARAM.h"
#include "OPENSITEPARAM.h"
#include "SiteControlStrand.h"
#include "SiteRecords.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <thread>

class CVideoDecodeItem;
class IACodec;
class IMediaSource;

class CSSFFileSite : public ISite
{
public:
    using Time = boost::posix_time::ptime;

    static constexpr int MAX_CHANNELS = 64;
    static constexpr int AUDIO_SLOTS = 65;
    static constexpr int SPEED_COUNT = 15;
    static constexpr int SPEED_PAUSE = 7;
    static constexpr int SPEED_NORMAL = 8;
    static constexpr int SPEED_REVERSE = 6;
    static const int SPEED_FACTOR[SPEED_COUNT];
    static constexpr int CLOCK_TICK_MS = 10;
    // The clock is pulled to the channels only when it is further away from them than this.
    static constexpr long long CLOCK_PULL_LIMIT_MS = 3000;
    // Sound blocks kept at most (about 40 ms each); the oldest go first.
    static constexpr std::size_t AUDIO_QUEUE_LIMIT = 250;
    // Sound this far behind the play clock is not worth playing any more.
    static constexpr long long AUDIO_LATE_LIMIT_MS = 1000;
    // Every decoded sound block is signed 16-bit PCM, whatever the recording's header states.
    static constexpr int PCM_BITS = 16;

    // Where the site is in its life; teardown steps out of this order are refused or completed.
    enum class State { Closed, Open, Ending };

    CSSFFileSite(ISite::MODEL model, ISite::SITE_TYPE siteType);
    ~CSSFFileSite() override;

    CSSFFileSite(const CSSFFileSite&) = delete;
    CSSFFileSite& operator=(const CSSFFileSite&) = delete;

    // Lifecycle (CSSFFileSiteOpen.cpp).
    void Initialize(INetworkService* service) override;
    // 0, or -1 when the site is not open or the call comes from one of the site's own threads.
    int EndRead() override;
    void Destroy() override;
    // 0, or -1 when the site is already open (it must be ended and destroyed first).
    int Open(OPENSITEPARAM* param) override;
    int Reopen() override;

    // Controls, clock and play time (CSSFFileSiteControl.cpp). A control is checked and answered
    // at once; the readers move afterwards on the site's control strand, in the order asked.
    int requestTimeGoto(int year, int month, int day, int hour, int minute, int second, bool dst) override;
    bool getLastTimeGoto(int* year, int* month, int* day, int* hour, int* minute, int* second) override;
    bool getPlayTime(int* year, int* month, int* day, int* hour, int* minute, int* second) override;
    bool getPlayTime(int* date, int* time) override;
    bool getPlayTimeByChannel(int channel, int* year, int* month, int* day, int* hour, int* minute,
                              int* second) override;
    bool getPlayTimeByChannel(int channel, int* date, int* time) override;
    int requestPBFW() override;
    int requestPBRW() override;
    int requestPBFFStep() override;
    int requestPBBWStep() override;
    int requestPBChangeSpeed(int speedIndex, bool flag) override;
    void requestPBPause() override;
    void requestPBContinue() override;
    ISite::PLAYMODE getPlayMode(ISite::PLAYMODE& mode) override;
    int getSpeed(int& speedIndex) override;
    bool getPlayTime2(int* year, int* month, int* day, int* hour, int* minute, int* second, int* millisecond,
                      int* relativeTime) override;
    bool getNextPlayTime(int* year, int* month, int* day, int* hour, int* minute, int* second, int* millisecond,
                         int* relativeTime) override;

    // Channels and forwarding (CSSFFileSiteOpen.cpp, CSSFFileSite.cpp).
    void reqTimetable(int value) override;
    bool getTimetable(void* buffer) override;
    void changeStreamNum(int stream, int channel, int date, int time) override;
    int getStreamNum(int channel) override;
    void setStreamNum(int stream, int channel) override;
    void reqCalendar(int) override {}
    bool getCalendar(void* buffer) override;
    int getCalendarCamTotalCnt() override;
    void closeChannel(int channel) override;
    void openChannel(int, int, int) override {}
    void closeChannelMask(unsigned long long mask) override;
    void openChannelMask(unsigned long long mask, int date, int time) override;
    bool isDisconnectedAll() override;
    bool requestPTZ(int channel, PTZCMD::CMD command, int value1, int value2, bool flag) override;
    bool requestRelay(int relay, int value, bool flag) override;
    void enablePTZ(bool) override {}
    void showTxSpeed(bool show, bool* target) override;
    void startExport(std::wstring path, int channel, int fileType, bool freeRun) override;
    void stopExport(int channel) override;
    bool isStartExport(int channel) override;
    std::wstring exportErrorText(int channel) override;
    bool exportWroteFile(int channel) override;
    void requestStream(unsigned long long mask, unsigned long long option, int date, int time) override;
    bool isDisconnected() override;
    int getRelayInfo() override;
    void requestPauseContinue(int, bool) override {}
    void setStopReadStream(int, bool) override {}
    void clearVBuffer() override;
    void startAudio(int) override {}
    void stopAudio(int) override {}
    void setEnableAudio(bool) override {}
    void setEnableTwowayAudio(bool, int) override {}
    void getEnableTwowayAudio(bool&, int&) override {}
    void sendTwowayAudio(const char*, int, int) override {}
    bool getOldestRecordedTime(int& date, int& time) override;
    bool getLatestRecordedTime(int& date, int& time) override;
    void addSnapshot(int, int, int, bool, int) override {}
    void addRecordDateInfo(int channel, int date, int time, int value) override;
    void prepareSnapshot() override {}
    void prepareRecordDateInfo() override {}
    void requestSnapshot() override;
    void requestRecordDateInfo() override;
    bool getIsAllVideoClosed() override;
    OPENSITEPARAM* getOpenSiteParam() override;
    void setOpenSiteParam(OPENSITEPARAM*) override {}
    int getSnapshotQueueCount() override;
    int getRecordDateInfoQueueCount() override;
    void destroySnapshotSource() override;
    void destroyRecordDateInfoSource() override;
    void setResizeDisplay(bool enable, int channel, int width, int height) override;
    bool setImageCapture(int channel) override;
    void setMustReceived(int, bool) override {}
    bool getMustReceived(int) override { return true; }
    bool checkPermission(ISite::PERMISSION permission, long long& out) override;
    void setLiveStorage(std::wstring path, bool enable, bool iFrameOnly) override;
    bool isLiveStorage() override;
    void setDetectionArea(int channel, std::string area, int rows, int columns) override;
    void setEngineSettings(std::shared_ptr<const EngineSettings> settings) override;
    std::shared_ptr<const EngineSettings> getEngineSettings() const { return std::atomic_load(&engineSettings); }
    void setTrackingArea(int channel, int a, int b, int c, int d) override;

    // Callbacks of the media source (CSSFFileSiteRouting.cpp).
    void readVStream(READVSTREAM* frame) override;
    void readReplayCallback(int code, int channel, int flag) override;
    void readTimetable(TIMETABLEDATA* table) override;
    void readCalendar(CALENDARDATA* calendar) override;
    void recvControlResult(int result) override;

    // Sound (CSSFFileSiteAudio.cpp).
    void readAStream(READASTREAM* frame) override;
    void DoADocode() override;

    // The play clock, bound into every decode item.
    Time getGlobalTime();
    void setGlobalTime(Time time);
    void increaseGlobalTime(int milliseconds);

    // For owners and tests that watch the site.
    State state() const;
    int getModel() const { return model; }
    int getSiteType() const { return siteType; }
    std::size_t getAudioQueueCount();
    int getVideoQueueCount(int channel);
    bool hasDecodeItem(int channel);
    // The time of the channel's last picture and of the frame it waits with, read at once, and
    // whether that frame waits for the clock in the play mode set last (no picture on its way);
    // false without a decode item.
    bool getChannelTimes(int channel, Time* playTime, Time* nextTime, bool* waiting = nullptr);
    bool isClockRunning();
    bool isAudioThreadRunning();
    unsigned long long getSourceMask() const { return sourceMask.load(); }
    unsigned long long getSiteMask() const { return siteMask.load(); }
    // With at most `channels` channels open, channels whose pictures have at least `pixels`
    // pixels decode on frame threads at normal forward play (pixels 0: never). Read when a
    // channel's decode item is made.
    static constexpr int FRAME_THREAD_CHANNELS = 2;
    static constexpr int FRAME_THREAD_PIXELS = 1920 * 1088 + 1;
    void setFrameThreadLimits(int channels, int pixels)
    {
        frameThreadChannels.store(channels);
        frameThreadPixels.store(pixels);
    }
    // Whether the channel's codec was opened for frame threads.
    bool decodesOnFrameThreads(int channel);
    // Decoder threads the channel's codec was given (0 without one): its share of the play's.
    int getDecodeThreads(int channel);
    // Waits until every control asked for so far has moved the readers.
    void waitForControls() { controls.drain(); }
    // Where the readers last went on from: a seek's target, or the picture a turn or speed change
    // found on screen (invalid before the site opened).
    Time getMovedTo();
    // Called on the control strand before each control moves the readers (none: nothing); lets
    // a test hold the repositioning.
    void setControlGate(std::function<void()> gate);

private:
    // Marks the current thread as running one of this site's callbacks, for the teardown checks.
    class CallbackScope
    {
    public:
        explicit CallbackScope(const CSSFFileSite* site);
        ~CallbackScope();
        CallbackScope(const CallbackScope&) = delete;
        CallbackScope& operator=(const CallbackScope&) = delete;

    private:
        const CSSFFileSite* previous;
    };

    using ItemPtr = std::shared_ptr<CVideoDecodeItem>;
    // A queued sound block with its own payload.
    using AudioFrame = std::unique_ptr<READASTREAM>;

    // Opening and channels.
    void createDecodeItem(int channel);
    ItemPtr itemAt(int channel);
    void setItem(int channel, ItemPtr item);
    void fillSourceParam();
    void destroySource(IMediaSource*& source, std::recursive_mutex& lock);
    // Refuses teardown from inside a callback that runs on one of the site's own threads.
    bool calledFromSiteThread(const char* operation) const;

    // Routing, on the decode threads.
    void endVideoDecode(int channel);
    void emptyDataCallback(int channel);
    // True once the channel's reader has passed its last frame (or there is none).
    bool channelDataEnded(int channel);
    // Tells the opener once that the channel's last picture has been handed over.
    void reportDataEnd(int channel);

    // Clock.
    void startGlobalTime();
    void stopGlobalTime();
    void checkGlobalTime();
    void resetDecodeItems();
    // Forgets every item's pacing and queue without touching the readers.
    void emptyDecodeQueues();
    // Stops the clock once the queues were emptied; the items start it again at their next picture.
    void stopClock();
    // Forgets the item's pacing and queue, and lets its reader go on if a full queue paused it.
    void resetDecodeItem(int channel, CVideoDecodeItem& item);
    // The bodies of the controls, run on the control strand. `before` is the play mode the
    // control found when it was asked; `asked` is the control's number from askControl.
    void timeGotoNow(const Time& target, unsigned long long generation, bool dst);
    void playFrom(unsigned long long asked, bool forward, int before);
    // Sends the readers on from the picture on screen in the direction, the items held and emptied
    // and the clock stopped.
    void turnReaders(bool forward, int before);
    void stepNow(unsigned long long asked, bool forward, int before);
    void changeSpeedNow(unsigned long long asked, int index, bool flag, int before, int current);
    void continueNow(unsigned long long asked, int before);
    // Sets the mode and speed a control ends in at once, for the queries, and numbers it; the
    // play mode found before is given back.
    unsigned long long askControl(const std::function<void()>& set, int* before);
    // Sets them again once the control ran, unless a later control was asked meanwhile.
    void settleControl(unsigned long long asked, const std::function<void()>& set);
    void playResumed();
    // A direction (FW, RW) or a step that way: set for the queries and queued.
    int askDirection(bool forward, bool step);
    // Queues a control's body on the strand, behind the gate.
    void postControl(std::function<void()> body);
    // Sets the speed index with the play mode and direction it means.
    void applySpeed(int index);
    // Whether a frame of the channel comes from before the last seek asked for (and is dropped).
    bool isStaleFrame(int channel) const;
    void holdDecodeItems();
    void pushToDecodeItems(bool speed, bool mode);
    enum class Pick { Latest, Earliest };
    // The play time of the candidates (channel -1: all), stored in lastPlayTime.
    Time scanPlayTime(int channel, Pick pick, int* relativeTime);
    Time scanNextPlayTime(Pick pick, int* relativeTime);
    bool finishQuery(const Time& time, int* year, int* month, int* day, int* hour, int* minute, int* second,
                     int* millisecond);
    // getNextPlayTime without splitting the answer.
    bool nextPlayTime(Time* out, int* relativeTime);
    // The same, picked as in that play mode.
    bool nextPlayTime(Time* out, int* relativeTime, int mode);
    void noteMovedTo(const Time& time);
    // The same from a packed yyyymmdd and hhmmss.
    void noteMovedTo(int packedDate, int packedTime);
    void keepPreviousPlayTime();
    void setLastPlayTime(const Time& time);
    int factorOf(int speedIndex) const;

    // Sound.
    void clearABuffer();
    void startAudioThread();
    void joinAudioThread();
    void decodeAudio(READASTREAM& frame);
    bool audioIsLate(const READASTREAM& frame);
    void releaseAudioCodecs();

    const int model;
    const int siteType;

    // Auxiliary sources: the file site never creates them, but clears them like its own.
    IMediaSource* timetableSource = nullptr;
    IMediaSource* calendarSource = nullptr;
    IMediaSource* mediaSource = nullptr;
    IMediaSource* snapshotSource = nullptr;
    IMediaSource* recordDateSource = nullptr;
    std::recursive_mutex timetableLock;
    std::recursive_mutex calendarLock;
    std::recursive_mutex snapshotLock;
    std::recursive_mutex recordDateLock;
    std::mutex sourceLock;
    // Shared by decode threads while they call into the source; exclusive while it goes away.
    std::shared_mutex sourceUseLock;

    std::atomic<int> reverseFlag{0};
    std::mutex queryLock;          // lastPlayTime, previousPlayTime, lastGotoTime, movedTo
    Time lastPlayTime;
    Time previousPlayTime;
    Time lastGotoTime;
    // Where the open, the last seek or the last turn sent the readers: a turn that finds no
    // picture on screen goes on from there.
    Time movedTo;

    OPENPARAM sourceParam;
    std::recursive_mutex clockLock; // globalTime, globalTimeSet
    Time globalTime;
    // When globalTime was last set: a tick adds only the time since then.
    std::chrono::steady_clock::time_point globalTimeSet;
    OPENSITEPARAM siteParam;
    // What the decode items are given: the site's parameters with the video callback wrapped.
    OPENSITEPARAM itemParam;
    // What the decode items read: std::atomic_load/store; given to an item under its channel lock.
    std::shared_ptr<const EngineSettings> engineSettings;

    std::mutex tableLock;          // timetable, calendar
    TIMETABLEDATA timetable;
    CALENDARDATA calendar;
    OPENSITEPARAM::TimetableCallback timetableCallback;
    OPENSITEPARAM::CalendarCallback calendarCallback;

    std::atomic<bool> closing{true};
    std::atomic<bool> destroyed{true};
    std::atomic<unsigned long long> siteMask{0};
    std::atomic<int> frameThreadChannels{FRAME_THREAD_CHANNELS};
    std::atomic<int> frameThreadPixels{FRAME_THREAD_PIXELS};
    std::atomic<unsigned long long> sourceMask{0};

    std::mutex clockThreadLock;    // the clock thread handle
    std::thread clockThread;
    std::atomic<std::thread::id> clockThreadId{};
    std::mutex clockWaitLock;      // lets a stop wake the clock thread out of its tick
    std::condition_variable clockWake;
    std::atomic<bool> clockStop{false};

    std::mutex exportLock;         // the transfer-speed values
    bool txSpeedSwitch = false;
    bool* txSpeedTarget = nullptr;

    std::array<ItemPtr, MAX_CHANNELS> decodeItems;
    // Guards the slots for the one reader that may not take a channel lock (the replay notice).
    std::mutex slotLock;
    std::atomic<int> speedIndex{SPEED_NORMAL};
    std::atomic<int> playMode{PB_FORWARD};
    // While a step turns the readers the mode query answers the step (-1: answer playMode).
    std::atomic<int> turningFor{-1};
    std::array<std::recursive_mutex, MAX_CHANNELS> channelLocks;

    SiteControlStrand controls;
    std::mutex askLock;            // controlsAsked, and the mode and speed set with it
    unsigned long long controlsAsked = 0;
    std::mutex gateLock;
    std::function<void()> controlGate;
    // Seeks asked for, and the one whose readers moved last: a channel's frames are dropped from
    // the ask until that seek's notice for the channel, so no picture of the old position shows.
    std::atomic<unsigned long long> seekAsked{0};
    std::atomic<unsigned long long> seekMoved{0};
    std::array<std::atomic<unsigned long long>, MAX_CHANNELS> seekNoticed{};
    // A frame was read since the channel's end was last told (or since a seek): its end is due.
    std::array<std::atomic<bool>, MAX_CHANNELS> dataEndDue{};

    // Used only by the audio thread, and by Destroy after it was joined.
    std::array<IACodec*, AUDIO_SLOTS> audioCodecs{};
    std::array<int, AUDIO_SLOTS> audioChannels{};
    std::array<int, AUDIO_SLOTS> audioBits{};
    std::array<int, AUDIO_SLOTS> audioRates{};
    std::array<int, AUDIO_SLOTS> audioTypes{};
    std::thread audioThread;
    std::atomic<std::thread::id> audioThreadId{};
    std::mutex audioLock;
    std::condition_variable audioCondition;
    std::deque<AudioFrame> audioQueue;
    OPENSITEPARAM::AudioCallback audioCallback;

    std::atomic<int> relayInfo{0};
    std::atomic<bool> liveStorage{false};
    std::atomic<bool> decodeItemSwitch{false};
    std::array<int, MAX_CHANNELS> viewWidths{};
    std::array<int, MAX_CHANNELS> viewHeights{};
};
