// What the ffmpeg command makes of a media file, as a user's player would meet it:
// `ffmpeg -v error -i FILE -f framemd5 -` decodes every picture and reports every error.
#pragma once

#include <QString>

#include <string>
#include <vector>

namespace FfmpegCommand {

struct Decoded {
    int exitCode = -1;
    std::string errorOutput;      // messages at error level; empty for a sound file
    int frames = 0;               // decoded pictures
    std::vector<std::string> md5; // of each decoded picture, in order
    int width = 0;                // of the first stream, from the framemd5 header
    int height = 0;
};

Decoded decode(const QString& path);

} // namespace FfmpegCommand
