// The FFmpeg video codec: libavcodec decodes, libswscale converts each picture to RGBA.
#pragma once

#include "IVCodec.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

struct AVCodec;
struct AVCodecContext;
struct AVPacket;
struct SwsContext;

class VCodec_FFMpeg_Core : public IVCodec
{
public:
    VCodec_FFMpeg_Core();
    ~VCodec_FFMpeg_Core() override;

    using IVCodec::initialize;
    bool initialize(IVCodec::STREAMTYPE type) override;
    bool initialize(void* context) override;
    bool destroy() override;
    void setResize(int width, int height) override;
    bool decode_resize(VIDEOSTREAM* stream) override;
    bool decode(VIDEOSTREAM* stream) override;
    bool copy_resize(VIDEOSTREAM* stream, int width, int height) override;
    AVFrame* getPicture() override;
    void setDecodeThreads(int count, bool frameThreads) override;
    void setLowDelay(bool lowDelay) override { m_lowDelay = lowDelay; }
    // True while the open decoder runs frame threads.
    bool frameThreadsActive() const { return m_frameActive; }
    int unitsInFlight() const override;
    int dropUnitsInFlight() override;
    bool drain(VIDEOSTREAM* stream) override;

    // How often a conversion context was built, for checks that a steady stream reuses it.
    int scalerBuilds() const { return m_scalerBuilds; }
    int copyScalerBuilds() const { return m_copyScalerBuilds; }
    AVCodecContext* context() const { return avContext; }

private:
    // One RGBA conversion: its context, frame and the sizes and source format it was built for.
    struct Conversion
    {
        SwsContext* scaler = nullptr;
        AVFrame* frame = nullptr;
        int sourceWidth = -1;
        int sourceHeight = -1;
        int sourceFormat = -1;
        int sourceSpace = -1;
        int sourceRange = -1;
        int targetWidth = 0;
        int targetHeight = 0;
    };

    void releaseContext();
    static void releaseConversion(Conversion& conversion);
    bool convert(Conversion& conversion, int width, int height, int& builds);
    static void fillOutput(VIDEOSTREAM* stream, const AVFrame* rgb);
    static void clearOutput(VIDEOSTREAM* stream);
    // Takes every picture the decoder has ready; true when at least one came out.
    bool receivePictures();
    bool deliverPicture(VIDEOSTREAM* stream, int result);
    void applyThreads(bool frameThreads);
    bool openDecoder(bool frameThreads);
    // The decoded picture, the receiving frame and the packet, where missing.
    bool allocateFrames();
    // Frame threads: keeps the key frame's group, moves between frame and slice threads, and
    // drops the pictures still in flight at a jump (VCodec_FFMpeg_CoreThreads.cpp). True when
    // the access unit was decoded there (the output is then filled).
    bool beforeSend(VIDEOSTREAM* stream);
    bool replayInSliceThreads(VIDEOSTREAM* stream);
    // Drops the pictures in flight: none of the units given so far is then waiting.
    void flushDecoder();
    static bool isKeyAccessUnit(const uint8_t* data, int length, bool hevc);
    static int64_t stampMs(const VIDEOSTREAM& stream);
    int decoderThreads() const;
    int conversionThreads() const;

    const AVCodec* avCodec = nullptr;
    AVCodecContext* avContext = nullptr;
    AVFrame* picture = nullptr;
    AVFrame* received = nullptr;
    AVPacket* packet = nullptr;
    Conversion m_decodeConversion; // scaler, rgbFrame and rgbBuffer of decode output
    Conversion m_copyConversion;   // copyScaler, copyFrame and copyBuffer of copy_resize
    int requestWidth = 0;
    int requestHeight = 0;
    std::recursive_mutex codecLock;

    int m_threadCount = 0;
    bool m_frameThreads = false;   // asked for by setDecodeThreads
    bool m_frameActive = false;    // the open decoder's
    std::atomic<bool> m_lowDelay{false};
    int m_type = -1;               // the STREAMTYPE last opened
    struct GroupUnit
    {
        int64_t number = 0;        // the packet number it was given with
        bool key = false;
        std::vector<uint8_t> bytes;
    };
    // Access units from the key frame of the oldest unit in flight on.
    std::deque<GroupUnit> m_group;
    std::size_t m_groupBytes = 0;
    bool m_groupWhole = false;     // holds everything from a key frame on
    int64_t m_delivered = -1;      // packet number of the last picture out on frame threads
    bool m_replayNext = false;     // units in flight were dropped: the next one is replayed
    int64_t m_lastStampMs = 0;
    bool m_draining = false;
    bool m_havePicture = false;
    int m_scalerBuilds = 0;
    int m_copyScalerBuilds = 0;

    // Caller's time fields of the access units in flight, by the packet number given as pts.
    struct Stamp
    {
        int32_t time = 0;
        int32_t date = 0;
        int32_t millisecond = 0;
    };
    static constexpr int kStamps = 64;
    std::array<Stamp, kStamps> m_stamps{};
    int64_t m_packetNumber = 0;
};
