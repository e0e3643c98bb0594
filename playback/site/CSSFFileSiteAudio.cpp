// Sound of the file site: the queue the pump fills, and the audio thread that decodes every
// channel's blocks with a codec of the frame's codec type and hands the PCM to the opener.
#include "CSSFFileSite.h"
#include "CThreadLedger.h"

#include "CVideoDecodeItem.h"
#include "IACodec.h"

namespace {

bool createsCodec(int type)
{
    return type == IACodec::FFMPEG_ULAW || type == IACodec::IMA_ADPCM || type == IACodec::IMA_ADPCM_HI
           || type == IACodec::G711_ALAW || type == IACodec::G711_ULAW;
}

} // namespace

void CSSFFileSite::readAStream(READASTREAM* frame)
{
    if (!frame)
        return;
    auto copy = std::make_unique<READASTREAM>(*frame);
    // Read before the audio lock, which is never held while another site lock is taken.
    const bool late = audioIsLate(*copy);
    std::lock_guard<std::mutex> lock(audioLock);
    if (late)
        return;
    audioQueue.push_back(std::move(copy));
    // A receiver that blocks the audio thread must not make the queue grow without end: the
    // oldest sound goes first.
    while (audioQueue.size() > AUDIO_QUEUE_LIMIT)
        audioQueue.pop_front();
    audioCondition.notify_all();
}

void CSSFFileSite::clearABuffer()
{
    std::deque<AudioFrame> dropped;
    {
        std::lock_guard<std::mutex> lock(audioLock);
        dropped.swap(audioQueue);
    }
}

std::size_t CSSFFileSite::getAudioQueueCount()
{
    std::lock_guard<std::mutex> lock(audioLock);
    return audioQueue.size();
}

bool CSSFFileSite::audioIsLate(const READASTREAM& frame)
{
    const Time clock = getGlobalTime();
    if (clock.is_special())
        return false;
    const Time t = CVideoDecodeItem::frameTime(frame.date, frame.time, frame.millisecond);
    if (t.is_special())
        return false;
    const long long behindMs = (clock - t).total_milliseconds();
    switch (playMode.load()) {
    case PB_FORWARD:
    case PB_STEP_FORWARD:
        return behindMs > AUDIO_LATE_LIMIT_MS;
    case PB_REVERSE:
    case PB_STEP_BACKWARD:
        return -behindMs > AUDIO_LATE_LIMIT_MS;
    default:
        return false;
    }
}

void CSSFFileSite::startAudioThread()
{
    if (audioThread.joinable())
        return;
    audioThread = CThreadLedger::spawn(CThreadLedger::SiteAudio, [this] { DoADocode(); });
    audioThreadId.store(audioThread.get_id());
}

void CSSFFileSite::joinAudioThread()
{
    if (!audioThread.joinable())
        return;
    {
        // Also wakes a thread whose site was never ended (destruction of an open site).
        std::lock_guard<std::mutex> lock(audioLock);
        audioCondition.notify_all();
    }
    audioThread.join();
    audioThreadId.store(std::thread::id());
}

bool CSSFFileSite::isAudioThreadRunning()
{
    return audioThread.joinable();
}

void CSSFFileSite::DoADocode()
{
    if (closing.load())
        return;
    for (;;) {
        AudioFrame frame;
        {
            std::unique_lock<std::mutex> lock(audioLock);
            if (closing.load())
                return;
            if (audioQueue.empty()) {
                audioCondition.wait(lock);
                continue;
            }
            // Taken off at once: a seek that empties the queue meanwhile cannot make the thread
            // remove a newer block afterwards.
            frame = std::move(audioQueue.front());
            audioQueue.pop_front();
        }
        if (audioIsLate(*frame))
            continue;
        decodeAudio(*frame);
    }
}

void CSSFFileSite::decodeAudio(READASTREAM& frame)
{
    const int channel = frame.channel;
    if (channel < 0 || channel >= AUDIO_SLOTS)
        return;
    IACodec*& codec = audioCodecs[channel];
    if (audioChannels[channel] != frame.channels || audioRates[channel] != frame.sampleRate
        || audioBits[channel] != frame.bitsPerSample || audioTypes[channel] != frame.codecType) {
        if (codec) {
            codec->destroy();
            DestroyACodec(&codec);
            codec = nullptr;
        }
        audioChannels[channel] = frame.channels;
        audioRates[channel] = frame.sampleRate;
        audioBits[channel] = frame.bitsPerSample;
        audioTypes[channel] = frame.codecType;
        if (createsCodec(frame.codecType)
            && CreateACodec(&codec, static_cast<IACodec::CODECTYPE>(frame.codecType)) && codec)
            codec->initialize(frame.codecType, frame.bitsPerSample, frame.sampleRate, frame.channels);
    }
    if (!codec || !frame.data || frame.length == 0)
        return;

    _S_AUDIO_STREAM stream;
    stream.inputData = frame.data;
    stream.inputLength = static_cast<int>(frame.length);
    codec->decode(&stream);
    if (stream.outputLength <= 0 || !stream.outputData || !audioCallback)
        return;
    _AUDIODATA block;
    block.data = stream.outputData;
    block.length = stream.outputLength;
    block.channels = frame.channels;
    block.bitsPerSample = PCM_BITS;
    block.sampleRate = frame.sampleRate;
    block.channel = channel;
    block.site = this;
    CallbackScope scope(this);
    audioCallback(&block);
}

void CSSFFileSite::releaseAudioCodecs()
{
    for (IACodec*& codec : audioCodecs) {
        if (!codec)
            continue;
        codec->destroy();
        DestroyACodec(&codec);
        codec = nullptr;
    }
}
