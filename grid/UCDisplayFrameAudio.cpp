// Sound of the display tab: the PCM of the focused view's first site and channel, written on the
// site's audio thread to an output opened for the blocks' format; the sound switch and volume;
// and the microphone side of two-way audio.
#include "UCDisplayFrame.h"

#include "CConfiguration.h"

#include <QAudioDeviceInfo>
#include <QAudioInput>
#include <QDateTime>
#include <QMutexLocker>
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
// Two-way audio to the whole device rather than to one channel.
constexpr int kWholeDevice = -1;

QAudioFormat formatOf(const _AUDIODATA& block)
{
    QAudioFormat format;
    format.setSampleSize(block.bitsPerSample);
    format.setSampleRate(block.sampleRate);
    format.setChannelCount(block.channels);
    format.setCodec(QStringLiteral("audio/pcm"));
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setSampleType(QAudioFormat::SignedInt);
    return format;
}

} // namespace

void UCDisplayFrame::setAudioOutputDevice(std::unique_ptr<IAudioOutputDevice> device)
{
    std::unique_lock<std::mutex> lock(mAudioMutex);
    if (mAudioOutputDevice)
        mAudioOutputDevice->stop();
    mAudioOutputDevice = std::move(device);
    mAudioOpen = false;
    mAudioRetryAtMs = 0;
}

void UCDisplayFrame::noteAudioFocus()
{
    // The audio threads compare sites and channels; they never touch the view, which the GUI
    // thread may close at any time.
    ISite* site = mFocusedWidget ? mFocusedWidget->getISitePtr(0) : nullptr;
    const int channel = mFocusedWidget ? mFocusedWidget->getChannel(0) : -1;
    std::unique_lock<std::mutex> lock(mAudioMutex);
    mAudioSite = site;
    mAudioChannel = channel;
}

void UCDisplayFrame::receiveAudio(_AUDIODATA* block)
{
    if (!block || !block->site)
        return;
    auto focused = [this, block] {
        return mAudioSite == block->site && mAudioChannel == block->channel;
    };
    std::unique_lock<std::mutex> lock(mAudioMutex);
    if (!focused() || !mAudioOutputDevice)
        return;
    const QAudioFormat format = formatOf(*block);
    if (!mAudioOpen || format.sampleSize() != mAudioFormat.sampleSize()
        || format.sampleRate() != mAudioFormat.sampleRate()
        || format.channelCount() != mAudioFormat.channelCount()) {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // A format that found no device is tried again a little later, not with every block.
        if (format == mAudioFormat && now < mAudioRetryAtMs)
            return;
        mAudioFormat = format;
        if (!mAudioOutputDevice->start(format, mAudioVolume)) {
            mAudioRetryAtMs = now + kRetryMs;
            if (!mAudioMissingLogged) {
                mAudioMissingLogged = true;
                qWarning("No sound output device plays %d Hz, %d channel(s), %d-bit PCM: playing on without sound",
                         format.sampleRate(), format.channelCount(), format.sampleSize());
            }
            // The output of the former format, if any, stays; this block is dropped.
            return;
        }
        mAudioOpen = true;
    }
    if (!block->data || block->length <= 0)
        return;

    const char* data = reinterpret_cast<const char*>(block->data);
    qint64 left = block->length;
    qint64 stalledMs = 0;
    for (;;) {
        const qint64 taken = mAudioOutputDevice->write(data, left);
        if (taken < 0)
            return;
        data += taken;
        left -= taken;
        stalledMs = taken > 0 ? 0 : stalledMs + kWritePauseMs;
        // The GUI thread may set the volume or switch the output meanwhile.
        lock.unlock();
        QThread::msleep(kWritePauseMs);
        lock.lock();
        if (left <= 0 || stalledMs >= kStalledWriteMs || !focused() || !mAudioOutputDevice || !mAudioOpen)
            return;
    }
}

void UCDisplayFrame::slotReceiveAudio(_AUDIODATA*)
{
}

void UCDisplayFrame::setEnableAudio(bool on)
{
    mEnableAudio = on;
    const int channel = mFocusedWidget ? mFocusedWidget->getChannel(0) : 0;
    QMutexLocker lock(&mWidgetMutex);
    for (IDPWidget* view : qAsConst(mWidgetList)) {
        ISite* site = view->getISitePtr(0);
        if (!site)
            continue;
        site->setEnableAudio(mEnableAudio);
        site->startAudio(channel);
    }
}

void UCDisplayFrame::setAudioVolume(int value)
{
    const double volume = value / 100.0;
    if (volume == 0.0)
        setEnableAudio(false);
    std::unique_lock<std::mutex> lock(mAudioMutex);
    mAudioVolume = volume;
    if (mAudioOutputDevice && mAudioOpen)
        mAudioOutputDevice->setVolume(volume);
}

void UCDisplayFrame::setEnableTwoway(bool on, int type)
{
    {
        QMutexLocker lock(&mWidgetMutex);
        if (ISite* site = selectedSite()) {
            site->setEnableTwowayAudio(on, type);
            site->startAudio(mSelectedWidgetList.first()->getChannel(0));
        }
    }
    if (on)
        initAudioInput();
    else
        stopAudioInput();
}

void UCDisplayFrame::getEnableTwoway(bool& on, int& type)
{
    QMutexLocker lock(&mWidgetMutex);
    if (ISite* site = selectedSite())
        site->getEnableTwowayAudio(on, type);
}

void UCDisplayFrame::initAudioInput()
{
    QAudioFormat format;
    format.setSampleRate(8000);
    format.setChannelCount(1);
    format.setSampleSize(16);
    format.setSampleType(QAudioFormat::SignedInt);
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setCodec(QStringLiteral("audio/pcm"));
    const QAudioDeviceInfo device = QAudioDeviceInfo::defaultInputDevice();
    if (!device.isFormatSupported(format))
        format = device.nearestFormat(format);
    stopAudioInput();
    delete mAudioInput;
    mAudioInput = new QAudioInput(device, format);
    mMicDevice = mAudioInput->start();
    if (!mMicDevice) {
        qWarning("No microphone could be opened for two-way audio");
        return;
    }
    QIODevice* mic = mMicDevice;
    connect(mMicDevice, &QIODevice::readyRead, this, [this, mic] { readMicBlock(mic); });
}

void UCDisplayFrame::readMicBlock(QIODevice* device)
{
    if (!device)
        return;
    char buffer[kMicBlock];
    const qint64 count = device->read(buffer, qMin(device->bytesAvailable(), kMicBlock));
    if (count > 0)
        slotReadMicData(buffer, count);
}

void UCDisplayFrame::stopAudioInput()
{
    if (!mAudioInput)
        return;
    if (mMicDevice)
        disconnect(mMicDevice, nullptr, this, nullptr);
    mMicDevice = nullptr;
    mAudioInput->stop();
}

void UCDisplayFrame::slotReadMicData(const char* data, long long length)
{
    QMutexLocker lock(&mWidgetMutex);
    ISite* site = selectedSite();
    if (!site)
        return;
    const int target = configuration.TWOWAY_TYPE_DEVICE ? kWholeDevice : mSelectedWidgetList.first()->getChannel(0);
    site->sendTwowayAudio(data, int(length), target);
}
