// MP4 export writer: stores the recorded H.264 stream unchanged, one sample per frame, starting
// at a key frame, and starts a numbered file when the picture size changes.
#pragma once

#include "CH264AnnexB.h"
#include "IExport.h"

#include <memory>
#include <vector>

class CMp4File;

class CMP4_Core : public IExport
{
public:
    // Track time scale, ticks per second.
    static constexpr uint32_t TIME_SCALE = 33000;

    CMP4_Core();
    ~CMP4_Core() override;

    bool open(const EXPORTPARAM& param) override;
    void close() override;
    bool write(const EXPORTFRAME& frame) override;
    bool isOpen() const override { return !m_closed; }
    int width() const override { return m_width; }
    int height() const override { return m_height; }
    int64_t writtenSize() const override;
    int fileType() const override { return m_fileType; }
    bool hasError() const override { return m_failed; }
    QString errorText() const override { return m_errorText; }

private:
    bool startFile(const EXPORTFRAME& frame);
    // Writes the held-back frame and closes the file; false when the file failed.
    bool finishFile(uint64_t lastDuration);
    bool writePending(uint64_t duration);
    void fail(const QString& text);
    void buildSample(const uint8_t* data, std::vector<uint8_t>& out, bool& sync) const;
    void rememberParameterSets(const uint8_t* data);
    uint64_t defaultDuration() const;

    int m_fileType = MP4;
    bool m_closed = true;
    bool m_started = false;
    std::unique_ptr<CMp4File> m_mp4File;
    uint32_t m_trackId = 0;
    std::string m_path;
    int m_width = 0;
    int m_height = 0;
    int m_rollCount = 0;

    int m_frameRate = 30;
    bool m_failed = false;
    QString m_errorText;
    std::vector<H264_NAL_UNIT> m_units;
    std::vector<std::vector<uint8_t>> m_lastSps;
    std::vector<std::vector<uint8_t>> m_lastPps;
    // A sample's duration is the time to the next frame, so each frame is held back until the
    // next one arrives (or the file is closed).
    std::vector<uint8_t> m_pending;
    std::vector<uint8_t> m_next;
    bool m_hasPending = false;
    bool m_pendingSync = false;
    int64_t m_pendingTime = 0; // track ticks: start of the held-back sample
    int64_t m_streamTime = 0;  // track ticks: sum of the durations handed in
    uint64_t m_lastGap = 0;    // track ticks: last positive duration handed in
};
