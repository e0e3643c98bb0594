// A short clip of a moving test picture, encoded to H.264 or HEVC access units with libavcodec
// (libx264 / libx265), a key frame every gop frames. Long recordings repeat the clip.
#pragma once

#include "SsfHeaderFields.h"

#include <QByteArray>
#include <QString>

#include <vector>

class RecVideoClip
{
public:
    struct Params {
        RecVideoCodec codec = RecVideoCodec::H264;
        int width = 640;
        int height = 360;
        int fps = 25;
        int gop = 25;              // key frame every gop frames
        int frames = 50;           // rounded up to whole groups of pictures
        int bitrateKbps = 800;
        int seed = 0;              // colours and motion differ per seed
        int label = -1;            // a number drawn in the corner (the channel), -1 for none
        // The encoder's preset: ultrafast makes cheap fixtures; slower ones give streams with
        // CABAC and deblocking as recorders write them (one slice a picture either way).
        QByteArray preset = "ultrafast";
        // Every group of pictures from an encoder of its own with other settings (H.264: the
        // ids and reference count alternate), so that the parameter sets change at every key
        // frame, as some cameras send them.
        bool parameterSetsPerGop = false;
    };

    struct Frame {
        QByteArray data;           // one access unit, Annex B, parameter sets before key frames
        bool key = false;
    };

    // Encodes the clip; false with error() set when the encoder is missing or fails.
    bool encode(const Params& params);

    const std::vector<Frame>& frames() const { return m_frames; }
    const Params& params() const { return m_params; }
    QString error() const { return m_error; }

    // The picture of frame index (planar Y, U, V at 4:2:0), also used by tests as the reference.
    static void drawPicture(const Params& params, int index, unsigned char* y, int yStride,
                            unsigned char* u, unsigned char* v, int uvStride);

private:
    Params m_params;
    std::vector<Frame> m_frames;
    QString m_error;
};
