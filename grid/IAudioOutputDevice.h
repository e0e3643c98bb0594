// Where a display tab writes the sound of its focused view: an output opened for one PCM format
// that takes blocks in push mode. The Qt output is the default; tests give one that records.
#pragma once

#include <QAudioFormat>
#include <QtGlobal>

#include <memory>

class IAudioOutputDevice
{
public:
    virtual ~IAudioOutputDevice() = default;

    // Opens an output for the format at the volume (0.0 to 1.0), replacing the current one; false
    // when no device plays the format, and then the current output, if any, stays.
    virtual bool start(const QAudioFormat& format, qreal volume) = 0;
    // Bytes taken (possibly fewer than given, 0 while the output is full), or -1 when the output
    // refuses data for good.
    virtual qint64 write(const char* data, qint64 length) = 0;
    virtual void setVolume(qreal volume) = 0;
    virtual void stop() = 0;
};

// The output of Qt Multimedia: the default device, else the first that plays the format.
std::unique_ptr<IAudioOutputDevice> createQtAudioOutputDevice();
