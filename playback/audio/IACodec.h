// Audio codec interface of the playback engine: one object per channel turns coded audio blocks
// into signed 16-bit PCM in the machine's byte order.
#pragma once

// In/out record of decode and encode; the caller owns it, the output bytes belong to the codec and
// stay valid until the next call on the same object.
struct _S_AUDIO_STREAM
{
    unsigned char* inputData = nullptr;
    int inputLength = 0;
    unsigned char* outputData = nullptr;
    int outputLength = 0; // 0 or less: no output
    int gotFrame = 0;     // set by the FFmpeg codec only
};

class IACodec
{
public:
    enum CODECTYPE : int {
        FFMPEG_ULAW = 0,
        G723_24 = 1,
        IMA_ADPCM = 2,
        IMA_ADPCM_HI = 3,
        G711_ALAW = 4,
        G711_ULAW = 5,
    };
    // The codec type passed again to initialize.
    typedef int STREAMTYPE;

    // bits: sample size in bits, rate in Hz, channels: channel count, as the audio path has them.
    virtual bool initialize(IACodec::STREAMTYPE type, int bits, int rate, int channels) = 0;
    virtual bool decode(_S_AUDIO_STREAM* stream) = 0;
    virtual bool encode(_S_AUDIO_STREAM* stream) = 0;
    virtual bool destroy() = 0;
    virtual ~IACodec() = default;
};

// Types 0 to 5 create a codec in *out and answer true; any other type answers false and leaves *out.
bool CreateACodec(IACodec** out, IACodec::CODECTYPE type);
// Deletes the codec (the owner has called destroy() before); the caller's pointer keeps its value.
bool DestroyACodec(IACodec** codec);
