// Construction, wiring, the frame queue and the control operations of the decode item.
#include "CVideoDecodeItem.h"
#include "CThreadLedger.h"
#include "CThreadPriority.h"

#include "ISite.h"
#include "IVCodec.h"
#include "UCThermalImaging.h"

#include <boost/date_time/gregorian/gregorian_types.hpp>

// Frames enter frameQueue through readStream or readStreamNoSkip on the caller's thread, and the
// thread that Initialize spawns runs DoDecode. Each group of shared data has its own mutex (queue,
// times, callbacks, export, resize), while flags and counters are atomics. Both stopFlag and
// stopReadStream start true, so frames are destroyed on arrival until Initialize clears them.
// Ending takes two steps: End raises stopFlag and wakes the thread, then Destroy joins it and
// frees what it used.
CVideoDecodeItem::CVideoDecodeItem(int channel, void* site, OPENSITEPARAM& param, bool freeRun)
    : playTime(boost::posix_time::not_a_date_time),
      nextPlayTime(boost::posix_time::not_a_date_time),
      channel(channel),
      site(static_cast<ISite*>(site)),
      siteParam(param),
      engineSettings(param.engineSettings ? param.engineSettings : std::make_shared<const EngineSettings>()),
      frameSettings(engineSettings),
      exportTime(boost::posix_time::not_a_date_time),
      freeRun(freeRun)
{
}

CVideoDecodeItem::~CVideoDecodeItem()
{
    // The owner calls End and Destroy first; this only makes sure no thread, codec or writer outlives us.
    if (decodeThread.joinable() || codec || exporter) {
        // End has to come first, since Destroy joins a thread that leaves only once it has been
        // asked to.
        End();
        Destroy();
    }
    // Destroy keeps the converter, so it lives until here, after the join; lastPicture may point
    // into its buffer.
    delete thermal;
}

void CVideoDecodeItem::setEndVideoDecodeCallback(ChannelCallback callback)
{
    // Takes no lock, unlike the two setters below, so it has to be set before the decode thread
    // starts.
    endVideoDecodeCallback = std::move(callback);
}

void CVideoDecodeItem::setEmptyDataCallback(ChannelCallback callback)
{
    std::lock_guard<std::mutex> lock(callbackMutex);
    emptyDataCallback = std::move(callback);
}

void CVideoDecodeItem::setDataEndedCallback(DataEndedCallback callback)
{
    std::lock_guard<std::mutex> lock(callbackMutex);
    dataEndedCallback = std::move(callback);
}

void CVideoDecodeItem::Initialize(GetTimeCallback getTime, SetTimeCallback setTime)
{
    // A running thread keeps its clock callbacks, which are read without a lock. The thread stays
    // joinable after End, so starting again needs Destroy first.
    if (!decodeThread.joinable()) {
        getTimeCallback = std::move(getTime);
        setTimeCallback = std::move(setTime);
    }
    // Before the thread runs: another channel's first picture may start the clock meanwhile.
    clockUnstarted.store(clockStopped());
    refilling.store(false);
    // Cleared before the spawn, or the new thread could find the stop request of an earlier run.
    stopFlag.store(false);
    pauseContinue.store(false);
    stopReadStream.store(false);
    joinThreadShare();
    if (!decodeThread.joinable())
        decodeThread = CThreadLedger::spawn(CThreadLedger::Decode, [this] {
            // Before the codec opens, so that its threads and the scaler's are bulk work too.
            CThreadPriority::setBulkWork();
            DoDecode();
        });
}

void CVideoDecodeItem::Initialize()
{
    Initialize(GetTimeCallback(), SetTimeCallback());
}

void CVideoDecodeItem::setIsPB(bool playback)
{
    isPB.store(playback);
    // Live play lowers the capacity from 60 to 30, which moves the resume level from below 20
    // frames to below 10. Switching playback on leaves the capacity as it is.
    if (!playback)
        queueCapacity.store(LIVE_QUEUE_CAPACITY);
}

void CVideoDecodeItem::setPlayMode(IMediaSource::PLAYMODE mode)
{
    playMode.store(static_cast<int>(mode));
    // Counted after the mode is stored, so whoever reads the new count also sees the new mode. A
    // hold noted under the old count no longer reports as waiting in getTimes.
    modeChanges.fetch_add(1);
}

void CVideoDecodeItem::setSpeed(int speedIndex)
{
    speed.store(speedIndex);
}

void CVideoDecodeItem::showTxSpeed(bool show, bool* target)
{
    txSpeedFlag = show;
    txSpeedTarget = target;
}

void CVideoDecodeItem::setDecodeResize(bool enable, int width, int height)
{
    std::lock_guard<std::mutex> lock(resizeMutex);
    decodeResize = enable;
    resizeWidth = width;
    resizeHeight = height;
}

void CVideoDecodeItem::setVideoTitle(std::string title)
{
    std::lock_guard<std::mutex> lock(exportMutex);
    videoTitle = std::move(title);
}

void CVideoDecodeItem::setEngineSettings(std::shared_ptr<const EngineSettings> settings)
{
    // With this and the constructor's default, the settings pointer is never null for its readers.
    if (!settings)
        settings = std::make_shared<const EngineSettings>();
    std::atomic_store(&engineSettings, std::move(settings));
}

std::shared_ptr<const EngineSettings> CVideoDecodeItem::getEngineSettings() const
{
    return std::atomic_load(&engineSettings);
}

int CVideoDecodeItem::checkBufferStatus()
{
    int queued = 0;
    long long bytes = 0;
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        queued = static_cast<int>(frameQueue.size());
        bytes = queueBytesLocked();
    }
    const int capacity = queueCapacity.load();
    // Either limit is enough to pause, but resuming needs both low. With capacity 60, 60 frames or
    // 8 MiB give 1, 19 frames under a third of 8 MiB give 2, and 20 frames give 0 with
    // pauseContinue left unchanged. The gap keeps the channel from switching back and forth at one
    // level.
    if (queued >= capacity || bytes >= QUEUE_BYTES) {
        pauseContinue.store(false);
        return 1;
    }
    if (queued < capacity / 3 && bytes < QUEUE_BYTES / 3) {
        pauseContinue.store(true);
        return 2;
    }
    return 0;
}

void CVideoDecodeItem::readStreamNoSkip(READVSTREAM* frame)
{
    queueFrame(frame, false);
}

void CVideoDecodeItem::readStream(READVSTREAM* frame)
{
    queueFrame(frame, true);
}

void CVideoDecodeItem::queueFrame(READVSTREAM* frame, bool skipAtCapacity)
{
    // Ownership is taken before any test, so each early return destroys the frame.
    std::unique_ptr<READVSTREAM> owned(frame);
    if (!owned || stopFlag.load() || stopReadStream.load())
        return;
    std::lock_guard<std::mutex> lock(queueMutex);
    if (refilling.load()) {
        // After a clear, decoding starts again at a key frame.
        if (static_cast<int>(frameQueue.size()) >= queueCapacity.load() / 2 || owned->keyFrame == 0)
            return;
        refilling.store(false);
    }
    if (!admitLocked(*owned))
        return;
    frameQueue.push_back(std::move(owned));
    // The frame that fills the queue is still kept. Later ones are dropped until a key frame
    // arrives with the queue below half: at capacity 60 it is taken at 29 queued frames, not at
    // 30.
    if (skipAtCapacity && static_cast<int>(frameQueue.size()) >= queueCapacity.load())
        refilling.store(true);
    queueCondition.notify_all();
}

void CVideoDecodeItem::clearVBuffer()
{
    std::lock_guard<std::mutex> lock(queueMutex);
    // Takes timeMutex while queueMutex is held; code that nests them the other way round could
    // deadlock.
    setNextPlayTime(Time(boost::posix_time::not_a_date_time));
    refilling.store(true);
    // A frame taken before the clear carries the old count, which tells that its position is no
    // longer current.
    ++clearCount;
    const bool hadFrames = !frameQueue.empty();
    frameQueue.clear();
    if (hadFrames)
        queueCondition.notify_all();
}

void CVideoDecodeItem::setStopReadStream(bool stop)
{
    std::lock_guard<std::mutex> lock(queueMutex);
    stopReadStream.store(stop);
    // Set for stopping and resuming alike, so reading picks up at a key frame; frames already
    // queued stay.
    refilling.store(true);
}

void CVideoDecodeItem::resetPlayTime()
{
    // Asked before timeMutex is taken, so the clock callback runs without that lock.
    clockUnstarted.store(clockStopped());
    std::lock_guard<std::mutex> lock(timeMutex);
    playTime = Time(boost::posix_time::not_a_date_time);
    relativeTime = 0;
}

bool CVideoDecodeItem::clockStopped() const
{
    // Without a clock callback the clock counts as running.
    return getTimeCallback && getTimeCallback().is_not_a_date_time();
}

CVideoDecodeItem::Time CVideoDecodeItem::getPlayTime()
{
    std::lock_guard<std::mutex> lock(timeMutex);
    return playTime;
}

CVideoDecodeItem::Time CVideoDecodeItem::getNextPlayTime()
{
    std::lock_guard<std::mutex> lock(timeMutex);
    return nextPlayTime;
}

unsigned int CVideoDecodeItem::getRelativeTime()
{
    std::lock_guard<std::mutex> lock(timeMutex);
    return relativeTime;
}

void CVideoDecodeItem::getTimes(Time* play, Time* next, bool* waiting)
{
    std::lock_guard<std::mutex> lock(timeMutex);
    if (play)
        *play = playTime;
    if (next)
        *next = nextPlayTime;
    if (waiting)
        *waiting = holding && holdingChange == modeChanges.load();
}

void CVideoDecodeItem::setNextPlayTime(const Time& time)
{
    std::lock_guard<std::mutex> lock(timeMutex);
    nextPlayTime = time;
    holding = false;
}

bool CVideoDecodeItem::setImageCapture()
{
    captureRequested.store(true);
    std::lock_guard<std::mutex> lock(queueMutex);
    // Live play needs only an open codec, while playback also needs a picture already shown or a
    // frame still queued.
    const bool served = hasCodec.load() && (!isPB.load() || hasPicture.load() || !frameQueue.empty());
    // A caller told no saves a grab of the tile itself; a late capture would be a second file.
    if (!served)
        captureRequested.store(false);
    else
        queueCondition.notify_all();
    return served;
}

void CVideoDecodeItem::setTrackingArea(int, int, int, int, int)
{
}

void CVideoDecodeItem::End()
{
    stopFlag.store(true);
    leaveThreadShare();
    {
        // Waits for a call in progress: none reaches the site after this.
        std::lock_guard<std::mutex> lock(callbackMutex);
        emptyDataCallback = nullptr;
        dataEndedCallback = nullptr;
    }
    // Taking the lock after raising stopFlag means a thread that has just tested the flag under it
    // is already waiting, and so gets the notification.
    std::lock_guard<std::mutex> lock(queueMutex);
    queueCondition.notify_all();
}

void CVideoDecodeItem::Destroy()
{
    if (decodeThread.joinable())
        decodeThread.join();
    decodeThread = std::thread();
    {
        std::lock_guard<std::mutex> lock(exportMutex);
        releaseExporter();
    }
    // Closed only after the join, because the decode thread uses the codec without a lock.
    if (codec) {
        closeCodec();
        hasPicture.store(false);
    }
    clearVBuffer();
}

int CVideoDecodeItem::getQueueCount()
{
    std::lock_guard<std::mutex> lock(queueMutex);
    return static_cast<int>(frameQueue.size());
}

int CVideoDecodeItem::getAveFps(int value, bool reset)
{
    // Returns before reset is looked at, so a zero never clears the history.
    if (value == 0)
        return 0;
    if (reset)
        fpsHistory.clear();
    fpsHistory.push_back(value);
    while (fpsHistory.size() > 10)
        fpsHistory.pop_front();
    long long sum = 0;
    for (int v : fpsHistory)
        sum += v;
    // Kept signed: dividing by the unsigned size would turn a negative sum into a huge number.
    const long long count = static_cast<long long>(fpsHistory.size());
    // Rounded down, also for negative sums.
    long long mean = sum / count;
    // Division truncates toward zero: a sum of -7 over 2 values gives -3, corrected here to -4.
    if (sum % count != 0 && sum < 0)
        --mean;
    return static_cast<int>(mean);
}

void CVideoDecodeItem::setEditResousion(int& width, int& height)
{
    // Only these two sizes are widened, to 2560x1440 and 1920x1080; the height and other sizes
    // stay unchanged.
    if (width == 1280 && height == 1440)
        width = 2560;
    else if (width == 960 && height == 1080)
        width = 1920;
}

CVideoDecodeItem::Time CVideoDecodeItem::frameTime(int date, int time, int millisecond)
{
    if (date == 0)
        return Time(boost::posix_time::not_a_date_time);
    try {
        // Both numbers pack their parts as pairs of decimal digits, the year taking four: time
        // 143005 splits into 14 hours, 3005 / 100 = 30 minutes and 5 seconds.
        const boost::gregorian::date day(date / 10000, date % 10000 / 100, date % 100);
        return Time(day, boost::posix_time::hours(time / 10000) + boost::posix_time::minutes(time % 10000 / 100)
                             + boost::posix_time::seconds(time % 100)
                             + boost::posix_time::milliseconds(millisecond));
    } catch (const std::exception&) {
        // Reached when the date constructor throws, as for month 13. The time parts are not
        // range-checked: hour 24 runs on into the next day.
        return Time(boost::posix_time::not_a_date_time);
    }
}
