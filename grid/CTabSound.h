// Sound of one display tab: the PCM of the focused view's first site and channel, written on the
// site's audio thread to an output opened for the blocks' format, its volume, and the microphone
// of two-way audio. Each site's audio thread calls play(); the GUI thread calls the rest. What
// play() reads is under the part's own plain mutex, which play() lets go while it waits for the
// output, so the GUI thread is never held by a slow device.
#pragma once

#include "IAudioOutputDevice.h"

#include <QAudioFormat>
#include <QMetaObject>

#include <functional>
#include <memory>
#include <mutex>

class ISite;
class QAudioInput;
class QIODevice;
struct _AUDIODATA;

class CTabSound
{
public:
    // Where microphone blocks go (GUI thread).
    using MicSink = std::function<void(const char* data, long long length)>;

    explicit CTabSound(MicSink sink);
    ~CTabSound();
    CTabSound(const CTabSound&) = delete;
    CTabSound& operator=(const CTabSound&) = delete;

    // The output sound is written to; null for none.
    void setOutputDevice(std::unique_ptr<IAudioOutputDevice> device);
    // The site and channel whose blocks are heard; the audio threads compare, never dereference.
    void setFocus(ISite* site, int channel);
    // Audio threads: plays a block of the focused site and channel; others are dropped.
    void play(const _AUDIODATA& block);
    void setVolume(double volume);

    // The default microphone, read into the sink as it has data.
    void startMicrophone();
    void stopMicrophone();
    // Reads one microphone block of at most 4096 bytes into the sink.
    void readMicBlock(QIODevice* device);

private:
    bool isFocused(const _AUDIODATA& block) const;

    std::mutex mMutex;
    ISite* mSite = nullptr;
    int mChannel = -1;
    std::unique_ptr<IAudioOutputDevice> mOutput;
    QAudioFormat mFormat;
    double mVolume = 0.0;
    bool mOpen = false;
    bool mMissingLogged = false;
    qint64 mRetryAtMs = 0;

    // GUI thread only.
    MicSink mMicSink;
    std::unique_ptr<QAudioInput> mMicInput;
    QMetaObject::Connection mMicConnection;
};
