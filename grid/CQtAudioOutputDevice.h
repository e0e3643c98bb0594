// The tab's sound output through Qt Multimedia: a QAudioOutput in push mode on the default output
// device, or on the first available device that plays the format.
#pragma once

#include "IAudioOutputDevice.h"

#include <QAudioOutput>

class QIODevice;

class CQtAudioOutputDevice : public IAudioOutputDevice
{
public:
    CQtAudioOutputDevice() = default;
    ~CQtAudioOutputDevice() override;
    CQtAudioOutputDevice(const CQtAudioOutputDevice&) = delete;
    CQtAudioOutputDevice& operator=(const CQtAudioOutputDevice&) = delete;

    bool start(const QAudioFormat& format, qreal volume) override;
    qint64 write(const char* data, qint64 length) override;
    void setVolume(qreal volume) override;
    void stop() override;

private:
    std::unique_ptr<QAudioOutput> mAudioOutput;
    QIODevice* mAudioDevice = nullptr;
};
