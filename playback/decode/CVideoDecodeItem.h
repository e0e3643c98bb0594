// The video pipeline of one channel of a file site: a queue of frame records filled from the
// media source's pump thread, and a decode thread that deciphers protected key frames, paces the
// frames against the site's play clock, decodes them to RGBA (or colours thermal frames), runs
// motion detection and hands each picture to the opener's video callback. It also delivers a
// full-size capture picture on request and reports its queue level so that the site can pause
// and resume the channel's reading.
#pragma once

#include "IMediaSource.h"
#include "OPENSITEPARAM.h"
#include "UCMotion.h"

#include <QString>

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ISite;
class IExport;
class IVCodec;
class UCThermalImaging;
class VIDEOSTREAM;

class CVideoDecodeItem
{
public:
    using Time = boost::posix_time::ptime;
    using GetTimeCallback = std::function<Time()>;
    using SetTimeCallback = std::function<void(Time)>;
    using ChannelCallback = std::function<void(int)>;
    using DataEndedCallback = std::function<bool(int)>;

    // Queue level at which the site pauses the channel; it resumes it below a third of it.
    static constexpr int QUEUE_CAPACITY = 60;
    static constexpr int LIVE_QUEUE_CAPACITY = 30;
    // Payload bytes at which the site pauses the channel as well (a stream of large pictures
    // fills memory long before the count); it resumes it below a third of both.
    static constexpr long long QUEUE_BYTES = 8ll << 20;
    // Beyond twice the capacity or the bytes a frame is refused, and the queue starts again at
    // a key frame: a source that does not pause cannot fill memory.
    static constexpr int QUEUE_HARD_FACTOR = 2;
    // How far the display may run ahead of the clock, in microseconds.
    static constexpr long long LEAD_LIMIT_US = 240000;
    static constexpr long long STEP_LEAD_LIMIT_US = 33000;
    // A channel's first picture after a reset takes back a clock started this much ahead of it.
    static constexpr long long START_PULL_LIMIT_MS = 3000;
    // A waiting or paused frame is looked at again after this long.
    static constexpr int WAIT_MS = 10;
    // Protected key frames carry this many enciphered bytes at the start of their payload.
    static constexpr unsigned int PROTECTED_SPAN = 32;
    static constexpr unsigned char PROTECTION_TYPE = 19;

    // site is the owning ISite; param is copied (its videoCallback receives the pictures).
    CVideoDecodeItem(int channel, void* site, OPENSITEPARAM& param, bool freeRun);
    virtual ~CVideoDecodeItem();

    CVideoDecodeItem(const CVideoDecodeItem&) = delete;
    CVideoDecodeItem& operator=(const CVideoDecodeItem&) = delete;

    // Wiring, before Initialize. Both run on the decode thread with no lock of the item held;
    // the empty-queue handler must not call End of its own item.
    void setEndVideoDecodeCallback(ChannelCallback callback);
    void setEmptyDataCallback(ChannelCallback callback);
    // Whether the channel's data have ended, asked when the queue is empty and the codec still
    // holds pictures (frame threads); true lets the decode thread take them out.
    void setDataEndedCallback(DataEndedCallback callback);
    // Stores the clock callbacks, accepts frames and starts the decode thread (once).
    void Initialize(GetTimeCallback getTime, SetTimeCallback setTime);
    void Initialize();

    void setIsPB(bool playback);
    bool getIsPB() const { return isPB.load(); }
    void setPlayMode(IMediaSource::PLAYMODE mode);
    IMediaSource::PLAYMODE getPlayMode() const { return static_cast<IMediaSource::PLAYMODE>(playMode.load()); }
    void setSpeed(int speedIndex);
    int getSpeed() const { return speed.load(); }
    void showTxSpeed(bool show, bool* target);
    // Decode at the tile's size (0, 0: no limit).
    void setDecodeResize(bool enable, int width, int height);
    // Pictures of at least this many pixels decode on frame threads at normal forward play (0:
    // never); read when the codec opens.
    void setFrameThreadPixels(int pixels) { frameThreadPixels.store(pixels); }
    bool decodesOnFrameThreads() const { return frameThreadsChosen.load(); }
    // Decoder threads given to the open codec (0 before it opens): the channel's share of the
    // play's decode threads, taken again at a key frame when the open channels change
    // (CVideoDecodeItemThreads.cpp).
    int getDecodeThreads() const { return codecThreads.load(); }
    void setVideoTitle(std::string title);
    // The settings the decode thread reads from its next frame on (none: the defaults).
    void setEngineSettings(std::shared_ptr<const EngineSettings> settings);
    std::shared_ptr<const EngineSettings> getEngineSettings() const;

    // Frame input (the media source's pump thread, through the site).
    // 1: the queue is full, pause the channel; 2: below a third, resume it; 0: neither.
    int checkBufferStatus();
    // Takes ownership of frame: queues it or destroys it.
    void readStreamNoSkip(READVSTREAM* frame);
    // The same, and a queue that reaches its capacity drops to the next key frame.
    void readStream(READVSTREAM* frame);

    // Control.
    // Empties the queue; frames are then dropped until a key frame.
    void clearVBuffer();
    void setStopReadStream(bool stop);
    bool getIsStopReadStream() const { return stopReadStream.load(); }
    bool getIsPauseContinue() const { return pauseContinue.load(); }
    void setPauseContinue(bool value) { pauseContinue.store(value); }
    void resetPlayTime();
    Time getPlayTime();
    Time getNextPlayTime();
    // Both times read at once, and whether the next frame waits for the clock as paced in the
    // play mode set last: no picture is then on its way (a frame that went before the change may
    // still be decoding).
    void getTimes(Time* play, Time* next, bool* waiting);
    unsigned int getRelativeTime();
    // Asks for a full-size capture picture (videoCallback with capture true). True when one will
    // come: the picture on screen, or the first one decoded when none has been yet.
    bool setImageCapture();
    // Records what the channel plays into path (fileType 1 AVI, anything else MP4); a running
    // export is finished first. freeRun turns pacing off while the export runs.
    void startExport(std::wstring path, int fileType, bool freeRun);
    void stopExport();
    // True while the writer is open; false once a write has failed.
    bool isStartExport();
    // Why the current or last export failed (creating, writing or finishing its file); cleared by
    // the next startExport.
    bool exportHasError();
    QString exportErrorText();
    // Whether the current or last export stored a picture, so that a file holds it.
    bool exportWroteFile();
    // The date and time burnt into AVI pictures, written as the tiles write a picture's time.
    static std::string exportStamp(const Time& t, int dateFormat);
    void setDetectionArea(int channel, std::string area, int rows, int columns);
    void setTrackingArea(int channel, int a, int b, int c, int d);
    // Asks the decode thread to leave; Destroy joins it and frees codec, writer and queue.
    void End();
    void Destroy();

    // Mean of the last ten frame rates (live pacing); 0 for 0, which leaves the history alone.
    int getAveFps(int fps, bool reset);
    // Pictures of two-lens cameras are stored at half width.
    static void setEditResousion(int& width, int& height);
    // Time of a frame record; not-a-date-time for date 0 or no calendar date.
    static Time frameTime(int date, int time, int millisecond);

    int getQueueCount();
    // Payload bytes of the queued frames.
    long long getQueueBytes();
    int getQueueCapacity() const { return queueCapacity.load(); }
    int getChannel() const { return channel; }

private:
    // What the decode thread knows of the picture it last pushed (for captures).
    struct LastPicture
    {
        bool valid = false;
        bool thermal = false;
        unsigned char* image = nullptr; // a thermal picture: the converter's buffer
        int frameWidth = 0;
        int frameHeight = 0;
        int date = 0;
        int time = 0;
        int millisecond = 0;
    };
    enum class Pace { Go, Wait };

    void DoDecode();
    // generation: the clear count the paced frame was taken under.
    Pace pace(const Time& frameTime, unsigned long long generation);
    // Starts the stopped clock at time while generation is the current clear count.
    void setClockIfStopped(const Time& time, unsigned long long generation);
    // Under timeMutex: the next play time (when given) and whether its frame waits, decided with
    // the play mode of the change count given.
    void notePace(const Time* next, Pace decision, unsigned long long change);
    // Decodes the frame (drain: takes a picture the codec still holds, the frame being its unit)
    // and shows what comes out; true when the frame was given to the codec.
    bool decodeFrame(READVSTREAM& frame, const Time& frameTime, std::chrono::steady_clock::time_point taken,
                     bool onePerUnit, bool drain, unsigned long long generation);
    // The phases of decodeFrame. A decoder of the frame's kind and thread share, opened if none.
    void readyCodec(READVSTREAM& frame, bool isThermal, bool drain, int frameWidth, int frameHeight);
    // The picture of a thermal frame or of a unit given to (or drained from) the codec, with its
    // own time in record; false when none came out.
    bool colourThermal(const READVSTREAM& frame, PUSHVIDEO& record);
    // ownSize: the picture is scaled to the frame's own size, not to the view's.
    bool decodeUnit(READVSTREAM& frame, int frameWidth, int frameHeight, bool onePerUnit, bool drain,
                    VIDEOSTREAM& stream, PUSHVIDEO& record, bool& ownSize);
    // Starts the clock at the picture and keeps it for captures; false when its position was
    // cleared meanwhile.
    bool notePicture(const PUSHVIDEO& record, const Time& shown, bool isThermal, int frameWidth, int frameHeight,
                     unsigned long long generation);
    // The picture to the export and the video callback.
    void handOver(const READVSTREAM& frame, PUSHVIDEO& record, VIDEOSTREAM& stream, bool isThermal, int frameWidth,
                  int frameHeight, bool ownSize, std::chrono::steady_clock::time_point taken);
    // At the first picture since a reset that found the clock stopped: starts the clock for play,
    // or takes it back to this picture.
    void startClock(const Time& shown, unsigned long long generation);
    // Whether the site's clock is stopped now.
    bool clockStopped() const;
    // Frame threads (CVideoDecodeItemInFlight.cpp): only normal forward play may show pictures
    // a few units late; the units still in flight go back to the queue, in front, when each must
    // give its own picture at once, and are drained when the channel's data end.
    bool onePicturePerUnit() const;
    // The time of the next picture to show: the first one in flight, else the head frame's.
    Time nextPictureTime(const Time& headTime) const;
    void keepInFlight(std::unique_ptr<READVSTREAM> frame, unsigned long long generation);
    // Under queueMutex. current (if any) goes back in front of the queue, the units in flight
    // before it.
    void giveBackInFlight(std::unique_ptr<READVSTREAM> current);
    bool dataEnded();
    bool decipher(READVSTREAM& frame);
    void openCodec(const READVSTREAM& frame);
    // Thread share (CVideoDecodeItemThreads.cpp): whether a frame of this size decodes on frame
    // threads, the decoder threads a codec opened for it now gets, and the play's count of
    // channels this item is in while its thread may decode.
    bool frameThreadsFor(const READVSTREAM& frame) const;
    int decodeThreadsFor(const READVSTREAM& frame) const;
    void joinThreadShare();
    void leaveThreadShare();
    // Under queueMutex: whether the frame may be queued (false: refused beyond the hard bound).
    bool admitLocked(const READVSTREAM& frame);
    // Both frame inputs; skipAtCapacity: a full queue drops to the next key frame.
    void queueFrame(READVSTREAM* frame, bool skipAtCapacity);
    long long queueBytesLocked() const;
    void closeCodec();
    void viewSize(int frameWidth, int frameHeight, int* width, int* height);
    void pacedLive(const READVSTREAM& frame, int frameWidth, std::chrono::steady_clock::time_point taken);
    void serveCapture();
    // Waits up to milliseconds, returning early when the item ends.
    void pause(int milliseconds);
    void setNextPlayTime(const Time& time);

    void framePostProcessing(PUSHVIDEO* record);
    void putExport(VIDEOSTREAM* stream, bool ownSize);
    void makeDetectionArea(int width, int height, bool force);
    // Closes and destroys the writer, keeping its error; under exportMutex.
    void releaseExporter();

    IVCodec* codec = nullptr;
    unsigned int codecKind = 0; // the READVSTREAM codec flag the open codec was made for
    std::thread decodeThread;
    std::deque<std::unique_ptr<READVSTREAM>> frameQueue;
    std::mutex queueMutex;
    std::mutex exportMutex;
    std::atomic<int> decodedWidth{0};
    std::atomic<int> decodedHeight{0};
    std::atomic<bool> stopFlag{true};
    std::condition_variable queueCondition;
    bool txSpeedFlag = false;
    bool* txSpeedTarget = nullptr;
    std::mutex timeMutex;           // playTime, nextPlayTime, relativeTime, holding, holdingChange
    Time playTime;
    Time nextPlayTime;
    unsigned int relativeTime = 0;
    bool holding = false;           // the frame of nextPlayTime waits for the clock
    unsigned long long holdingChange = 0; // modeChanges when that was decided
    std::atomic<unsigned long long> modeChanges{0}; // setPlayMode calls
    GetTimeCallback getTimeCallback;
    SetTimeCallback setTimeCallback;
    std::atomic<bool> refilling{false};
    std::atomic<bool> isPB{false};
    std::atomic<int> playMode{0};
    std::atomic<int> speed{0};
    const int channel;
    std::atomic<bool> pauseContinue{false};
    std::atomic<bool> stopReadStream{true};
    ChannelCallback endVideoDecodeCallback;
    std::mutex callbackMutex;       // emptyDataCallback, dataEndedCallback and their calls
    ChannelCallback emptyDataCallback;
    DataEndedCallback dataEndedCallback;
    ISite* const site;
    const OPENSITEPARAM siteParam;
    // Swapped by any thread with std::atomic_store; the decode thread takes it once per frame
    // into frameSettings, which only it touches.
    std::shared_ptr<const EngineSettings> engineSettings;
    std::shared_ptr<const EngineSettings> frameSettings;
    std::mutex resizeMutex;         // decodeResize, resizeWidth, resizeHeight
    bool decodeResize = true;
    int resizeWidth = 0;
    int resizeHeight = 0;
    // exporter, exportTime, exportError, exportWrote, exportPicture: exportMutex
    IExport* exporter = nullptr;
    Time exportTime;
    QString exportError;
    bool exportWrote = false;
    std::vector<unsigned char> exportPicture;
    std::atomic<bool> exporting{false}; // a writer exists: decode at the frame's own size
    std::atomic<int> frameThreadPixels{0};
    std::atomic<bool> frameThreadsChosen{false};
    std::atomic<int> codecThreads{0};
    std::atomic<bool> sharingThreads{false};
    std::mutex areaMutex;           // detectionArea, areaRows, areaColumns, areaWidth, areaHeight
    std::string detectionArea;
    int areaRows = 12;
    int areaColumns = 16;
    int areaWidth = -1;
    int areaHeight = -1;
    std::atomic<bool> captureRequested{false};
    std::atomic<int> fps{0};
    bool lateFlag = false;
    std::atomic<int> queueCapacity{QUEUE_CAPACITY};
    std::string videoTitle;
    std::list<int> fpsHistory;
    std::atomic<bool> freeRun;
    UCMotion motion;
    int motionCounter = 0;
    UCThermalImaging* thermal = nullptr;

    // Reset while the clock stood: the first picture after it starts the clock (startClock).
    std::atomic<bool> clockUnstarted{false};
    std::atomic<bool> hasCodec{false};
    std::atomic<bool> hasPicture{false};
    unsigned long long clearCount = 0; // under queueMutex: changes with every clear
    LastPicture lastPicture;        // decode thread only
    // Frame threads, decode thread only: the units given to the codec whose pictures have not
    // come out, oldest first, and the clear count of the position they belong to.
    std::deque<std::unique_ptr<READVSTREAM>> inFlight;
    unsigned long long inFlightClear = 0;
};
