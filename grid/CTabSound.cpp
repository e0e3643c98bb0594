// The display tab's sound output and microphone.
#include "CTabSound.h"

#include "SiteRecords.h"

#include <QAudioDeviceInfo>
#include <QAudioInput>
#include <QDateTime>
#include <QThread>

namespace {

// Push-mode pacing: after every write the audio thread waits this long before writing the rest.
constexpr int kWritePauseMs = 20;
// A block the output takes nothing of for this long is dropped, so a stuck device cannot hold
// the audio thread (and the site's teardown, which joins it) for ever.
constexpr int kStalledWriteMs = 1000;
// An output that could not be opened is tried again after this long, not with every block.
constexpr int kRetryMs = 1000;
// Largest microphone block read at once.
constexpr qint64 kMicBlock = 4096;

QAudioFormat pcmFormat(int sampleRate, int channels, int sampleSize)
{
    QAudioFormat format;
    format.setSampleSize(sampleSize);
    format.setSampleRate(sampleRate);
    format.setChannelCount(channels);
    format.setCodec(QStringLiteral("audio/pcm"));
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setSampleType(QAudioFormat::SignedInt);
    return format;
}

} // namespace

CTabSound::CTabSound(MicSink sink) : mMicSink(std::move(sink)) {}

CTabSound::~CTabSound()
{
    // The tab ends its sites, which joins their audio threads, before its parts go.
    setOutputDevice(nullptr);
    stopMicrophone();
}

void CTabSound::setOutputDevice(std::unique_ptr<IAudioOutputDevice> device)
{
    std::unique_lock<std::mutex> lock(mMutex);
    if (mOutput)
        mOutput->stop();
    mOutput = std::move(device);
    mOpen = false;
    mRetryAtMs = 0;
}

void CTabSound::setFocus(ISite* site, int channel)
{
    std::unique_lock<std::mutex> lock(mMutex);
    mSite = site;
    mChannel = channel;
}

bool CTabSound::isFocused(const _AUDIODATA& block) const
{
    return block.site && mSite == block.site && mChannel == block.channel;
}

void CTabSound::play(const _AUDIODATA& block)
{
    std::unique_lock<std::mutex> lock(mMutex);
    if (!isFocused(block) || !mOutput)
        return;
    const QAudioFormat format = pcmFormat(block.sampleRate, block.channels, block.bitsPerSample);
    if (!mOpen || format.sampleSize() != mFormat.sampleSize() || format.sampleRate() != mFormat.sampleRate()
        || format.channelCount() != mFormat.channelCount()) {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // A format that found no device is tried again a little later, not with every block.
        if (format == mFormat && now < mRetryAtMs)
            return;
        mFormat = format;
        if (!mOutput->start(format, mVolume)) {
            mRetryAtMs = now + kRetryMs;
            if (!mMissingLogged) {
                mMissingLogged = true;
                qWarning("No sound output device plays %d Hz, %d channel(s), %d-bit PCM: playing on without sound",
                         format.sampleRate(), format.channelCount(), format.sampleSize());
            }
            // The output of the former format, if any, stays; this block is dropped.
            return;
        }
        mOpen = true;
    }
    if (!block.data || block.length <= 0)
        return;

    const char* data = reinterpret_cast<const char*>(block.data);
    qint64 left = block.length;
    qint64 stalledMs = 0;
    for (;;) {
        const qint64 taken = mOutput->write(data, left);
        if (taken < 0)
            return;
        data += taken;
        left -= taken;
        stalledMs = taken > 0 ? 0 : stalledMs + kWritePauseMs;
        // The GUI thread may set the volume or switch the output meanwhile.
        lock.unlock();
        QThread::msleep(kWritePauseMs);
        lock.lock();
        if (left <= 0 || stalledMs >= kStalledWriteMs || !isFocused(block) || !mOutput || !mOpen)
            return;
    }
}

void CTabSound::setVolume(double volume)
{
    std::unique_lock<std::mutex> lock(mMutex);
    mVolume = volume;
    if (mOutput && mOpen)
        mOutput->setVolume(volume);
}

void CTabSound::startMicrophone()
{
    QAudioFormat format = pcmFormat(8000, 1, 16);
    const QAudioDeviceInfo device = QAudioDeviceInfo::defaultInputDevice();
    if (!device.isFormatSupported(format))
        format = device.nearestFormat(format);
    stopMicrophone();
    mMicInput = std::make_unique<QAudioInput>(device, format);
    QIODevice* mic = mMicInput->start();
    if (!mic) {
        qWarning("No microphone could be opened for two-way audio");
        return;
    }
    mMicConnection = QObject::connect(mic, &QIODevice::readyRead, mic, [this, mic] { readMicBlock(mic); });
}

void CTabSound::readMicBlock(QIODevice* device)
{
    if (!device)
        return;
    char buffer[kMicBlock];
    const qint64 count = device->read(buffer, qMin(device->bytesAvailable(), kMicBlock));
    if (count > 0 && mMicSink)
        mMicSink(buffer, count);
}

void CTabSound::stopMicrophone()
{
    QObject::disconnect(mMicConnection);
    if (mMicInput)
        mMicInput->stop();
}
