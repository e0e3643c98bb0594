// Clips and recordings for the tests, encoded once per test program and shared.
#pragma once

#include "FileBytes.h"
#include "RecAudioClip.h"
#include "RecVideoClip.h"
#include "SsfFileWriter.h"

#include <gtest/gtest.h>

#include <QFile>

#include <map>
#include <memory>
#include <tuple>

namespace WriterFixtures {

// A small clip: 160 x 96 pixels, 25 frames per second, frames rounded up to whole GOPs.
inline const RecVideoClip& clip(RecVideoCodec codec = RecVideoCodec::H264, int gop = 5, int frames = 10)
{
    // The cache lives until the program ends, so the returned reference may be kept; recording()
    // stores its address in a plan.
    static std::map<std::tuple<int, int, int>, std::unique_ptr<RecVideoClip>> cache;
    auto& slot = cache[std::make_tuple(static_cast<int>(codec), gop, frames)];
    if (!slot) {
        slot = std::make_unique<RecVideoClip>();
        RecVideoClip::Params p;
        p.codec = codec;
        p.width = 160;
        p.height = 96;
        p.gop = gop;
        p.frames = frames;
        p.bitrateKbps = 150;
        // Clips that differ only in their frame count get the same seed.
        p.seed = static_cast<int>(codec) * 3 + gop;
        // The slot stays filled after a failed encode, so the failure is reported once and later
        // callers receive the same clip object.
        if (!slot->encode(p))
            ADD_FAILURE() << slot->error().toStdString();
    }
    return *slot;
}

inline const RecAudioClip& sound(RecAudioCodec codec)
{
    static std::map<int, std::unique_ptr<RecAudioClip>> cache;
    auto& slot = cache[static_cast<int>(codec)];
    if (!slot) {
        slot = std::make_unique<RecAudioClip>();
        if (!slot->encode(codec, 10))
            ADD_FAILURE() << slot->error().toStdString();
    }
    return *slot;
}

inline RecordingPlan recording(RecVideoCodec codec = RecVideoCodec::H264, RecAudioCodec audio = RecAudioCodec::ALaw)
{
    RecordingPlan r;
    r.header.width = 160;
    r.header.height = 96;
    r.header.audioCodec = audio;
    // ADPCM is declared with 4 bits a sample, the other codecs with 8.
    r.header.audioBits = audio == RecAudioCodec::Adpcm ? 4 : 8;
    r.header.videoFormat = codec == RecVideoCodec::Hevc ? "H265" : "H264";
    r.video = &clip(codec);
    // Without audio the pointer is null and sound() is not called, so no clip is encoded for None.
    r.audio = audio == RecAudioCodec::None ? nullptr : &sound(audio);
    // The default clip has 10 frames at 25 per second, or 400 ms, so the recording lasts five
    // times as long as its clip.
    r.durationMs = 2000;
    return r;
}

inline WrittenFile write(const QString& path, const RecordingPlan& plan)
{
    SsfFileWriter writer;
    // A failure is recorded but does not stop the test, so the caller still gets the writer's
    // result.
    EXPECT_TRUE(writer.writeRecording(path, plan)) << writer.error().toStdString();
    return writer.result();
}

using FileBytes::readAll;
using FileBytes::writeAll;

} // namespace WriterFixtures
