// The audio codecs against FFmpeg's own decoders of the same formats (G.711, IMA ADPCM in both
// framings, G.726 at 24 kbit/s), and their limits on broken or oversized input.
#include "ACodecAdpcmHiCore.h"
#include "ADPCMCoder.h"
#include "C_xm_aud_dec_g711_impl.h"
#include "CG723Coder.h"
#include "IACodec.h"
#include "aud_codec_g711.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

namespace {

// The one-argument constructor is deliberately implicit in use: a call such as
// ffmpegDecode({c.reference}, codes) builds a mono 8 kHz setup from the codec id alone. Zero in
// blockAlign or bitsPerCodedSample is also FFmpeg's own value for "not set", so only formats that
// need these fields fill them in.
struct ReferenceSetup
{
    ReferenceSetup(AVCodecID codec) : id(codec) {}
    AVCodecID id;
    int channels = 1;
    int sampleRate = 8000;
    int blockAlign = 0;
    int bitsPerCodedSample = 0;
    std::vector<uint8_t> extradata;
};

// Decodes one packet with a fresh FFmpeg decoder; interleaved 16-bit samples.
std::vector<short> ffmpegDecode(const ReferenceSetup& setup, const std::vector<uint8_t>& bytes)
{
    std::vector<short> samples;
    const AVCodec* decoder = avcodec_find_decoder(setup.id);
    // An FFmpeg build without this decoder gives an empty vector. The callers' size assertions
    // turn that into a test failure before any samples are compared.
    if (!decoder)
        return samples;
    AVCodecContext* context = avcodec_alloc_context3(decoder);
    av_channel_layout_default(&context->ch_layout, setup.channels);
    context->sample_rate = setup.sampleRate;
    context->block_align = setup.blockAlign;
    context->bits_per_coded_sample = setup.bitsPerCodedSample;
    if (!setup.extradata.empty()) {
        // avcodec_free_context releases extradata with FFmpeg's own allocator, so the memory must
        // come from av_mallocz and not from the vector. The zeroed padding is required because
        // FFmpeg's bit readers may read past the stated size.
        context->extradata = static_cast<uint8_t*>(av_mallocz(setup.extradata.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        std::memcpy(context->extradata, setup.extradata.data(), setup.extradata.size());
        context->extradata_size = static_cast<int>(setup.extradata.size());
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    if (avcodec_open2(context, decoder, nullptr) == 0) {
        // av_new_packet allocates the input padding that decoders may read beyond the data.
        // Passing the vector's own memory would lack it.
        av_new_packet(packet, static_cast<int>(bytes.size()));
        std::memcpy(packet->data, bytes.data(), bytes.size());
        if (avcodec_send_packet(context, packet) == 0) {
            // One packet can yield several frames, so frames are taken until the decoder asks for
            // more input. No flush packet follows, so the result holds what the decoder releases
            // for this one packet.
            while (avcodec_receive_frame(context, frame) == 0) {
                const bool planar = av_sample_fmt_is_planar(static_cast<AVSampleFormat>(frame->format));
                // Planar formats keep each channel in its own data[c], packed ones interleave them
                // in data[0]: in stereo, sample 3 of channel 1 is at index 3 * 2 + 1 = 7. Both
                // branches read 16-bit values, so the helper fits only decoders with a 16-bit
                // output format.
                for (int i = 0; i < frame->nb_samples; ++i)
                    for (int c = 0; c < setup.channels; ++c)
                        samples.push_back(planar ? reinterpret_cast<short*>(frame->data[c])[i]
                                                 : reinterpret_cast<short*>(frame->data[0])[i * setup.channels + c]);
                av_frame_unref(frame);
            }
        }
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return samples;
}

// Lets CodecPtr release a codec on every way out of a test, including a failed ASSERT. destroy()
// has to run first, while the object still exists. DestroyACodec wants the address of a pointer
// and gets that of the local parameter.
struct CodecDeleter
{
    void operator()(IACodec* codec) const
    {
        codec->destroy();
        DestroyACodec(&codec);
    }
};
using CodecPtr = std::unique_ptr<IACodec, CodecDeleter>;

// Creates and initializes a codec, or returns null if either step fails. The type is used twice,
// once for the factory and once for initialize.
CodecPtr makeCodec(int type, int bits = 16, int rate = 8000, int channels = 1)
{
    IACodec* made = nullptr;
    if (!CreateACodec(&made, static_cast<IACodec::CODECTYPE>(type)))
        return nullptr;
    // Ownership starts before initialize, so a codec whose initialization fails is still released.
    CodecPtr owned(made);
    if (!owned->initialize(type, bits, rate, channels))
        return nullptr;
    return owned;
}

// The result of one decode, detached from the codec. samples is a copy and stays valid through
// later decodes, and length keeps the raw outputLength in bytes, including negative codes such as
// -1 and -2.
struct Output
{
    bool answer = false;
    std::vector<short> samples;
    int length = 0;
};

// The bytes are taken by value because the stream needs a writable input pointer. They live until
// the function returns, which covers the whole decode call.
Output decodeBytes(IACodec* codec, std::vector<uint8_t> bytes)
{
    _S_AUDIO_STREAM stream;
    stream.inputData = bytes.data();
    stream.inputLength = static_cast<int>(bytes.size());
    Output out;
    out.answer = codec->decode(&stream);
    out.length = stream.outputLength;
    // A negative length is an error code and not a size, so samples stays empty then. A valid
    // length counts bytes: 512 bytes become 256 samples.
    if (stream.outputLength > 0 && stream.outputData) {
        out.samples.resize(stream.outputLength / 2);
        std::memcpy(out.samples.data(), stream.outputData, out.samples.size() * 2);
    }
    return out;
}

std::vector<uint8_t> allCodes()
{
    std::vector<uint8_t> codes(256);
    for (int i = 0; i < 256; ++i)
        codes[i] = static_cast<uint8_t>(i);
    return codes;
}

// Two sines of different pitch, the second a third as loud. The sum stays below 4/3 of the
// amplitude, so the default 9000 peaks under 12000 and cannot overflow a short.
std::vector<short> tone(int count, double amplitude = 9000)
{
    std::vector<short> samples(count);
    for (int i = 0; i < count; ++i)
        samples[i] = static_cast<short>(amplitude * std::sin(i * 0.07) + amplitude / 3 * std::sin(i * 0.31));
    return samples;
}

// Signal-to-noise ratio in decibels; 20 means the noise has a hundredth of the signal's power, 30
// a thousandth. The first skip samples are left out so that an adaptive codec can settle.
// Comparison ends with the shorter vector, so samples added to fill a last packet do not count as
// noise.
double snr(const std::vector<short>& original, const std::vector<short>& decoded, size_t skip = 0)
{
    double signal = 0, noise = 0;
    for (size_t i = skip; i < original.size() && i < decoded.size(); ++i) {
        signal += double(original[i]) * original[i];
        noise += (double(original[i]) - decoded[i]) * (double(original[i]) - decoded[i]);
    }
    // Identical samples leave no noise, and infinity then passes any lower limit without a
    // division by zero.
    return noise == 0 ? INFINITY : 10 * std::log10(signal / noise);
}

// A type-2 block: header predictor, step index and unused byte, then 100 code bytes.
std::vector<uint8_t> imaBlock(std::mt19937& random, int predictor, int index)
{
    std::vector<uint8_t> block(ADPCMCoder::kBlockBytes);
    // The predictor is stored low byte first in two's complement: -1234 is 0xFB2E and becomes 2E
    // FB.
    block[0] = static_cast<uint8_t>(predictor & 0xFF);
    block[1] = static_cast<uint8_t>((predictor >> 8) & 0xFF);
    // Out-of-range indexes are cut to a byte as well, so -1 would be stored as 255.
    block[2] = static_cast<uint8_t>(index);
    block[3] = 0;
    for (size_t i = 4; i < block.size(); ++i)
        block[i] = static_cast<uint8_t>(random());
    return block;
}

// A type-3 packet: 00 01 52 00, predictor, step index, 0, then 160 code bytes.
std::vector<uint8_t> hiPacket(std::mt19937& random, int predictor, int index)
{
    std::vector<uint8_t> packet(ACodecAdpcmHiCore::kPacketBytes);
    packet[0] = 0x00;
    packet[1] = 0x01;
    packet[2] = 0x52;
    packet[3] = 0x00;
    packet[4] = static_cast<uint8_t>(predictor & 0xFF);
    packet[5] = static_cast<uint8_t>((predictor >> 8) & 0xFF);
    packet[6] = static_cast<uint8_t>(index);
    packet[7] = 0;
    // The generator has a fixed seed in each test, so the code bytes are random in content but the
    // same on every run. Drawing a further packet or block shifts all those made after it.
    for (size_t i = 8; i < packet.size(); ++i)
        packet[i] = static_cast<uint8_t>(random());
    return packet;
}

std::vector<uint8_t> concat(const std::vector<std::vector<uint8_t>>& parts)
{
    std::vector<uint8_t> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

class AudioCodecs : public ::testing::Test {
protected:
    // The log level is global to FFmpeg, so it is set before each test. Warnings are hidden,
    // errors still show.
    void SetUp() override { av_log_set_level(AV_LOG_ERROR); }
};

} // namespace

TEST_F(AudioCodecs, FactoryCreatesTypesZeroToFive)
{
    for (int type = 0; type <= 5; ++type) {
        IACodec* codec = nullptr;
        EXPECT_TRUE(CreateACodec(&codec, static_cast<IACodec::CODECTYPE>(type))) << type;
        ASSERT_NE(codec, nullptr);
        // The address is kept to check that DestroyACodec leaves the caller's pointer as it was.
        // After the call the pointer is dangling and may only be compared, not used.
        IACodec* const created = codec;
        codec->destroy();
        EXPECT_TRUE(DestroyACodec(&codec));
        EXPECT_EQ(codec, created);
    }
    for (int type : {6, -1, 100}) {
        // A made-up address that is never dereferenced. A refused type must not touch the output
        // pointer, and starting from null would not reveal a factory that writes null on failure.
        IACodec* untouched = reinterpret_cast<IACodec*>(0x40);
        EXPECT_FALSE(CreateACodec(&untouched, static_cast<IACodec::CODECTYPE>(type))) << type;
        EXPECT_EQ(untouched, reinterpret_cast<IACodec*>(0x40));
    }
    IACodec* none = nullptr;
    EXPECT_TRUE(DestroyACodec(&none));
}

// Every G.711 code through each of our decoders and FFmpeg's decoder of the same law.
TEST_F(AudioCodecs, G711DecodesLikeFfmpeg)
{
    struct Case
    {
        int type;
        AVCodecID reference;
    };
    // Two codec types share the mu-law reference: type 5 uses the project's own coder, type 0 goes
    // through FFmpeg.
    for (const Case c : {Case{4, AV_CODEC_ID_PCM_ALAW}, Case{5, AV_CODEC_ID_PCM_MULAW}, Case{0, AV_CODEC_ID_PCM_MULAW}}) {
        SCOPED_TRACE(c.type);
        const std::vector<short> expected = ffmpegDecode({c.reference}, allCodes());
        ASSERT_EQ(expected.size(), 256u);
        CodecPtr codec = makeCodec(c.type);
        ASSERT_TRUE(codec);
        // Each code is a byte equal to its position, so a differing sample's index is the code
        // that failed. One byte becomes one 16-bit sample, hence 512 bytes.
        const Output out = decodeBytes(codec.get(), allCodes());
        EXPECT_TRUE(out.answer);
        EXPECT_EQ(out.length, 512);
        EXPECT_EQ(out.samples, expected);
    }
    // The values the recorder family's documents name.
    const std::vector<std::pair<int, std::vector<short>>> known{
        {4, {8, -8}}, {5, {0, 0}}};
    CodecPtr alaw = makeCodec(4);
    // 0xD5 and 0x55 are the A-law levels nearest to zero; A-law has no zero level, so silence
    // decodes to 8 or -8. Mu-law has a zero on both sides, 0xFF and 0x7F.
    EXPECT_EQ(decodeBytes(alaw.get(), {0xD5, 0x55}).samples, known[0].second);
    CodecPtr ulaw = makeCodec(5);
    EXPECT_EQ(decodeBytes(ulaw.get(), {0xFF, 0x7F}).samples, known[1].second);
}

TEST_F(AudioCodecs, G711TablesAndCodersAgree)
{
    // The constructor argument selects the law: 0 gives mu-law, 1 gives A-law.
    C_xm_aud_dec_g711_impl mu(0), a(1);
    int state = 0;
    for (int code = 0; code < 256; ++code) {
        const unsigned char c = static_cast<unsigned char>(code);
        EXPECT_EQ(g711::alawToLinear(c), C_xm_aud_dec_g711_impl::alaw_exp_table[code]);
        // Encoding a decoded level gives its code back (mu-law has a second zero, 0x7F).
        const short alawLevel = g711::alawToLinear(c);
        const short ulawLevel = g711::ulawToLinear(c);
        EXPECT_EQ(g711::linearToAlaw(alawLevel), c) << code;
        // 0x7F and 0xFF both decode to 0, so the code cannot be recovered from the level. The
        // encoder has to settle on one, and 0xFF is the expected choice.
        EXPECT_EQ(g711::linearToUlaw(ulawLevel), code == 0x7F ? 0xFF : c) << code;
        // The compression tables give the code of 4v for the 14-bit v = s / 4.
        unsigned char viaTable = 0;
        int capacity = 1;
        // The input length counts bytes, so 2 is one sample. The capacity is both input and
        // output, which is why it is set to 1 again before the second call. The const_cast is
        // needed because Encode takes a non-const sample pointer.
        EXPECT_EQ(a.Encode(const_cast<short*>(&alawLevel), 2, &viaTable, &capacity), 1);
        EXPECT_EQ(viaTable, c) << "A-law table, code " << code;
        capacity = 1;
        EXPECT_EQ(mu.Encode(const_cast<short*>(&ulawLevel), 2, &viaTable, &capacity), 1);
        EXPECT_EQ(viaTable, code == 0x7F ? 0xFF : c) << "mu-law table, code " << code;
        // A conversion to the other law keeps the sign and comes within that law's step.
        const short converted = g711::ulawToLinear(aud_codec_alaw_to_ulaw(c));
        // The allowed error is 16 near zero and a sixteenth of the level once that is larger,
        // since both laws widen their steps with loudness. A level of 8 may be off by 16, one of
        // 32256 by 2016.
        EXPECT_LE(std::abs(converted - alawLevel), std::max(16, std::abs(alawLevel) / 16)) << code;
        // This also covers the smallest levels: A-law -8 must land on a negative mu-law level, and
        // not on one of the two zeros.
        EXPECT_EQ(converted < 0, alawLevel < 0) << code;
        char out = 0;
        EXPECT_EQ(aud_codec_g711_transcode(&state, &out, &c, 1), 1);
        EXPECT_EQ(static_cast<unsigned char>(out), aud_codec_alaw_to_ulaw(c));
    }
    // Sample values are truncated toward zero to the table index.
    short edge[] = {-4, -5, 3, -32768};
    unsigned char codes[4];
    int capacity = 4;
    // The index is the sample divided by 4, kept to 14 bits. -4 / 4 and -5 / 4 are both -1, which
    // wraps to 16383; an arithmetic shift would turn -5 into -2 and pick 16382. 3 / 4 is 0, and
    // -32768 / 4 is -8192, which wraps to 8192.
    EXPECT_EQ(a.Encode(edge, 8, codes, &capacity), 4);
    EXPECT_EQ(codes[0], C_xm_aud_dec_g711_impl::alaw_comp_table[16383]);
    EXPECT_EQ(codes[1], C_xm_aud_dec_g711_impl::alaw_comp_table[16383]);
    EXPECT_EQ(codes[2], C_xm_aud_dec_g711_impl::alaw_comp_table[0]);
    EXPECT_EQ(codes[3], C_xm_aud_dec_g711_impl::alaw_comp_table[8192]);
}

TEST_F(AudioCodecs, G711CapacityChecks)
{
    C_xm_aud_dec_g711_impl mu(0);
    std::vector<uint8_t> codes(50, 0x12);
    std::vector<short> out(50);
    // Fifty codes need 100 bytes of output, so 99 is one byte short. A refused call answers -10
    // and sets the capacity to 0, and an accepted one reports the bytes written in both places.
    int capacity = 99;
    EXPECT_EQ(mu.Decode(codes.data(), 50, out.data(), &capacity), -10);
    EXPECT_EQ(capacity, 0);
    capacity = 100;
    EXPECT_EQ(mu.Decode(codes.data(), 50, out.data(), &capacity), 100);
    EXPECT_EQ(capacity, 100);
    std::vector<short> samples(50, 1000);
    // The 50 passed to Encode is a byte count: it covers 25 of the samples and needs 25 code
    // bytes, one more than the capacity.
    capacity = 24;
    EXPECT_EQ(mu.Encode(samples.data(), 50, codes.data(), &capacity), -10);
    EXPECT_EQ(capacity, 0);
}

// Input beyond the 20,480-byte output buffer is cut, never written past the buffer.
TEST_F(AudioCodecs, G711LongInputStaysInItsBuffer)
{
    for (int type : {4, 5, 0}) {
        SCOPED_TRACE(type);
        CodecPtr codec = makeCodec(type);
        ASSERT_TRUE(codec);
        // 10,240 codes give 20,480 bytes and fill the buffer exactly. This is the largest input of
        // which nothing is lost, so 10,241 below is the first to be cut.
        const Output exact = decodeBytes(codec.get(), std::vector<uint8_t>(10240, 0xAB));
        EXPECT_EQ(exact.length, 20480);
        if (type == 0) {
            // FFmpeg's frame grows with its input; nothing is cut there.
            EXPECT_EQ(decodeBytes(codec.get(), std::vector<uint8_t>(30000, 0xAB)).length, 60000);
            continue;
        }
        for (int length : {10241, 30000}) {
            // Cutting is not reported as a failure: the answer stays true and only outputLength
            // shows that codes were dropped.
            const Output longer = decodeBytes(codec.get(), std::vector<uint8_t>(length, 0xAB));
            EXPECT_TRUE(longer.answer);
            EXPECT_EQ(longer.length, 20480) << length;
        }
        const Output empty = decodeBytes(codec.get(), {});
        // Empty input may answer zero or a negative code; it must not claim any output.
        EXPECT_LE(empty.length, 0);
        _S_AUDIO_STREAM noInput;
        // Only the length is set. A block that announces ten bytes but has no data has to be
        // refused.
        noInput.inputLength = 10;
        EXPECT_FALSE(codec->decode(&noInput));
    }
}

TEST_F(AudioCodecs, G711EncodeRoundTrip)
{
    for (int type : {4, 5}) {
        CodecPtr codec = makeCodec(type);
        std::vector<short> samples = tone(800);
        _S_AUDIO_STREAM stream;
        stream.inputData = reinterpret_cast<unsigned char*>(samples.data());
        stream.inputLength = static_cast<int>(samples.size() * 2);
        ASSERT_TRUE(codec->encode(&stream));
        ASSERT_EQ(stream.outputLength, 800);
        // The codes are copied out before the same codec is used again for decoding, so the test
        // does not depend on how long outputData stays valid.
        const std::vector<uint8_t> codes(stream.outputData, stream.outputData + stream.outputLength);
        const Output decoded = decodeBytes(codec.get(), codes);
        EXPECT_GT(snr(samples, decoded.samples), 30.0) << type;
    }
}

TEST_F(AudioCodecs, ReinitialisingReleasesTheOldCoders)
{
    for (int type = 0; type <= 5; ++type) {
        CodecPtr codec = makeCodec(type);
        ASSERT_TRUE(codec);
        // makeCodec has already initialized the codec once, so these are the second and third time
        // on one object. Coders made by the earlier calls must be released on the way.
        EXPECT_TRUE(codec->initialize(type, 16, 8000, 1)); // the leak checker watches this
        EXPECT_TRUE(codec->initialize(type, 16, 8000, 1));
    }
}

TEST_F(AudioCodecs, FfmpegMuLawPath)
{
    // Built by hand because makeCodec would initialize it, and the first check needs a codec that
    // has been created but not initialized.
    IACodec* raw = nullptr;
    ASSERT_TRUE(CreateACodec(&raw, IACodec::FFMPEG_ULAW));
    CodecPtr codec(raw);
    _S_AUDIO_STREAM stream;
    std::vector<uint8_t> bytes = allCodes();
    stream.inputData = bytes.data();
    stream.inputLength = 256;
    EXPECT_FALSE(codec->decode(&stream)) << "no decoder before initialize";
    // The refusal must also leave the codec usable, since the next call initializes the same
    // object with two channels.
    EXPECT_FALSE(codec->initialize(IACodec::FFMPEG_ULAW, 16, 8000, 0)) << "no channels";
    ASSERT_TRUE(codec->initialize(IACodec::FFMPEG_ULAW, 16, 8000, 2));
    ASSERT_TRUE(codec->decode(&stream));
    EXPECT_EQ(stream.gotFrame, 1);
    // The 256 codes are split into 128 per channel, but each still gives one 16-bit sample, so the
    // total is 512 bytes whatever the channel count.
    EXPECT_EQ(stream.outputLength, 512) << "two channels, one sample per code";
    _S_AUDIO_STREAM empty;
    // FFmpeg takes an empty packet as the end of the stream and refuses input after it. The codec
    // therefore must not pass an empty block on, and the decode that follows proves that it did
    // not.
    EXPECT_TRUE(codec->decode(&empty));
    EXPECT_EQ(empty.outputLength, 0);
    EXPECT_TRUE(codec->decode(&stream)) << "an empty block must not end the decoder";
    EXPECT_EQ(stream.outputLength, 512);
    // Another type keeps the decoder found before.
    EXPECT_TRUE(codec->initialize(3, 16, 8000, 2));
    EXPECT_TRUE(codec->decode(&stream));
    EXPECT_EQ(stream.outputLength, 512);
}

// Type 2 blocks are the WAV form of IMA ADPCM: FFmpeg's adpcm_ima_wav with a block of 104 bytes.
TEST_F(AudioCodecs, ImaBlocksDecodeLikeFfmpegWav)
{
    std::mt19937 random(11);
    std::vector<std::vector<uint8_t>> blocks;
    // The headers cover both ends of the predictor range and of the step index range 0 to 88,
    // where clamping takes effect soonest, plus some values in between.
    const std::vector<std::pair<int, int>> headers{{0, 0}, {400, 88}, {-32768, 40}, {32767, 10}, {-1234, 60}, {5, 1}};
    for (const auto& header : headers)
        blocks.push_back(imaBlock(random, header.first, header.second));
    CodecPtr codec = makeCodec(2);
    ASSERT_TRUE(codec);
    const Output ours = decodeBytes(codec.get(), concat(blocks));
    EXPECT_TRUE(ours.answer);
    // A block gives 201 samples, or 402 bytes: the header predictor is itself the first sample,
    // then come two samples from each of the 100 code bytes.
    ASSERT_EQ(ours.length, int(402 * blocks.size()));
    ReferenceSetup wav{AV_CODEC_ID_ADPCM_IMA_WAV};
    wav.blockAlign = ADPCMCoder::kBlockBytes;
    wav.bitsPerCodedSample = 4;
    for (size_t k = 0; k < blocks.size(); ++k) {
        // FFmpeg gets each block in a new decoder, while our codec decodes all of them in one
        // call. Equal results show that every block starts from its own header and nothing carries
        // over.
        const std::vector<short> expected = ffmpegDecode(wav, blocks[k]);
        ASSERT_EQ(expected.size(), 201u);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), ours.samples.begin() + 201 * k)) << "block " << k;
    }
}

// Type 3 packets: FFmpeg's adpcm_ima_apm decodes high nibble first with the same difference rule,
// starting from the predictor and index of its 28-byte extradata (at 16 and 20).
TEST_F(AudioCodecs, FramedImaPacketsDecodeLikeFfmpegApm)
{
    std::mt19937 random(5);
    std::vector<std::vector<uint8_t>> packets;
    for (const auto& header : std::vector<std::pair<int, int>>{{400, 0}, {-32768, 88}, {32767, 30}, {0, 50}, {-77, 12}})
        packets.push_back(hiPacket(random, header.first, header.second));
    CodecPtr codec = makeCodec(3);
    const Output ours = decodeBytes(codec.get(), concat(packets));
    EXPECT_TRUE(ours.answer);
    // 160 code bytes give 320 samples, or 640 bytes. Unlike in type 2, the header predictor is
    // only the starting point and is not output.
    ASSERT_EQ(ours.length, int(640 * packets.size()));
    for (size_t k = 0; k < packets.size(); ++k) {
        ReferenceSetup apm{AV_CODEC_ID_ADPCM_IMA_APM};
        apm.extradata.assign(28, 0);
        // The cast to short restores the sign: 00 80 joins to 32768 and becomes -32768. Without it
        // the reference would start from the wrong side of zero.
        const int predictor = static_cast<short>(packets[k][4] | (packets[k][5] << 8));
        const int index = packets[k][6];
        for (int b = 0; b < 4; ++b) {
            // Both values are written as 32-bit little-endian numbers. The cast to unsigned keeps
            // the sign bits, so -77 becomes B3 FF FF FF.
            apm.extradata[16 + b] = static_cast<uint8_t>(static_cast<uint32_t>(predictor) >> (8 * b));
            apm.extradata[20 + b] = static_cast<uint8_t>(static_cast<uint32_t>(index) >> (8 * b));
        }
        // The eight header bytes are left out because this reference format has no packet header;
        // its start values come from the extradata.
        const std::vector<short> expected = ffmpegDecode(apm, std::vector<uint8_t>(packets[k].begin() + 8, packets[k].end()));
        ASSERT_EQ(expected.size(), 320u);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), ours.samples.begin() + 320 * k)) << "packet " << k;
    }
}

TEST_F(AudioCodecs, ImaCodeOrderHeadersAndClamping)
{
    // Type 3, index 20 (step 50): a first data byte 0x80 is code 8 (down 6) and then code 0
    // (index 19, step 45: up 5).
    std::mt19937 random(1);
    std::vector<uint8_t> packet = hiPacket(random, 400, 20);
    // The two nibbles differ so that the order shows. With the low nibble first, code 0 would come
    // first and the samples would be 406 and 401.
    packet[8] = 0x80;
    CodecPtr hi = makeCodec(3);
    Output out = decodeBytes(hi.get(), packet);
    ASSERT_GE(out.samples.size(), 2u);
    EXPECT_EQ(out.samples[0], 394);
    EXPECT_EQ(out.samples[1], 399);
    // Header predictor bytes 0x90 0x01 are 400, 0x00 0x80 are -32768 (index 0, code 0: no change).
    for (const auto& header : std::vector<std::pair<std::pair<uint8_t, uint8_t>, short>>{{{0x90, 0x01}, 400}, {{0x00, 0x80}, -32768}}) {
        // The first four bytes stay zero here, without the 01 and 52 that hiPacket writes, and the
        // packet is still decoded. At index 0 the step is 7, and 7 >> 3 is 0, so the first sample
        // is the predictor itself.
        std::vector<uint8_t> p(168, 0);
        p[4] = header.first.first;
        p[5] = header.first.second;
        EXPECT_EQ(decodeBytes(hi.get(), p).samples.at(0), header.second);
    }
    // Type 2 with all codes 0: each sample adds (step x 1) >> 3 and the index falls to 0.
    ADPCMCoder coder;
    std::vector<uint8_t> zeros = imaBlock(random, 100, 10);
    std::fill(zeros.begin() + 4, zeros.end(), 0);
    std::vector<short> samples(201);
    adpcm_state state;
    // The count passed in includes the header sample, but the answer counts only decoded codes:
    // 201 samples are written and 200 returned.
    EXPECT_EQ(coder.adpcm_decoder(reinterpret_cast<char*>(zeros.data()), samples.data(), 201, &state), 200);
    int index = 10;
    int expected = 100;
    EXPECT_EQ(samples[0], 100);
    for (int i = 1; i < 201; ++i) {
        // The step of the current index is used before the index moves, and this order must match
        // the decoder. From index 10 the step is 19, so the first sample is 100 + (19 >> 3) = 102;
        // the next uses index 9. At index 0 the step adds nothing and the value stays put.
        expected += ACodecAdpcmHiCore::stepsizeTable[index] >> 3;
        index = std::max(0, index - 1);
        ASSERT_EQ(samples[i], expected) << i;
    }
    EXPECT_EQ(state.index, 0);
    // Code 7 throughout drives the index to 88 and holds it there.
    std::vector<uint8_t> sevens = imaBlock(random, 0, 0);
    // Both nibbles are 7, so nibble order plays no part. Each code raises the index by 8, which
    // reaches 88 after 11 codes, and the growing upward steps soon pin the sample at 32767.
    std::fill(sevens.begin() + 4, sevens.end(), 0x77);
    EXPECT_EQ(coder.adpcm_decoder(reinterpret_cast<char*>(sevens.data()), samples.data(), 201, &state), 200);
    EXPECT_EQ(state.index, 88);
    EXPECT_EQ(samples[200], 32767);
    // With room for one sample there is only the header predictor to write, so no code is decoded.
    EXPECT_EQ(coder.adpcm_decoder(reinterpret_cast<char*>(sevens.data()), samples.data(), 1, &state), 0);
}

// Lengths and step indexes that do not fit: bounded output, silence for a bad block, never a read
// past the input (the address sanitizer watches the exact-size buffers).
TEST_F(AudioCodecs, ImaBrokenInput)
{
    std::mt19937 random(3);
    CodecPtr hi = makeCodec(3);
    struct HiCase
    {
        int length;
        int outputLength;
        bool answer;
    };
    // Input must be whole 168-byte packets: 335 and 167 are refused with -1. An empty input is
    // also refused, but with length 0. Forty packets would give 25,600 bytes and are cut to 32
    // packets, which fill 20,480 bytes exactly.
    for (const HiCase c : {HiCase{336, 1280, true}, HiCase{335, -1, false}, HiCase{167, -1, false},
                           HiCase{0, 0, false}, HiCase{168 * 40, 20480, true}}) {
        std::vector<uint8_t> input(c.length);
        for (auto& byte : input)
            byte = static_cast<uint8_t>(random() & 0x3F); // step indexes stay in range
        const Output out = decodeBytes(hi.get(), input);
        EXPECT_EQ(out.length, c.outputLength) << c.length;
        EXPECT_EQ(out.answer, c.answer) << c.length;
    }
    ACodecAdpcmHiCore core;
    std::vector<char> in(168, 0), out(1280);
    EXPECT_EQ(core.Decode(in.data(), 168, out.data(), 639), -1) << "capacity not a whole packet";
    // -168 is a multiple of the packet size, so a test for whole packets alone would let it
    // through. The sign has to be checked as well.
    EXPECT_EQ(core.Decode(in.data(), -168, out.data(), 640), -1);

    // A packet or block with a step index out of range is silent; its neighbours are decoded.
    std::vector<uint8_t> good = hiPacket(random, 1000, 30);
    // The valid indexes are 0 to 88, so 89 is the first beyond the step table; -1 arrives as the
    // byte 255.
    for (int badIndex : {89, 127, -1}) {
        std::vector<uint8_t> bad = hiPacket(random, 1000, 0);
        bad[6] = static_cast<uint8_t>(badIndex);
        const Output single = decodeBytes(hi.get(), good);
        // The bad packet sits between two copies of the good one. The third packet must equal a
        // single decode, which shows that skipping the bad one leaves nothing behind and keeps the
        // positions of its neighbours.
        const Output out = decodeBytes(hi.get(), concat({good, bad, good}));
        ASSERT_EQ(out.length, 3 * 640);
        EXPECT_TRUE(std::all_of(out.samples.begin() + 320, out.samples.begin() + 640, [](short s) { return s == 0; }));
        EXPECT_TRUE(std::equal(single.samples.begin(), single.samples.end(), out.samples.begin() + 640));
    }

    CodecPtr blocks = makeCodec(2);
    std::vector<uint8_t> goodBlock = imaBlock(random, -300, 44);
    const Output reference = decodeBytes(blocks.get(), goodBlock);
    for (int badIndex : {89, 200, -5}) {
        std::vector<uint8_t> badBlock = imaBlock(random, 0, 0);
        badBlock[2] = static_cast<uint8_t>(badIndex);
        // Here the bad block comes first, so the good one has to decode correctly without any
        // valid block before it. The silent block still takes its full 402 bytes, which makes 804.
        const Output out = decodeBytes(blocks.get(), concat({badBlock, goodBlock}));
        EXPECT_TRUE(out.answer);
        ASSERT_EQ(out.length, 804);
        EXPECT_TRUE(std::all_of(out.samples.begin(), out.samples.begin() + 201, [](short s) { return s == 0; }));
        EXPECT_TRUE(std::equal(reference.samples.begin(), reference.samples.end(), out.samples.begin() + 201));
    }
    struct BlockCase
    {
        int length;
        int outputLength;
    };
    // Type 2 ignores an incomplete block at the end, so 103 bytes give no output and still answer
    // true, where type 3 refuses such lengths. The output stops at 101 blocks, 101 * 402 = 40,602
    // bytes, and 150 blocks give no more.
    for (const BlockCase c : {BlockCase{104 * 3 + 50, 402 * 3}, BlockCase{103, 0}, BlockCase{0, 0},
                              BlockCase{104 * 101, 40602}, BlockCase{104 * 150, 40602}}) {
        std::vector<uint8_t> input;
        // Whole blocks get a valid step index so that only the length is under test. The resize
        // below then adds the incomplete remainder, such as the 50 bytes of the first case.
        while (input.size() + 104 <= size_t(c.length)) {
            const auto block = imaBlock(random, 0, int(random() % 89));
            input.insert(input.end(), block.begin(), block.end());
        }
        input.resize(c.length, 0x11);
        const Output out = decodeBytes(blocks.get(), input);
        EXPECT_TRUE(out.answer);
        EXPECT_EQ(out.length, c.outputLength) << c.length;
    }
}

TEST_F(AudioCodecs, FramedImaEncodeRoundTrip)
{
    CodecPtr codec = makeCodec(3);
    // 1380 samples fill four packets of 320 and leave 100 for a fifth, which the encoder has to
    // fill up.
    std::vector<short> samples = tone(320 * 4 + 100);
    _S_AUDIO_STREAM stream;
    stream.inputData = reinterpret_cast<unsigned char*>(samples.data());
    stream.inputLength = static_cast<int>(samples.size() * 2);
    ASSERT_TRUE(codec->encode(&stream));
    ASSERT_EQ(stream.outputLength, 168 * 5) << "whole packets, the last one filled up";
    EXPECT_EQ(stream.outputData[0], 0x00);
    EXPECT_EQ(stream.outputData[1], 0x01);
    EXPECT_EQ(stream.outputData[2], 0x52);
    const std::vector<uint8_t> packets(stream.outputData, stream.outputData + stream.outputLength);
    const Output decoded = decodeBytes(codec.get(), packets);
    ASSERT_EQ(decoded.samples.size(), 320u * 5);
    // The first 50 samples are skipped while the step size is still growing to suit the signal.
    EXPECT_GT(snr(samples, decoded.samples, 50), 20.0);
}

// G.726 at 24 kbit/s with the codes packed least significant bits first is FFmpeg's g726le at
// 3 bits per code. FFmpeg mixes the fast and slow scale factors keeping the slow factor's fraction
// bits, where the standard truncates them, so the two decoders drift apart by a few steps after
// some codes and cannot be compared sample by sample beyond the first ones.
TEST_F(AudioCodecs, G723DecodesFfmpegG726AsWellAsFfmpeg)
{
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_ADPCM_G726LE);
    ASSERT_NE(encoder, nullptr);
    AVCodecContext* context = avcodec_alloc_context3(encoder);
    av_channel_layout_default(&context->ch_layout, 1);
    context->sample_rate = 8000;
    context->sample_fmt = AV_SAMPLE_FMT_S16;
    context->bit_rate = 24000;
    ASSERT_EQ(avcodec_open2(context, encoder, nullptr), 0);
    // A frame size of 0 means that the encoder takes frames of any length, and 1024 is used then.
    // The signal is a whole number of frames, so the last one is full too.
    const int frameSize = context->frame_size > 0 ? context->frame_size : 1024;
    const std::vector<short> signal = tone(frameSize * 8, 7000);
    std::vector<uint8_t> coded;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    for (size_t first = 0; first < signal.size(); first += frameSize) {
        // av_frame_unref at the end of each round resets the frame, so its format, channel layout
        // and buffer must be set up again every time.
        frame->nb_samples = frameSize;
        frame->format = AV_SAMPLE_FMT_S16;
        av_channel_layout_default(&frame->ch_layout, 1);
        ASSERT_EQ(av_frame_get_buffer(frame, 0), 0);
        std::memcpy(frame->data[0], signal.data() + first, frameSize * 2);
        ASSERT_EQ(avcodec_send_frame(context, frame), 0);
        av_frame_unref(frame);
        while (avcodec_receive_packet(context, packet) == 0) {
            coded.insert(coded.end(), packet->data, packet->data + packet->size);
            av_packet_unref(packet);
        }
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    // Three bits per sample make three bytes from eight samples. The exact size also shows that
    // the encoder held nothing back, since no flush is sent.
    ASSERT_EQ(coded.size(), signal.size() * 3 / 8);

    ReferenceSetup g726{AV_CODEC_ID_ADPCM_G726LE};
    // This selects the 24 kbit/s variant; the decoder takes its code width from this field.
    g726.bitsPerCodedSample = 3;
    const std::vector<short> theirs = ffmpegDecode(g726, coded);
    CodecPtr codec = makeCodec(1);
    const Output ours = decodeBytes(codec.get(), coded);
    ASSERT_EQ(ours.samples.size(), signal.size());
    ASSERT_EQ(theirs.size(), signal.size());
    // The first codes, before the mixes can differ, decode to the same samples.
    EXPECT_TRUE(std::equal(theirs.begin(), theirs.begin() + 4, ours.samples.begin()));

    CG723Coder encoderOfOurs;
    std::vector<uint8_t> ourCodes(signal.size() * 3 / 8);
    std::vector<short> input = signal;
    // Unlike the G.711 Encode, this one counts its input in samples, not bytes. The output size is
    // in bytes, and the answer is the number of bytes written.
    ASSERT_EQ(encoderOfOurs.Encode(input.data(), int(input.size()), ourCodes.data(), int(ourCodes.size())),
              int(ourCodes.size()));
    // A new codec is needed because the predictor state runs on from block to block. The one above
    // has already decoded another stream and would start out of step with this encoder.
    CodecPtr again = makeCodec(1);
    const double oursThroughOurs = snr(signal, decodeBytes(again.get(), ourCodes).samples, 200);
    const double theirsThroughTheirs = snr(signal, theirs, 200);
    // Each coder pair keeps the signal equally well...
    EXPECT_GT(oursThroughOurs, 30.0);
    // The limit follows FFmpeg's own result, less one decibel, so it stays meaningful if the test
    // signal is changed.
    EXPECT_GT(oursThroughOurs, theirsThroughTheirs - 1.0) << "FFmpeg " << theirsThroughTheirs;
    // ...and across the pairs only the rounding drift costs: tables, packing and adaptation agree.
    EXPECT_GT(snr(signal, ours.samples, 200), 20.0);
    EXPECT_GT(snr(signal, ffmpegDecode(g726, ourCodes), 200), 20.0);
}

TEST_F(AudioCodecs, G723SizesAndState)
{
    struct SizeCase
    {
        int bytes;
        int outputLength;
    };
    // Only whole 3-bit codes count: 4 bytes hold 32 bits, so 10 codes and 20 output bytes; 5 bytes
    // hold 13 codes and 26. 72,000 bytes is the largest block accepted. One byte more gives -2 in
    // outputLength while decode still answers true, so callers must check the length.
    for (const SizeCase c : {SizeCase{3, 16}, SizeCase{4, 20}, SizeCase{5, 26}, SizeCase{0, 0},
                             SizeCase{72000, 384000}, SizeCase{72001, -2}}) {
        CodecPtr codec = makeCodec(1);
        std::vector<uint8_t> input(c.bytes, 0x5C);
        const Output out = decodeBytes(codec.get(), input);
        EXPECT_TRUE(out.answer);
        EXPECT_EQ(out.length, c.outputLength) << c.bytes;
    }
    std::mt19937 random(2);
    std::vector<uint8_t> first(300), second(300);
    for (auto& byte : first)
        byte = static_cast<uint8_t>(random());
    for (auto& byte : second)
        byte = static_cast<uint8_t>(random());
    CodecPtr continuing = makeCodec(1);
    decodeBytes(continuing.get(), first);
    // A refused block leaves the state alone.
    EXPECT_EQ(decodeBytes(continuing.get(), std::vector<uint8_t>(72001, 0x33)).length, -2);
    const Output continued = decodeBytes(continuing.get(), second);
    CodecPtr fresh = makeCodec(1);
    const Output restarted = decodeBytes(fresh.get(), second);
    // The same bytes decode differently after another block, so the state does carry over. The
    // repeat below has no refused block in between and still matches, which shows that the refusal
    // changed nothing.
    EXPECT_NE(continued.samples, restarted.samples);
    CodecPtr again = makeCodec(1);
    decodeBytes(again.get(), first);
    EXPECT_EQ(decodeBytes(again.get(), second).samples, continued.samples);

    CG723Coder coder;
    unsigned char in[6] = {1, 2, 3, 4, 5, 6};
    short out[16];
    // Six bytes hold 48 bits, or 16 codes. A null output asks for the sample count only, and room
    // for 15 samples is refused outright instead of being filled partly.
    EXPECT_EQ(coder.Decode(in, 6, nullptr, 0), 16) << "only the count";
    EXPECT_EQ(coder.Decode(in, 6, out, 15), -1);
    EXPECT_EQ(g723_24_decoder(3, 1, nullptr), -1);
}
