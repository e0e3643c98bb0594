/*
 * Makes a test tone and encodes it into blocks of equal sample count. encode() clears the old
 * result, fills m_samples and then picks the path by codec: G.711 goes through libavcodec, ADPCM
 * through the quantiser written out here, and an unknown codec gets filler bytes without any
 * encoding. Both encoders work from the same samples, so these must be complete before either
 * runs.
 */
#include "RecAudioClip.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
}

#include <cmath>
#include <cstring>
#include <memory>

namespace {

// Quantiser step sizes, finer at the start and coarser towards the end. The index must stay within
// 0 to 88, which encodeAdpcm ensures by clamping.
const int kStepTable[89] = {
    7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50, 55, 60, 66,
    73, 80, 88, 97, 107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371, 408,
    449, 494, 544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066,
    2272, 2499, 2749, 3024, 3327, 3660, 4026, 4428, 4871, 5358, 5894, 6484, 7132, 7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794,
    32767};
// How far a code moves the step index. The sign bit, 8, has no influence, so both halves are
// equal: small differences make the step finer by one, large ones coarser by 2 to 8.
const int kIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

} // namespace

// Predictor and index run on from packet to packet. Samples at the end that do not fill a block
// are left out.
std::vector<QByteArray> RecAudioClip::encodeAdpcm(const std::vector<qint16>& samples)
{
    std::vector<QByteArray> packets;
    int predictor = 0;
    int index = 0;
    for (size_t start = 0; start + SAMPLES_PER_BLOCK <= samples.size(); start += SAMPLES_PER_BLOCK) {
        QByteArray packet(ADPCM_PACKET_SIZE, '\0');
        packet[0] = 0x00;
        packet[1] = 0x01;
        packet[2] = 0x52;
        packet[3] = 0x00;
        // The state before the packet's first sample, predictor low byte first, so that decoding
        // can begin at any packet.
        packet[4] = static_cast<char>(predictor & 0xFF);
        packet[5] = static_cast<char>((predictor >> 8) & 0xFF);
        packet[6] = static_cast<char>(index);
        packet[7] = 0;
        for (int i = 0; i < SAMPLES_PER_BLOCK; ++i) {
            // The reference IMA quantiser, whose reconstruction is the shift-and-add difference.
            int step = kStepTable[index];
            // Kept as int, since the difference can reach 65535 and would not fit 16 bits.
            int diff = samples[start + static_cast<size_t>(i)] - predictor;
            int code = 0;
            if (diff < 0) {
                code = 8;
                diff = -diff;
            }
            // Example with step 7 and difference 10: 10 >= 7 sets bit 4 and leaves 3, 3 >= 3 sets
            // bit 2 and leaves 0, and step 1 adds nothing. The code is 6, vpdiff is 0 + 7 + 3 =
            // 10, and the index rises by 6.
            int vpdiff = step >> 3;
            if (diff >= step) { code |= 4; diff -= step; vpdiff += step; }
            step >>= 1;
            if (diff >= step) { code |= 2; diff -= step; vpdiff += step; }
            step >>= 1;
            if (diff >= step) { code |= 1; vpdiff += step; }
            // The predictor follows the reconstructed value and not the real sample. A decoder can
            // only do the same, so the two stay in step and rounding errors do not pile up.
            predictor += (code & 8) ? -vpdiff : vpdiff;
            predictor = std::max(-32768, std::min(32767, predictor));
            index = std::max(0, std::min(88, index + kIndexTable[code]));
            // Two samples share a byte after the 8 header bytes, the earlier one in the high half:
            // codes 6 and 1 give 0x61.
            char* byte = packet.data() + 8 + i / 2;
            *byte = static_cast<char>(i % 2 == 0 ? (code << 4) : (static_cast<unsigned char>(*byte) | code));
        }
        packets.push_back(packet);
    }
    return packets;
}

// The sample rate must not be 0, as it is a divisor here. The block duration is cut to whole
// milliseconds.
bool RecAudioClip::encode(RecAudioCodec codec, int blocks, int sampleRate, double frequencyHz)
{
    m_blocks.clear();
    m_error.clear();
    m_blockMs = SAMPLES_PER_BLOCK * 1000 / sampleRate;
    m_samples.resize(static_cast<size_t>(blocks) * SAMPLES_PER_BLOCK);
    for (size_t i = 0; i < m_samples.size(); ++i) {
        // A tone with a slow swell, so that the sound is plainly not silence.
        const double t = static_cast<double>(i) / sampleRate;
        // The level swings between 0.1 and 0.5 over two seconds, so the peak stays near 16383 and
        // cannot overflow 16 bits.
        const double level = 0.3 + 0.2 * std::sin(2 * M_PI * 0.5 * t);
        m_samples[i] = static_cast<qint16>(32767 * level * std::sin(2 * M_PI * frequencyHz * t));
    }
    switch (codec) {
    case RecAudioCodec::ALaw:
    case RecAudioCodec::MuLaw:
        return encodeG711(codec, sampleRate);
    case RecAudioCodec::Adpcm:
        m_blocks = encodeAdpcm(m_samples);
        return true;
    case RecAudioCodec::Unknown:
        // Each block is filled with its own number, which lets blocks be told apart; the values
        // repeat after 256 blocks.
        for (int b = 0; b < blocks; ++b)
            m_blocks.push_back(QByteArray(SAMPLES_PER_BLOCK, static_cast<char>(b)));
        return true;
    case RecAudioCodec::None:
        return true;
    }
    return false;
}

// Appends one block per SAMPLES_PER_BLOCK samples. On failure m_error is set and the blocks made
// so far remain.
bool RecAudioClip::encodeG711(RecAudioCodec codec, int sampleRate)
{
    // This level applies to libav in the whole process, not just to this encoder.
    av_log_set_level(AV_LOG_ERROR);
    const AVCodec* encoder =
        avcodec_find_encoder(codec == RecAudioCodec::ALaw ? AV_CODEC_ID_PCM_ALAW : AV_CODEC_ID_PCM_MULAW);
    if (!encoder) {
        m_error = QStringLiteral("G.711 encoder not available");
        return false;
    }
    AVCodecContext* raw = avcodec_alloc_context3(encoder);
    // The free functions of libav want the address of a pointer, hence the small lambdas. The
    // owners release everything on the early returns too.
    std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> ctx(raw, [](AVCodecContext* c) { avcodec_free_context(&c); });
    ctx->sample_fmt = AV_SAMPLE_FMT_S16;
    ctx->sample_rate = sampleRate;
    av_channel_layout_default(&ctx->ch_layout, 1);
    if (avcodec_open2(ctx.get(), encoder, nullptr) < 0) {
        m_error = QStringLiteral("cannot open the G.711 encoder");
        return false;
    }
    std::unique_ptr<AVFrame, void (*)(AVFrame*)> frame(av_frame_alloc(), [](AVFrame* f) { av_frame_free(&f); });
    std::unique_ptr<AVPacket, void (*)(AVPacket*)> packet(av_packet_alloc(), [](AVPacket* p) { av_packet_free(&p); });
    frame->format = AV_SAMPLE_FMT_S16;
    frame->sample_rate = sampleRate;
    frame->nb_samples = SAMPLES_PER_BLOCK;
    av_channel_layout_default(&frame->ch_layout, 1);
    // Format, sample count and channel layout must be set before this call, which derives the
    // buffer size from them.
    if (av_frame_get_buffer(frame.get(), 0) < 0) {
        m_error = QStringLiteral("cannot allocate sound samples");
        return false;
    }
    for (size_t start = 0; start < m_samples.size(); start += SAMPLES_PER_BLOCK) {
        // The encoder may still hold a reference to the buffer of the previous round, so the frame
        // must be made writable before it is filled again.
        av_frame_make_writable(frame.get());
        // encode() sized the samples to whole blocks, so the last copy does not read past the end.
        std::memcpy(frame->data[0], m_samples.data() + start, SAMPLES_PER_BLOCK * sizeof(qint16));
        if (avcodec_send_frame(ctx.get(), frame.get()) < 0) {
            m_error = QStringLiteral("G.711 encoding failed");
            return false;
        }
        QByteArray block;
        while (avcodec_receive_packet(ctx.get(), packet.get()) == 0) {
            block.append(reinterpret_cast<const char*>(packet->data), packet->size);
            av_packet_unref(packet.get());
        }
        // G.711 gives one byte per sample, so any other size means that output is lost or held
        // back.
        if (block.size() != SAMPLES_PER_BLOCK) {
            m_error = QStringLiteral("G.711 encoder gave %1 bytes for %2 samples").arg(block.size()).arg(SAMPLES_PER_BLOCK);
            return false;
        }
        m_blocks.push_back(block);
    }
    return true;
}
