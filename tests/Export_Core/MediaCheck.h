// What FFmpeg finds in a written file: its stream, timing, decoded pictures and every message at
// error level on the way, and what the ffmpeg command says about it.
#pragma once

#include "FfmpegCommand.h"
#include "H264Clip.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace exporttest {

struct MediaInfo {
    bool opened = false;
    std::string formatName;
    int codecId = 0;
    int width = 0;
    int height = 0;
    int timeBaseNum = 0;
    int timeBaseDen = 0;
    double formatDuration = -1; // seconds
    double frameRate = 0;       // average, pictures per second
    std::vector<int64_t> pts;   // of the packets, in the stream's time base
    std::vector<bool> keys;
    // H.264 in MP4: the NAL unit types of each sample read as 4-byte length-prefixed units, and
    // the number of samples that are not exactly such a sequence of whole units.
    std::vector<std::vector<int>> sampleNals;
    int malformedSamples = 0;
    int frames = 0;                       // decoded pictures
    std::vector<std::string> md5;         // of each decoded picture
    std::vector<std::array<double, 3>> meanRgb; // of each decoded picture (not for H.264)
    std::vector<std::array<double, 3>> topRgb;  // of its top half
    std::vector<std::string> errors;      // messages at error level, failed calls
};

MediaInfo inspectMedia(const std::string& path);
// Hashes of the pictures the H.264 decoder makes of the frames, decoded in order from the first.
std::vector<std::string> decodeAnnexB(const std::vector<std::vector<uint8_t>>& frames);

using CommandResult = FfmpegCommand::Decoded;
inline CommandResult ffmpegDecode(const std::string& path)
{
    return FfmpegCommand::decode(QString::fromStdString(path));
}

} // namespace exporttest
