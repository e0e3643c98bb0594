// Qt Multimedia output of the display tab's sound.
#include "CQtAudioOutputDevice.h"

#include <QAudioDeviceInfo>

std::unique_ptr<IAudioOutputDevice> createQtAudioOutputDevice()
{
    return std::make_unique<CQtAudioOutputDevice>();
}

CQtAudioOutputDevice::~CQtAudioOutputDevice()
{
    stop();
}

// When no device plays the format, the output already running is left untouched; once one is
// found, the former output is stopped even if the new one then fails to open.
bool CQtAudioOutputDevice::start(const QAudioFormat& format, qreal volume)
{
    QAudioDeviceInfo device = QAudioDeviceInfo::defaultOutputDevice();
    if (device.isNull() || !device.isFormatSupported(format)) {
        device = QAudioDeviceInfo();
        const QList<QAudioDeviceInfo> devices = QAudioDeviceInfo::availableDevices(QAudio::AudioOutput);
        for (const QAudioDeviceInfo& candidate : devices)
            if (candidate.isFormatSupported(format)) {
                device = candidate;
                // The first match in Qt's order wins; without one, device stays null.
                break;
            }
    }
    if (device.isNull())
        return false;
    stop();
    mAudioOutput = std::make_unique<QAudioOutput>(device, format);
    mAudioDevice = mAudioOutput->start();
    if (!mAudioDevice) {
        mAudioOutput.reset();
        return false;
    }
    mAudioOutput->setVolume(volume);
    return true;
}

// Returns the bytes taken, which may be fewer than length or 0 while the buffer is full; -1 makes
// CTabSound::play() give up the block.
qint64 CQtAudioOutputDevice::write(const char* data, qint64 length)
{
    if (!mAudioOutput || !mAudioDevice)
        return -1;
    // Other errors, such as an underrun, do not end the writing.
    if (mAudioOutput->error() == QAudio::OpenError || mAudioOutput->error() == QAudio::FatalError)
        return -1;
    return mAudioDevice->write(data, length);
}

void CQtAudioOutputDevice::setVolume(qreal volume)
{
    if (mAudioOutput)
        mAudioOutput->setVolume(volume);
}

void CQtAudioOutputDevice::stop()
{
    if (!mAudioOutput)
        return;
    mAudioOutput->stop();
    mAudioOutput.reset();
    // The QIODevice belonged to the output just destroyed, so the pointer must not outlive it.
    mAudioDevice = nullptr;
}
