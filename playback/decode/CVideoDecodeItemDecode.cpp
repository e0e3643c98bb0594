// The decode thread of the decode item: pacing against the play clock, deciphering, decoding or
// thermal colouring, captures, and the hand-over to the video callback.
#include "CVideoDecodeItem.h"

#include "ISite.h"
#include "IVCodec.h"
#include "UCThermalImaging.h"
#include "UCUtility.h"
#include "VideoStreamKind.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

bool isThermalFrame(const READVSTREAM& frame)
{
    return (frame.flags & READVSTREAM::FLAG_THERMAL) != 0;
}

} // namespace

void CVideoDecodeItem::DoDecode()
{
    {
        // Not resetPlayTime: whether the clock stood was noted when the item was initialized.
        std::lock_guard<std::mutex> lock(timeMutex);
        playTime = Time(boost::posix_time::not_a_date_time);
        relativeTime = 0;
    }
    setNextPlayTime(Time(boost::posix_time::not_a_date_time));
    while (!stopFlag.load()) {
        serveCapture();

        const READVSTREAM* head = nullptr;
        unsigned long long generation = 0;
        Time headTime;
        bool drain = false;
        {
            std::unique_lock<std::mutex> lock(queueMutex);
            if (stopFlag.load())
                break;
            if (!inFlight.empty() && (inFlightClear != clearCount || onePicturePerUnit()))
                giveBackInFlight(nullptr);
            if (frameQueue.empty()) {
                setNextPlayTime(nextPictureTime(Time(boost::posix_time::not_a_date_time)));
                // The site's handler asks the media source about its files: no queue lock is held
                // meanwhile, so the pump can always queue.
                lock.unlock();
                {
                    std::lock_guard<std::mutex> guard(callbackMutex);
                    if (emptyDataCallback)
                        emptyDataCallback(channel);
                }
                const bool ended = !inFlight.empty() && dataEnded();
                lock.lock();
                // The last pictures of a channel's data are taken out of the codec, each in its time.
                drain = ended && frameQueue.empty() && !stopFlag.load();
                if (!drain) {
                    // The data may end without a word: while pictures are held the answer is asked again.
                    if (!stopFlag.load() && !captureRequested.load() && frameQueue.empty()) {
                        if (inFlight.empty())
                            queueCondition.wait(lock);
                        else
                            queueCondition.wait_for(lock, std::chrono::milliseconds(WAIT_MS));
                    }
                    continue;
                }
            }
            head = drain ? inFlight.front().get() : frameQueue.front().get();
            generation = clearCount;
            headTime = frameTime(head->date, head->time, head->millisecond);
        }

        // On frame threads the unit given now brings out the first picture still in flight: that
        // picture is the one paced.
        if (!freeRun.load() && isPB.load()) {
            if (pace(nextPictureTime(headTime), generation) == Pace::Wait) {
                pause(WAIT_MS);
                continue;
            }
        } else {
            notePace(nullptr, Pace::Go, 0);
        }
        if (drain) {
            {
                // A seek meanwhile: the held pictures are of the old position.
                std::lock_guard<std::mutex> lock(queueMutex);
                if (generation != clearCount)
                    continue;
            }
            decodeFrame(*inFlight.front(), headTime, std::chrono::steady_clock::now(), false, true, generation);
            keepInFlight(nullptr, generation);
            continue;
        }

        // Only this thread removes frames, so the head is still ours unless the queue was cleared;
        // a frame cleared meanwhile belongs to the old position and is not shown.
        std::unique_ptr<READVSTREAM> frame;
        {
            std::lock_guard<std::mutex> lock(queueMutex);
            if (generation == clearCount && !frameQueue.empty() && frameQueue.front().get() == head) {
                frame = std::move(frameQueue.front());
                frameQueue.pop_front();
            }
        }
        if (!frame)
            continue;
        const bool onePerUnit = onePicturePerUnit();
        if (onePerUnit && !inFlight.empty()) {
            std::lock_guard<std::mutex> lock(queueMutex);
            if (generation == clearCount)
                giveBackInFlight(std::move(frame));
            continue;
        }
        if (decodeFrame(*frame, headTime, std::chrono::steady_clock::now(), onePerUnit, false, generation))
            keepInFlight(std::move(frame), generation);
    }
}

CVideoDecodeItem::Pace CVideoDecodeItem::pace(const Time& frameTime, unsigned long long generation)
{
    const bool valid = !frameTime.is_not_a_date_time();
    Time clock = getTimeCallback ? getTimeCallback() : Time(boost::posix_time::not_a_date_time);

    // Counted before the mode is read: a decision dated with the latest change saw the latest mode.
    const unsigned long long change = modeChanges.load();
    const int mode = playMode.load();
    // A step starts the clock at its frame; play starts it at the first picture (startClock).
    const bool stepping = mode == ISite::PB_STEP_FORWARD || mode == ISite::PB_STEP_BACKWARD;
    if (stepping && valid && clock.is_not_a_date_time())
        setClockIfStopped(frameTime, generation);
    if (mode == ISite::PB_PAUSE) {
        notePace(nullptr, Pace::Wait, change);
        return Pace::Wait;
    }
    if (mode < ISite::PB_FORWARD || mode > ISite::PB_STEP_BACKWARD) {
        notePace(nullptr, Pace::Go, change);
        return Pace::Go;
    }

    clock = getTimeCallback ? getTimeCallback() : Time(boost::posix_time::not_a_date_time);
    Pace decision = Pace::Go;
    if (valid && !clock.is_not_a_date_time()) {
        const bool forward = mode == ISite::PB_FORWARD || mode == ISite::PB_STEP_FORWARD;
        const long long lead = (forward ? frameTime - clock : clock - frameTime).total_microseconds();
        // Frames behind the clock are shown at once: a late frame is never dropped.
        decision = lead > (stepping ? STEP_LEAD_LIMIT_US : LEAD_LIMIT_US) ? Pace::Wait : Pace::Go;
    }
    // A frame of a position cleared meanwhile is not the next picture: the site would set its
    // clock to it in a step. The loop finds the new head at once.
    std::lock_guard<std::mutex> lock(queueMutex);
    if (generation != clearCount)
        return Pace::Go;
    notePace(&frameTime, decision, change);
    return decision;
}

void CVideoDecodeItem::setClockIfStopped(const Time& time, unsigned long long generation)
{
    if (!getTimeCallback || !setTimeCallback)
        return;
    // Under the queue lock, against a clear: the site stops its clock after emptying every queue,
    // so a frame taken before the clear never sets it afterwards, where the readers no longer
    // are (in a step the clock does not move on: every frame of the new position would wait).
    std::lock_guard<std::mutex> lock(queueMutex);
    if (generation == clearCount && getTimeCallback().is_not_a_date_time())
        setTimeCallback(time);
}

void CVideoDecodeItem::notePace(const Time* next, Pace decision, unsigned long long change)
{
    std::lock_guard<std::mutex> lock(timeMutex);
    if (next)
        nextPlayTime = *next;
    holding = decision == Pace::Wait;
    holdingChange = change;
}

void CVideoDecodeItem::startClock(const Time& shown, unsigned long long generation)
{
    if (!clockUnstarted.load() || shown.is_not_a_date_time() || !getTimeCallback || !setTimeCallback)
        return;
    const int mode = playMode.load();
    if (mode != ISite::PB_FORWARD && mode != ISite::PB_REVERSE) {
        clockUnstarted.store(false);
        return;
    }
    // The clock starts one lead behind the first picture, where it stands to every later one: the
    // pictures after it then keep their spacing instead of all those within the lead coming at
    // once, which a tile would draw only the last of.
    const bool forward = mode == ISite::PB_FORWARD;
    const boost::posix_time::microseconds lead(LEAD_LIMIT_US);
    const Time start = forward ? shown - lead : shown + lead;
    // Under the queue lock, as setClockIfStopped: a picture of a position cleared meanwhile
    // starts nothing.
    std::lock_guard<std::mutex> lock(queueMutex);
    if (generation != clearCount)
        return;
    clockUnstarted.store(false);
    const Time clock = getTimeCallback();
    bool set = clock.is_not_a_date_time();
    if (!set) {
        // Started a moment ago by a channel whose first picture came sooner: taken back to this
        // one, so that this channel's first pictures do not come at once either.
        const long long ahead = (forward ? clock - start : start - clock).total_milliseconds();
        set = ahead > 0 && ahead <= START_PULL_LIMIT_MS;
    }
    if (set)
        setTimeCallback(start);
}

void CVideoDecodeItem::pause(int milliseconds)
{
    if (milliseconds <= 0)
        return;
    std::unique_lock<std::mutex> lock(queueMutex);
    queueCondition.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return stopFlag.load(); });
}

bool CVideoDecodeItem::decipher(READVSTREAM& frame)
{
    if (frame.keyFrame != 1 || frame.encryptType != PROTECTION_TYPE)
        return true;
    // A payload shorter than the enciphered span is damaged: it is not decoded.
    if (!frame.data || frame.length < PROTECTED_SPAN)
        return false;
    const QByteArray plain = UCUtility::blowfish_decode(
        QByteArray(reinterpret_cast<const char*>(frame.data), static_cast<int>(PROTECTED_SPAN)));
    if (plain.size() != static_cast<int>(PROTECTED_SPAN))
        return false;
    std::memcpy(frame.data, plain.constData(), PROTECTED_SPAN);
    // Plain now: a unit given to the codec again is not deciphered twice.
    frame.encryptType = 0;
    return true;
}

void CVideoDecodeItem::closeCodec()
{
    if (!codec)
        return;
    codec->destroy();
    DestroyVCodec(&codec);
    codec = nullptr;
    codecKind = 0;
    codecThreads.store(0);
    hasCodec.store(false);
    inFlight.clear();
}

void CVideoDecodeItem::openCodec(const READVSTREAM& frame)
{
    IVCodec* made = nullptr;
    if (!CreateVCodec(&made, IVCodec::FFMPEG))
        return;
    codec = made;
    codecKind = frame.flags & (READVSTREAM::FLAG_H264 | READVSTREAM::FLAG_HEVC);
    frameThreadsChosen.store(frameThreadsFor(frame));
    codecThreads.store(decodeThreadsFor(frame));
    codec->setDecodeThreads(codecThreads.load(), frameThreadsChosen.load());
    // A codec that does not open gives no pictures; the frames are still consumed.
    if (frame.flags & READVSTREAM::FLAG_H264)
        codec->initialize(IVCodec::H264);
    else if (frame.flags & READVSTREAM::FLAG_HEVC)
        codec->initialize(IVCodec::HEVC);
    else if (frame.codecContext)
        codec->initialize(reinterpret_cast<void*>(static_cast<uintptr_t>(frame.codecContext)));
    hasCodec.store(true);
}

void CVideoDecodeItem::viewSize(int frameWidth, int frameHeight, int* width, int* height)
{
    int wantedWidth = 0;
    int wantedHeight = 0;
    {
        std::lock_guard<std::mutex> lock(resizeMutex);
        wantedWidth = resizeWidth;
        wantedHeight = resizeHeight;
    }
    if (frameWidth <= 0 || frameHeight <= 0) {
        *width = 0;
        *height = 0;
        return;
    }
    const int limitWidth = wantedWidth != 0 && wantedWidth < frameWidth ? wantedWidth : frameWidth;
    const int limitHeight = wantedHeight != 0 && wantedHeight < frameHeight ? wantedHeight : frameHeight;
    // The aspect of the frame kept, rounded to the nearest pixel so that an unreduced frame keeps
    // its own size.
    if (wantedHeight <= wantedWidth) {
        *height = limitHeight;
        *width = static_cast<int>(std::lround(double(limitHeight) * frameWidth / frameHeight));
    } else {
        *width = limitWidth;
        *height = static_cast<int>(std::lround(double(limitWidth) * frameHeight / frameWidth));
    }
}

bool CVideoDecodeItem::decodeFrame(READVSTREAM& frame, const Time& frameTime,
                                   std::chrono::steady_clock::time_point taken, bool onePerUnit, bool drain,
                                   unsigned long long generation)
{
    if (!decipher(frame)) {
        if (endVideoDecodeCallback)
            endVideoDecodeCallback(channel);
        return false;
    }
    // One reading of the settings for the whole frame, however often they are renewed.
    frameSettings = std::atomic_load(&engineSettings);
    int frameWidth = static_cast<int>(frame.width);
    int frameHeight = static_cast<int>(frame.height);
    setEditResousion(frameWidth, frameHeight);
    const bool isThermal = isThermalFrame(frame);
    readyCodec(frame, isThermal, drain, frameWidth, frameHeight);

    PUSHVIDEO record;
    VIDEOSTREAM stream;
    // The picture's own time: on frame threads it is an earlier unit's.
    record.date = frame.date;
    record.time = frame.time;
    record.millisecond = frame.millisecond;
    bool got = false;
    bool fed = false;
    bool ownSize = true;
    if (isThermal) {
        got = colourThermal(frame, record);
    } else if (codec && frame.data && frame.length > 0) {
        fed = !drain;
        got = decodeUnit(frame, frameWidth, frameHeight, onePerUnit, drain, stream, record, ownSize);
    }
    if (endVideoDecodeCallback)
        endVideoDecodeCallback(channel);
    if (!got)
        return fed;

    // The time of the picture shown, which frame threads may have given an earlier unit's.
    const Time shownAt =
        isThermal ? frameTime : CVideoDecodeItem::frameTime(record.date, record.time, record.millisecond);
    const Time shown = shownAt.is_not_a_date_time() ? frameTime : shownAt;
    const bool current = notePicture(record, shown, isThermal, frameWidth, frameHeight, generation);
    handOver(frame, record, stream, isThermal, frameWidth, frameHeight, ownSize, taken);

    // A picture of a position cleared meanwhile is not its play time either (a speed change goes
    // on from the play time).
    // Checked again under the queue lock: the site may have cleared while the picture was handed
    // over, and its reset play time must stay so.
    std::lock_guard<std::mutex> queued(queueMutex);
    if (!current || generation != clearCount)
        return fed;
    std::lock_guard<std::mutex> lock(timeMutex);
    playTime = shown;
    relativeTime = static_cast<unsigned int>(frame.timeOffset);
    return fed;
}

void CVideoDecodeItem::readyCodec(READVSTREAM& frame, bool isThermal, bool drain, int frameWidth, int frameHeight)
{
    // Backup files mark every frame H.264, HEVC recordings included: a key frame tells its own kind,
    // and a channel whose recording changes codec gets a decoder of the new kind at its key frame.
    const unsigned int codecBits = READVSTREAM::FLAG_H264 | READVSTREAM::FLAG_HEVC;
    if (!isThermal && !drain && frame.keyFrame == 1 && (frame.flags & codecBits)) {
        const VideoStreamKind::Kind kind = VideoStreamKind::ofKeyFrame(frame.data, frame.length);
        if (kind != VideoStreamKind::Kind::Unknown)
            frame.flags = (frame.flags & ~codecBits)
                          | (kind == VideoStreamKind::Kind::Hevc ? READVSTREAM::FLAG_HEVC : READVSTREAM::FLAG_H264);
        if (codec && (frame.flags & codecBits) != codecKind)
            closeCodec();
        // The open channels changed since the codec opened: it takes its new share here.
        if (codec && inFlight.empty() && decodeThreadsFor(frame) != codecThreads.load())
            closeCodec();
    }
    if (!codec) {
        openCodec(frame);
        decodedWidth.store(frameWidth);
        decodedHeight.store(frameHeight);
    }
}

bool CVideoDecodeItem::colourThermal(const READVSTREAM& frame, PUSHVIDEO& record)
{
    // The sensor grid is always 80 x 60 samples, whatever size the frame declares; a payload
    // shorter than the grid is damaged and shows nothing.
    if (!frame.data || frame.length < static_cast<unsigned int>(UCThermalImaging::kGridBytes))
        return false;
    if (!thermal) {
        thermal = new UCThermalImaging();
        thermal->init(UCThermalImaging::kGridWidth, UCThermalImaging::kGridHeight);
    }
    double maxCelsius = 0, minCelsius = 0, meanCelsius = 0;
    unsigned char* picture = nullptr;
    const bool coloured = thermal->conversionTemp2BGRA(
        frame.data, static_cast<int>(frame.length), &picture, UCThermalImaging::kGridWidth,
        UCThermalImaging::kGridHeight, maxCelsius, minCelsius, meanCelsius);
    if (!picture)
        return false;
    record.image = picture;
    record.width = UCThermalImaging::kGridWidth;
    record.height = UCThermalImaging::kGridHeight;
    record.length = record.width * record.height * 4;
    if (coloured) {
        record.minTemperature = static_cast<float>(minCelsius);
        record.maxTemperature = static_cast<float>(maxCelsius);
        record.meanTemperature = static_cast<float>(meanCelsius);
    }
    return true;
}

bool CVideoDecodeItem::decodeUnit(READVSTREAM& frame, int frameWidth, int frameHeight, bool onePerUnit, bool drain,
                                  VIDEOSTREAM& stream, PUSHVIDEO& record, bool& ownSize)
{
    stream.inData = frame.data;
    stream.inLength = static_cast<int32_t>(frame.length);
    stream.date = frame.date;
    stream.time = frame.time;
    stream.millisecond = frame.millisecond;
    // Frame threads only where pictures may come a few units late: normal forward play.
    codec->setLowDelay(onePerUnit);
    bool atViewSize = false;
    {
        std::lock_guard<std::mutex> lock(resizeMutex);
        atViewSize = decodeResize;
    }
    // Drained pictures are of units given (and exported) before: no payload goes with them.
    if (drain) {
        stream.inData = nullptr;
        stream.inLength = 0;
    }
    ownSize = exporting.load() || !atViewSize;
    if (ownSize) {
        codec->setResize(frameWidth, frameHeight);
        drain ? codec->drain(&stream) : codec->decode(&stream);
    } else {
        int width = 0;
        int height = 0;
        viewSize(frameWidth, frameHeight, &width, &height);
        if (frameSettings->DETECT_DONOT_RESIZE)
            codec->setResize(width, height);
        else
            codec->setResize(frameSettings->AI_EX_FIX_WIDTH, frameSettings->AI_EX_FIX_HEIGHT);
        drain ? codec->drain(&stream) : codec->decode_resize(&stream);
    }
    if (!stream.gotPicture || stream.outWidth <= 0 || stream.outHeight <= 0 || !stream.outData[0])
        return false;
    record.image = stream.outData[0];
    record.width = stream.outWidth;
    record.height = stream.outHeight;
    record.length = stream.outLength;
    record.date = stream.date;
    record.time = stream.time;
    record.millisecond = stream.millisecond;
    return true;
}

bool CVideoDecodeItem::notePicture(const PUSHVIDEO& record, const Time& shown, bool isThermal, int frameWidth,
                                   int frameHeight, unsigned long long generation)
{
    bool current = true;
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        current = generation == clearCount;
    }
    // A picture of a position cleared meanwhile says nothing about the new one.
    if (current && !freeRun.load() && isPB.load())
        startClock(shown, generation);

    lastPicture.valid = true;
    lastPicture.thermal = isThermal;
    lastPicture.image = isThermal ? record.image : nullptr;
    lastPicture.frameWidth = frameWidth;
    lastPicture.frameHeight = frameHeight;
    lastPicture.date = record.date;
    lastPicture.time = record.time;
    lastPicture.millisecond = record.millisecond;
    hasPicture.store(true);
    serveCapture();
    return current;
}

void CVideoDecodeItem::handOver(const READVSTREAM& frame, PUSHVIDEO& record, VIDEOSTREAM& stream, bool isThermal,
                                int frameWidth, int frameHeight, bool ownSize,
                                std::chrono::steady_clock::time_point taken)
{
    record.site = site;
    record.channel = channel;
    record.streamWidth = frameWidth;
    record.streamHeight = frameHeight;
    record.fps = frame.fps2;

    const auto& videoCallback = siteParam.videoCallback;
    if (freeRun.load()) {
        if (videoCallback) {
            fps.store(frame.fps2);
            framePostProcessing(&record);
            videoCallback(&record, false);
            decodedWidth.store(frameWidth);
            decodedHeight.store(frameHeight);
        }
        std::lock_guard<std::mutex> lock(exportMutex);
        putExport(&stream, ownSize);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(exportMutex);
        putExport(&stream, ownSize);
    }
    if (!videoCallback)
        return;
    record.overlayArea[0] = static_cast<int32_t>(frame.overlayValue1);
    record.overlayArea[1] = static_cast<int32_t>(frame.overlayValue2);
    record.overlayArea[2] = static_cast<int32_t>(frame.overlayValue3);
    record.overlayArea[3] = static_cast<int32_t>(frame.overlayValue4);
    record.thermal = isThermal ? 1 : 0;
    if (!isThermal && frameSettings->MOTION_ON)
        framePostProcessing(&record);
    if (isPB.load())
        fps.store(frame.fps2);
    else
        pacedLive(frame, frameWidth, taken);
    videoCallback(&record, false);
    decodedWidth.store(frameWidth);
    decodedHeight.store(frameHeight);
}

void CVideoDecodeItem::pacedLive(const READVSTREAM& frame, int frameWidth,
                                 std::chrono::steady_clock::time_point taken)
{
    queueCapacity.store(frameWidth >= 3840 ? QUEUE_CAPACITY : LIVE_QUEUE_CAPACITY);
    if (frame.keyFrame)
        fps.store(getAveFps(frame.fps2, frameWidth != decodedWidth.load()));
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - taken);
    const long long elapsed = spent.count();
    const bool wasLate = lateFlag;
    lateFlag = false;
    const int rate = fps.load();
    const float interval = rate <= 0 ? 20.0f : 30.0f / static_cast<float>(std::min(rate, 30)) * 20.0f;
    const int whole = static_cast<int>(interval);
    if (!wasLate && elapsed < whole)
        pause(static_cast<int>(whole - elapsed));
    else if (static_cast<float>(elapsed) > interval)
        lateFlag = true;
}

void CVideoDecodeItem::serveCapture()
{
    if (!captureRequested.load() || !lastPicture.valid)
        return;
    captureRequested.store(false);
    PUSHVIDEO record;
    if (lastPicture.thermal) {
        record.image = lastPicture.image;
        record.width = UCThermalImaging::kGridWidth;
        record.height = UCThermalImaging::kGridHeight;
    } else {
        // The picture on screen again, at the frame's full size: decoding the frame a second
        // time would disturb the decoder's reference pictures.
        VIDEOSTREAM stream;
        if (!codec || !codec->copy_resize(&stream, lastPicture.frameWidth, lastPicture.frameHeight)
            || stream.outWidth <= 0 || stream.outHeight <= 0 || !stream.outData[0])
            return;
        record.image = stream.outData[0];
        record.width = stream.outWidth;
        record.height = stream.outHeight;
    }
    record.length = record.width * record.height * 4;
    record.site = site;
    record.channel = channel;
    record.date = lastPicture.date;
    record.time = lastPicture.time;
    record.millisecond = lastPicture.millisecond;
    if (siteParam.videoCallback)
        siteParam.videoCallback(&record, true);
}
