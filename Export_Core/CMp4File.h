// A small H.264 MP4 file writer over libavformat's mp4 muxer, with the calls the MP4 export writer
// makes: create, add an H.264 track with its parameter sets, convert durations to the track's
// time scale, write samples with a duration and a sync flag, close, and the size written so far.
// The file is written in fragments: when the disk fills or the writer stops unexpectedly, the
// fragments written before stay a playable file.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVStream;
struct AVPacket;
class CExportFileIO;

class CMp4File
{
public:
    static constexpr uint32_t INVALID_TRACK_ID = 0;
    static constexpr uint64_t INVALID_DURATION = UINT64_MAX;

    CMp4File();
    ~CMp4File();
    CMp4File(const CMp4File&) = delete;
    CMp4File& operator=(const CMp4File&) = delete;

    // 0, or a negative AVERROR code; AVERROR(EEXIST) when the name is taken (nothing is replaced).
    int create(const std::string& path);
    // The one video track; sampleDuration (in the track's time scale) serves samples written
    // with INVALID_DURATION. Samples carry lengthSizeMinusOne + 1 byte length prefixes.
    uint32_t addH264VideoTrack(uint32_t timeScale, uint64_t sampleDuration, uint16_t width,
                               uint16_t height, uint8_t profile, uint8_t profileCompatibility,
                               uint8_t level, uint8_t lengthSizeMinusOne);
    // Parameter sets for the track's sample entry, NAL header included; repeats are ignored.
    bool addH264SequenceParameterSet(uint32_t trackId, const uint8_t* nal, uint16_t size);
    bool addH264PictureParameterSet(uint32_t trackId, const uint8_t* nal, uint16_t size);
    // One access unit in length-prefixed form. A zero duration counts as one tick, because
    // samples of a track need increasing decode times.
    bool writeSample(uint32_t trackId, const uint8_t* bytes, uint32_t size,
                     uint64_t duration = INVALID_DURATION, int64_t renderingOffset = 0,
                     bool isSyncSample = true);
    // Finishes the file; false when anything failed while it was written or finished.
    bool close();

    bool isOpen() const;
    int64_t getSize() const;
    uint32_t timeScale() const { return m_timeScale; }
    bool hasError() const;
    QString errorText() const;

private:
    bool writeHeader();
    bool fail(const QString& text);
    std::vector<uint8_t> decoderConfiguration() const;

    std::unique_ptr<CExportFileIO> m_io;
    AVFormatContext* m_format = nullptr;
    AVStream* m_stream = nullptr;
    AVPacket* m_packet = nullptr;
    bool m_headerWritten = false;
    bool m_hasTrack = false;
    uint32_t m_timeScale = 0;
    uint64_t m_defaultDuration = 0;
    uint8_t m_profile = 0;
    uint8_t m_compatibility = 0;
    uint8_t m_level = 0;
    uint8_t m_lengthSizeMinusOne = 3;
    std::vector<std::vector<uint8_t>> m_sps;
    std::vector<std::vector<uint8_t>> m_pps;
    int64_t m_nextDts = 0;
    QString m_error;
};
