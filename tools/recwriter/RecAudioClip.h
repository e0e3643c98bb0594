// Coded sound blocks for audio frame records: G.711 A-law and mu-law (libavcodec's pcm_alaw and
// pcm_mulaw encoders) and framed IMA ADPCM packets of 168 bytes for 320 samples.
#pragma once

#include "SsfHeaderFields.h"

#include <QByteArray>
#include <QString>

#include <vector>

class RecAudioClip
{
public:
    static constexpr int SAMPLES_PER_BLOCK = 320;   // 40 ms at 8 kHz
    static constexpr int ADPCM_PACKET_SIZE = 168;

    // Encodes blocks of a tone of frequencyHz at sampleRate, each SAMPLES_PER_BLOCK samples long.
    bool encode(RecAudioCodec codec, int blocks, int sampleRate = 8000, double frequencyHz = 440.0);

    const std::vector<QByteArray>& blocks() const { return m_blocks; }
    // The source samples, SAMPLES_PER_BLOCK per block, for comparing with a decoder.
    const std::vector<qint16>& samples() const { return m_samples; }
    int blockMilliseconds() const { return m_blockMs; }
    QString error() const { return m_error; }

    // IMA ADPCM packets of the framed kind: 00 01 52 00, predictor, step index, 0, then
    // 160 bytes of codes, high nibble first. The coder's state runs on from packet to packet.
    static std::vector<QByteArray> encodeAdpcm(const std::vector<qint16>& samples);

private:
    bool encodeG711(RecAudioCodec codec, int sampleRate);

    std::vector<QByteArray> m_blocks;
    std::vector<qint16> m_samples;
    int m_blockMs = 40;
    QString m_error;
};
