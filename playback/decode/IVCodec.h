// Video codec interface of the playback engine: H.264 or HEVC access units in, pictures converted
// to RGBA of a requested size out.
#pragma once

#include <cstdint>

struct AVFrame;

// In/out record of one codec call. The caller creates it (usually on its stack); the output planes
// belong to the codec and stay valid until the next conversion of the same kind that changes the
// size, or until destroy().
class VIDEOSTREAM
{
public:
    virtual ~VIDEOSTREAM() = default;

    unsigned char* inData = nullptr; // one access unit, Annex B, not owned
    int32_t inLength = 0;
    unsigned char inFlag = 0;
    unsigned char* outData[3] = {nullptr, nullptr, nullptr}; // only the first: RGBA
    int32_t lineSize[3] = {0, 0, 0};
    int32_t outWidth = 0;
    int32_t outHeight = 0;
    int32_t outHeight2 = 0;
    int32_t gotPicture = 0;
    int32_t consumed = 0; // bytes taken by the decoder, negative on error
    // Not read by a codec that decodes each access unit at once; with frame threads the codec
    // hands back the values that came in with the access unit of the picture it delivers.
    int32_t time = 0;
    int32_t date = 0;
    int32_t millisecond = 0;
    int32_t pixelFormat = 1; // FFmpeg pixel format of the output, 26 (RGBA) after a conversion
    int32_t outLength = 0;
};

class IVCodec
{
public:
    enum CODECTYPE : int { FFMPEG = 0 };
    enum STREAMTYPE : int { H264 = 0, HEVC = 1, MPEG4_ENCODER = 2 };

    virtual ~IVCodec() = default;

    // 0 H.264 decoder, 1 HEVC decoder, 2 MPEG-4 Visual encoder; another value reopens the codec
    // found before.
    virtual bool initialize(IVCodec::STREAMTYPE type) = 0;
    // A plain number is a stream type, never the null context of the other overload.
    bool initialize(int type) { return initialize(static_cast<IVCodec::STREAMTYPE>(type)); }
    // Opens a decoder for an AVCodecContext the caller has configured; the codec then owns it.
    virtual bool initialize(void* context) = 0;
    // Releases everything FFmpeg-related; the codec can be initialized again.
    virtual bool destroy() = 0;
    // Size of the following conversions; 0 in either means the decoded picture's own size.
    virtual void setResize(int width, int height) = 0;
    virtual bool decode_resize(VIDEOSTREAM* stream) = 0;
    // Decodes inData and converts a picture that comes out; false only without an open codec.
    virtual bool decode(VIDEOSTREAM* stream) = 0;
    // Converts the last decoded picture again, to width x height, without decoding.
    virtual bool copy_resize(VIDEOSTREAM* stream, int width, int height) = 0;
    virtual AVFrame* getPicture() = 0;

    // Threads of the next initialize(type). count 1 decodes on the calling thread, 0 (the default)
    // takes one per processor, at most eight. Without frameThreads every picture comes out of the call that carries its access
    // unit (slice threads only). With frameThreads FFmpeg decodes several access units at once:
    // pictures come out up to count - 1 calls late, each with the time, date and millisecond of its
    // own access unit, and drain() delivers the rest at the end of a stream.
    virtual void setDecodeThreads(int count, bool frameThreads) = 0;
    // With frameThreads: true while every access unit must give its own picture at once (steps,
    // reverse and fast play). The decoder then moves to slice threads, decoding the units since
    // the last key frame again so that the current one's picture comes out; it goes back to frame
    // threads at the first key frame after lowDelay was cleared.
    virtual void setLowDelay(bool lowDelay) { (void)lowDelay; }
    // With frameThreads: the access units given whose pictures have not come out yet.
    virtual int unitsInFlight() const { return 0; }
    // Forgets those units and answers how many they were; the caller gives them again, and the
    // first of them continues after the last picture delivered (on slice threads, from the key
    // frame on).
    virtual int dropUnitsInFlight() { return 0; }
    // Delivers one picture still held by the decoder, without new input; gotPicture 0 when none is
    // left, after which the decoder starts afresh at the next key frame.
    virtual bool drain(VIDEOSTREAM* stream) = 0;
};

// Type 0 creates the FFmpeg codec in *out and answers true; any other type answers false and
// leaves *out as it was.
bool CreateVCodec(IVCodec** out, IVCodec::CODECTYPE type);
// Deletes the codec through its virtual destructor; the caller's pointer keeps its value.
bool DestroyVCodec(IVCodec** codec);
