// The FFmpeg video codec against the ffmpeg command decoding the same streams, and its handling of
// sizes, threads, broken access units and its life cycle.
#include "CodecTestEncoder.h"
#include "IVCodec.h"
#include "VCodec_FFMpeg_Core.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QProcess>
#include <QStringList>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <random>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

using CodecTestEncoder::AccessUnit;
using CodecTestEncoder::Codec;

namespace {

// With the default distance of 3 between key frames, six pictures put key frames at units 0 and 3;
// several tests rely on those positions.
constexpr int kWidth = 352;
constexpr int kHeight = 288;
constexpr int kFrames = 6;

struct Clip
{
    // The same access units are held here for the codec under test and written to path for the
    // ffmpeg command, so both decode identical bytes.
    std::vector<AccessUnit> units;
    std::string path;
};

// Clips are encoded once per run: encoding dominates the suite's time otherwise.
const Clip& clip(Codec codec, int width = kWidth, int height = kHeight, int frames = kFrames,
                 CodecTestEncoder::Options options = {})
{
    if (options.gop == 0)
        options.gop = 3;
    // Of the options, just the key frame distance is part of the key. Entries of a std::map do not
    // move when others are added, so a test may hold references to two clips at once.
    static std::map<std::tuple<int, int, int, int, int>, Clip> clips;
    const auto key = std::make_tuple(static_cast<int>(codec), width, height, frames, options.gop);
    auto found = clips.find(key);
    if (found != clips.end())
        return found->second;
    // FFmpeg's log level applies to the whole process, so this also affects the tests that run
    // later.
    av_log_set_level(AV_LOG_ERROR);
    Clip made;
    made.units = CodecTestEncoder::encode(codec, width, height, frames, options);
    made.path = (TestEnvironment::makeTempDir("clip") + "/clip." + CodecTestEncoder::ffmpegFormat(codec))
                    .toStdString();
    CodecTestEncoder::writeStream(made.path, made.units);
    return clips.emplace(key, std::move(made)).first->second;
}

// Pictures of the ffmpeg command for the whole stream, RGBA, optionally scaled bilinearly.
std::vector<QByteArray> ffmpegPictures(Codec codec, const std::string& path, int width, int height,
                                       int scaledWidth = 0, int scaledHeight = 0)
{
    QStringList args{"-hide_banner", "-loglevel", "error", "-nostdin", "-threads", "1",
                     "-f", CodecTestEncoder::ffmpegFormat(codec), "-i", QString::fromStdString(path)};
    if (scaledWidth > 0) {
        args << "-vf" << QString("scale=%1:%2:flags=bilinear").arg(scaledWidth).arg(scaledHeight);
        width = scaledWidth;
        height = scaledHeight;
    }
    args << "-f" << "rawvideo" << "-pix_fmt" << "rgba" << "-";
    QProcess process;
    process.start("ffmpeg", args);
    std::vector<QByteArray> pictures;
    // A command that cannot start, takes over 60 seconds or fails gives an empty list, which the
    // caller's check of the picture count turns into a failure.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return pictures;
    const QByteArray all = process.readAllStandardOutput();
    const int size = width * height * 4;
    // Raw video has no separators, so the output is cut by size: 352 x 288 x 4 is 405,504 bytes
    // per picture. An incomplete last picture is dropped.
    for (int offset = 0; offset + size <= all.size(); offset += size)
        pictures.push_back(all.mid(offset, size));
    return pictures;
}

// PSNR of the colour channels; infinity for identical pictures.
double psnr(const unsigned char* a, const unsigned char* b, int pixels)
{
    // Alpha is left out. If every colour value is off by 1, the mean square is 1 and the result
    // about 48 dB; off by 2 gives about 42. The limit of 45 dB used below thus allows a mean
    // square of about 2.
    double squared = 0;
    for (int i = 0; i < pixels; ++i)
        for (int c = 0; c < 3; ++c) {
            const double d = double(a[4 * i + c]) - double(b[4 * i + c]);
            squared += d * d;
        }
    // Identical pictures would otherwise divide by zero.
    if (squared == 0)
        return INFINITY;
    return 10 * std::log10(255.0 * 255.0 / (squared / (3.0 * pixels)));
}

// Closes the decoder first and then frees the object. DestroyVCodec takes the address of a
// pointer, here that of the local parameter.
struct CodecDeleter
{
    void operator()(IVCodec* codec) const
    {
        codec->destroy();
        DestroyVCodec(&codec);
    }
};
using CodecPtr = std::unique_ptr<IVCodec, CodecDeleter>;

// A negative thread count leaves the codec's own default in place. The threads are set before
// initialize, which opens the decoder.
CodecPtr openCodec(Codec codec, int threads = -1, bool frameThreads = false)
{
    IVCodec* made = nullptr;
    if (!CreateVCodec(&made, IVCodec::FFMPEG))
        return nullptr;
    // Ownership is taken before anything can fail, so a codec that does not open is still released
    // on the early return.
    CodecPtr owned(made);
    if (threads >= 0)
        owned->setDecodeThreads(threads, frameThreads);
    if (!owned->initialize(codec == Codec::H264 ? IVCodec::H264 : IVCodec::HEVC))
        return nullptr;
    return owned;
}

// Gives the tests the build counters and the thread state of the concrete class. The pointer is
// borrowed, and null if the codec is of another class.
VCodec_FFMpeg_Core* core(const CodecPtr& codec)
{
    return dynamic_cast<VCodec_FFMpeg_Core*>(codec.get());
}

// The result says whether the call was accepted, not whether a picture came out; that is in
// gotPicture. The stream borrows the unit's bytes, so the unit must outlive the call.
bool decodeUnit(IVCodec* codec, const AccessUnit& unit, VIDEOSTREAM& stream)
{
    stream.inData = const_cast<unsigned char*>(unit.data());
    stream.inLength = static_cast<int>(unit.size());
    return codec->decode(&stream);
}

// The pictures of a clip as a one-thread decoder gives them, one per access unit.
std::vector<QByteArray> onePerUnit(Codec codec, const Clip& input)
{
    std::vector<QByteArray> pictures;
    CodecPtr lowDelay = openCodec(codec, 1, false);
    for (const auto& unit : input.units) {
        VIDEOSTREAM stream;
        // One failed unit empties the whole result, so a caller that compares the count cannot
        // take a partial list for the reference.
        if (!lowDelay || !decodeUnit(lowDelay.get(), unit, stream) || !stream.gotPicture)
            return {};
        // The bytes are copied because the codec writes the next picture into the same buffer.
        pictures.emplace_back(reinterpret_cast<const char*>(stream.outData[0]), stream.outLength);
    }
    return pictures;
}

// Output members of a picture must describe exactly one packed RGBA picture.
void expectPicture(const VIDEOSTREAM& stream, int width, int height)
{
    EXPECT_NE(stream.gotPicture, 0);
    EXPECT_EQ(stream.outWidth, width);
    EXPECT_EQ(stream.outHeight, height);
    EXPECT_EQ(stream.outHeight2, height);
    // Rows follow each other without padding and there is one plane: a width of 352 gives 1,408
    // bytes per row.
    EXPECT_EQ(stream.lineSize[0], width * 4);
    EXPECT_EQ(stream.outLength, width * height * 4);
    EXPECT_EQ(stream.pixelFormat, 26);
    EXPECT_NE(stream.outData[0], nullptr);
    EXPECT_EQ(stream.outData[1], nullptr);
}

// The sizes must be zero as well, so that a caller who looks at them alone does not use an old
// picture.
void expectNoPicture(const VIDEOSTREAM& stream)
{
    EXPECT_EQ(stream.gotPicture, 0);
    EXPECT_EQ(stream.outWidth, 0);
    EXPECT_EQ(stream.outHeight, 0);
}

} // namespace

TEST(VideoCodecFactory, CreatesOnlyTheFFmpegCodec)
{
    IVCodec* codec = nullptr;
    ASSERT_TRUE(CreateVCodec(&codec, IVCodec::FFMPEG));
    ASSERT_NE(codec, nullptr);
    IVCodec* const created = codec;
    EXPECT_TRUE(DestroyVCodec(&codec));
    // Destroying leaves the caller's pointer as it was. It now points to a released object and
    // must not be used again.
    EXPECT_EQ(codec, created) << "the caller clears its own pointer";

    // A marker address that is compared but never followed: a failed creation must not write to
    // the caller's pointer.
    IVCodec* untouched = reinterpret_cast<IVCodec*>(0x1234);
    EXPECT_FALSE(CreateVCodec(&untouched, static_cast<IVCodec::CODECTYPE>(1)));
    EXPECT_EQ(untouched, reinterpret_cast<IVCodec*>(0x1234));
    IVCodec* none = nullptr;
    EXPECT_TRUE(DestroyVCodec(&none));
}

// Decoding against the ffmpeg command, per codec and output size.
struct ReferenceCase
{
    Codec codec;
    int width; // 0: the stream's own size
    int height;
};

class VideoCodecReference : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(VideoCodecReference, MatchesTheFfmpegCommand)
{
    const ReferenceCase c = GetParam();
    const Clip& input = clip(c.codec);
    // Checked first, because the loop below indexes the units and the reference pictures by
    // number.
    ASSERT_EQ(input.units.size(), size_t(kFrames)) << "encoder missing or failed";
    const int width = c.width ? c.width : kWidth;
    const int height = c.height ? c.height : kHeight;
    const std::vector<QByteArray> reference =
        ffmpegPictures(c.codec, input.path, kWidth, kHeight, c.width, c.height);
    ASSERT_EQ(reference.size(), size_t(kFrames)) << "the ffmpeg command failed";

    CodecPtr codec = openCodec(c.codec);
    ASSERT_TRUE(codec);
    unsigned char* firstBuffer = nullptr;
    for (int i = 0; i < kFrames; ++i) {
        // Asked again before each unit, as a player may do; repeating the same size must not
        // rebuild anything.
        codec->setResize(c.width, c.height);
        VIDEOSTREAM stream;
        ASSERT_TRUE(decodeUnit(codec.get(), input.units[i], stream));
        // Low delay: each access unit gives its own picture at once.
        expectPicture(stream, width, height);
        EXPECT_EQ(stream.consumed, int(input.units[i].size()));
        // The expectations above record a failure but do not stop the test, so without this the
        // comparison would read from a null pointer.
        if (!stream.gotPicture)
            continue;
        const double quality = psnr(stream.outData[0],
                                    reinterpret_cast<const unsigned char*>(reference[i].constData()),
                                    width * height);
        EXPECT_GT(quality, 45.0) << "picture " << i;
        // The scene moves: a neighbouring picture must not pass, or the check says nothing.
        const QByteArray& other = reference[(i + 1) % kFrames];
        EXPECT_LT(psnr(stream.outData[0], reinterpret_cast<const unsigned char*>(other.constData()),
                       width * height),
                  35.0);
        // The first picture sets the buffer address that the other five must keep.
        if (i == 0)
            firstBuffer = stream.outData[0];
        else
            EXPECT_EQ(stream.outData[0], firstBuffer) << "a steady size keeps its buffer";
    }
    EXPECT_EQ(core(codec)->scalerBuilds(), 1) << "a steady size keeps its conversion context";
}

// Own size, an exact half, an odd size where rounding to even numbers would show, and 200 x 100,
// which changes the proportions. The test names use letters, digits and underscores, as GoogleTest
// requires, for example H.264 at 176x144 after its codec name.
INSTANTIATE_TEST_SUITE_P(
    Sizes, VideoCodecReference,
    ::testing::Values(ReferenceCase{Codec::H264, 0, 0}, ReferenceCase{Codec::HEVC, 0, 0},
                      ReferenceCase{Codec::H264, 176, 144}, ReferenceCase{Codec::HEVC, 176, 144},
                      ReferenceCase{Codec::H264, 161, 97}, ReferenceCase{Codec::HEVC, 200, 100}),
    [](const ::testing::TestParamInfo<ReferenceCase>& info) {
        return std::string(CodecTestEncoder::name(info.param.codec)) + "_"
            + (info.param.width ? std::to_string(info.param.width) + "x" + std::to_string(info.param.height)
                                : std::string("own"));
    });

// Tests of this class run once per codec, through the instantiation further down, and share no
// state apart from the cached clips.
class VideoCodecStreams : public ::testing::TestWithParam<Codec> {};

TEST_P(VideoCodecStreams, ParameterSetsAloneGiveNoPicture)
{
    const Clip& input = clip(GetParam());
    ASSERT_FALSE(input.units.empty());
    // The first unit is cut into its parameter sets and the key frame. The decoder has to keep the
    // sets from one call to the next, because the second part cannot be decoded without them.
    const auto [sets, rest] = CodecTestEncoder::splitParameterSets(GetParam(), input.units[0]);
    ASSERT_FALSE(sets.empty());
    ASSERT_FALSE(rest.empty());
    CodecPtr codec = openCodec(GetParam());
    ASSERT_TRUE(codec);
    VIDEOSTREAM first;
    // A unit without a picture is still a success.
    EXPECT_TRUE(decodeUnit(codec.get(), sets, first));
    expectNoPicture(first);
    VIDEOSTREAM second;
    EXPECT_TRUE(decodeUnit(codec.get(), rest, second));
    expectPicture(second, kWidth, kHeight);
}

TEST_P(VideoCodecStreams, NewRequestedSizeRebuildsTheConverter)
{
    const Clip& input = clip(GetParam());
    CodecPtr codec = openCodec(GetParam());
    ASSERT_TRUE(codec);
    // A size counts as requested only if both numbers are positive, so {0, 120} falls back to the
    // stream's own 352 x 288.
    const std::vector<std::pair<int, int>> requests{{0, 0}, {0, 0}, {640, 360}, {640, 360}, {0, 120}, {160, 120}};
    const std::vector<std::pair<int, int>> expected{{kWidth, kHeight}, {kWidth, kHeight}, {640, 360},
                                                    {640, 360},         {kWidth, kHeight}, {160, 120}};
    // The running total of conversion contexts: a repeated size adds none, while going back to the
    // stream's size at the fifth step builds a third, as the earlier one is not kept.
    const std::vector<int> builds{1, 1, 2, 2, 3, 4};
    for (size_t i = 0; i < requests.size(); ++i) {
        codec->setResize(requests[i].first, requests[i].second);
        VIDEOSTREAM stream;
        ASSERT_TRUE(decodeUnit(codec.get(), input.units[i], stream));
        expectPicture(stream, expected[i].first, expected[i].second);
        EXPECT_EQ(core(codec)->scalerBuilds(), builds[i]) << "step " << i;
    }
}

TEST_P(VideoCodecStreams, FollowsAStreamThatChangesPictureSize)
{
    const Clip& large = clip(GetParam());
    const Clip& small = clip(GetParam(), 176, 144);
    ASSERT_FALSE(small.units.empty());
    for (const auto& request : std::vector<std::pair<int, int>>{{0, 0}, {160, 120}}) {
        CodecPtr codec = openCodec(GetParam());
        ASSERT_TRUE(codec);
        codec->setResize(request.first, request.second);
        std::vector<const AccessUnit*> sequence;
        for (const auto& unit : large.units)
            sequence.push_back(&unit);
        for (const auto& unit : small.units)
            sequence.push_back(&unit);
        // The sequence is six large units, six small ones and a large key frame. The last has to
        // be a key frame, since it follows pictures of another size and cannot refer to them.
        sequence.push_back(&large.units[0]);
        for (size_t i = 0; i < sequence.size(); ++i) {
            VIDEOSTREAM stream;
            ASSERT_TRUE(decodeUnit(codec.get(), *sequence[i], stream));
            // Indices 6 to 11 are the small units. With a fixed request of 160 x 120 the output
            // size does not change with them.
            const bool isSmall = i >= large.units.size() && i < large.units.size() + small.units.size();
            const int w = request.first ? request.first : (isSmall ? 176 : kWidth);
            const int h = request.second ? request.second : (isSmall ? 144 : kHeight);
            expectPicture(stream, w, h);
        }
        // The source size is part of what a context is built for, so three runs need three
        // contexts even where the output stays at 160 x 120.
        EXPECT_EQ(core(codec)->scalerBuilds(), 3) << "one conversion context per source size run";
    }
}

TEST_P(VideoCodecStreams, BrokenAccessUnitsGiveNoPictureAndTheDecoderRecovers)
{
    av_log_set_level(AV_LOG_QUIET); // the decoder reports every broken unit
    const Clip& input = clip(GetParam());
    const AccessUnit& key = input.units[0];
    // A fixed seed gives the same bytes in each run, so a failure can be repeated.
    std::mt19937 random(7);
    AccessUnit garbage(3000);
    for (auto& byte : garbage)
        byte = static_cast<uint8_t>(random());
    AccessUnit startCodedGarbage = garbage;
    // Places a start code every 300 bytes, ten in all, so that the decoder takes the random bytes
    // for units and goes on to parse them.
    for (size_t i = 0; i + 4 < startCodedGarbage.size(); i += 300) {
        startCodedGarbage[i] = 0;
        startCodedGarbage[i + 1] = 0;
        startCodedGarbage[i + 2] = 1;
    }
    AccessUnit truncatedKey(key.begin(), key.begin() + key.size() / 3);
    // The first half stays intact, so decoding begins normally and meets the damage within the
    // picture. The XOR with a value other than zero changes each byte it touches.
    AccessUnit corruptedKey = key;
    for (size_t i = key.size() / 2; i < key.size(); i += 7)
        corruptedKey[i] ^= 0x5A;
    const AccessUnit startCodeOnly{0, 0, 0, 1};

    struct Broken
    {
        const char* name;
        const unsigned char* data;
        int length;
    };
    // The first four cases have no usable input, the others reach the decoder with damaged data or
    // without the picture they refer to.
    const Broken cases[] = {
        {"null and empty", nullptr, 0},
        {"null with a length", nullptr, 100},
        {"data of length zero", key.data(), 0},
        {"negative length", key.data(), -5},
        {"start code only", startCodeOnly.data(), int(startCodeOnly.size())},
        {"random bytes", garbage.data(), int(garbage.size())},
        {"random bytes with start codes", startCodedGarbage.data(), int(startCodedGarbage.size())},
        {"truncated key frame", truncatedKey.data(), int(truncatedKey.size())},
        {"corrupted key frame", corruptedKey.data(), int(corruptedKey.size())},
        {"inter frame without its key frame", input.units[1].data(), int(input.units[1].size())},
    };
    for (const Broken& broken : cases) {
        SCOPED_TRACE(broken.name);
        CodecPtr codec = openCodec(GetParam());
        ASSERT_TRUE(codec);
        // Repeating the unit shows that an error does not build up to a failing call.
        for (int repeat = 0; repeat < 3; ++repeat) {
            VIDEOSTREAM stream;
            stream.inData = const_cast<unsigned char*>(broken.data);
            stream.inLength = broken.length;
            // Bad input is not a failed call: decode returns true and leaves gotPicture to tell
            // whether there is something to show.
            EXPECT_TRUE(codec->decode(&stream));
            // Concealment may still yield a picture; it must then be a whole one.
            if (stream.gotPicture)
                expectPicture(stream, kWidth, kHeight);
            else
                expectNoPicture(stream);
        }
        // The next key frame decodes normally.
        for (size_t i = 0; i < input.units.size(); ++i) {
            VIDEOSTREAM stream;
            EXPECT_TRUE(decodeUnit(codec.get(), input.units[i], stream));
            // Units 0 and 3 are the key frames and must give whole pictures whatever came before.
            // The units between them are not checked for one.
            if (i == 0 || i == 3)
                expectPicture(stream, kWidth, kHeight);
        }
    }
    // The level is process-wide, so the quiet setting must not remain for later tests.
    av_log_set_level(AV_LOG_ERROR);
}

TEST_P(VideoCodecStreams, CopyResizeConvertsTheLastPictureAgain)
{
    const Clip& input = clip(GetParam());
    CodecPtr codec = openCodec(GetParam());
    ASSERT_TRUE(codec);
    VIDEOSTREAM before;
    // With an open codec that has not decoded yet, a copy succeeds without a picture; a codec that
    // is not open refuses the call, as LifeCycle checks.
    EXPECT_TRUE(codec->copy_resize(&before, 320, 240));
    expectNoPicture(before);

    VIDEOSTREAM decoded;
    ASSERT_TRUE(decodeUnit(codec.get(), input.units[0], decoded));
    expectPicture(decoded, kWidth, kHeight);
    const QByteArray full(reinterpret_cast<const char*>(decoded.outData[0]), decoded.outLength);

    VIDEOSTREAM same;
    ASSERT_TRUE(codec->copy_resize(&same, kWidth, kHeight));
    expectPicture(same, kWidth, kHeight);
    EXPECT_NE(same.outData[0], decoded.outData[0]) << "copies have their own buffer";
    // Converting again at the same size must give the same bytes, and a copy must not overwrite
    // the picture decoded before it.
    EXPECT_EQ(std::memcmp(same.outData[0], full.constData(), full.size()), 0);

    for (int i = 0; i < 2; ++i) {
        VIDEOSTREAM small;
        ASSERT_TRUE(codec->copy_resize(&small, 320, 240));
        expectPicture(small, 320, 240);
    }
    // One context for the copy at 352 x 288 and one for 320 x 240, which the second small copy
    // uses again.
    EXPECT_EQ(core(codec)->copyScalerBuilds(), 2);
    EXPECT_EQ(core(codec)->scalerBuilds(), 1) << "copies leave the decode conversion alone";
    EXPECT_NE(codec->getPicture(), nullptr);
}

TEST_P(VideoCodecStreams, FrameThreadsDeliverEveryPictureWithItsOwnTime)
{
    const Clip& input = clip(GetParam());
    // Four frame threads work on several units at once, so a call may return without a picture or
    // with that of an earlier unit.
    CodecPtr threaded = openCodec(GetParam(), 4, true);
    ASSERT_TRUE(threaded);
    const std::vector<QByteArray> expected = onePerUnit(GetParam(), input);
    ASSERT_EQ(expected.size(), input.units.size());
    for (int pass = 0; pass < 2; ++pass) { // a drained decoder takes a new stream
        std::vector<std::pair<int, QByteArray>> delivered;
        // On return the stream's time is that of the delivered picture, not of the unit just
        // given. This is what allows pictures to be matched to units in spite of the delay.
        auto collect = [&](const VIDEOSTREAM& stream) {
            if (stream.gotPicture)
                delivered.emplace_back(stream.time,
                                       QByteArray(reinterpret_cast<const char*>(stream.outData[0]), stream.outLength));
        };
        for (size_t i = 0; i < input.units.size(); ++i) {
            VIDEOSTREAM stream;
            stream.time = 100 + int(i);
            stream.date = 20240131;
            ASSERT_TRUE(decodeUnit(threaded.get(), input.units[i], stream));
            collect(stream);
        }
        // Each call hands out at most one waiting picture, and one without a picture marks the
        // end. The guard stops the loop if a codec never gets there.
        for (int guard = 0; guard < 32; ++guard) {
            VIDEOSTREAM stream;
            ASSERT_TRUE(threaded->drain(&stream));
            if (!stream.gotPicture)
                break;
            EXPECT_EQ(stream.date, 20240131);
            collect(stream);
        }
        ASSERT_EQ(delivered.size(), expected.size()) << "pass " << pass;
        for (size_t i = 0; i < delivered.size(); ++i) {
            EXPECT_EQ(delivered[i].first, 100 + int(i));
            // Compared as a plain condition, so that a mismatch does not print two buffers of
            // 405,504 bytes.
            EXPECT_TRUE(delivered[i].second == expected[i]) << "picture " << i;
        }
    }
}

// Steps, reverse and fast play need each unit's own picture at once: asked for low delay, a codec
// on frame threads moves to slice threads and gives the current unit's picture, and it returns to
// frame threads at the first key frame after the request ends. A jump (a seek) drops the pictures
// still in flight.
TEST_P(VideoCodecStreams, FrameThreadsGiveWayToOnePicturePerUnitAndToJumps)
{
    const Clip& input = clip(GetParam());
    CodecPtr threaded = openCodec(GetParam(), 4, true);
    ASSERT_TRUE(threaded);
    const std::vector<QByteArray> expected = onePerUnit(GetParam(), input);
    ASSERT_EQ(expected.size(), input.units.size());
    ASSERT_TRUE(core(threaded)->frameThreadsActive());
    int second = 0;
    // Times go up by one per call across the whole test, whichever unit is given, so the codec
    // sees steady play until the counter is set back.
    auto feed = [&](size_t i, VIDEOSTREAM& stream) {
        stream.date = 20240131;
        stream.time = 100000 + second++;
        return decodeUnit(threaded.get(), input.units[i], stream);
    };
    for (size_t i = 0; i < 4; ++i) {
        VIDEOSTREAM stream;
        ASSERT_TRUE(feed(i, stream));
    }
    // Called in the middle of a group: unit 4 is not a key frame and depends on unit 3, whose
    // picture may still be in flight. The codec has to bring that picture up before it can answer
    // at once.
    threaded->setLowDelay(true);
    for (size_t i = 4; i < input.units.size(); ++i) {
        SCOPED_TRACE(i);
        VIDEOSTREAM stream;
        ASSERT_TRUE(feed(i, stream));
        ASSERT_TRUE(stream.gotPicture) << "the step's own picture, at once";
        // The counter has already moved on, so the time just given is one less.
        EXPECT_EQ(stream.time, 100000 + second - 1);
        EXPECT_TRUE(QByteArray(reinterpret_cast<const char*>(stream.outData[0]), stream.outLength) == expected[i]);
        VIDEOSTREAM copy;
        ASSERT_TRUE(threaded->copy_resize(&copy, kWidth, kHeight));
        EXPECT_TRUE(QByteArray(reinterpret_cast<const char*>(copy.outData[0]), copy.outLength) == expected[i])
            << "a capture is the picture shown";
        EXPECT_FALSE(core(threaded)->frameThreadsActive());
    }
    threaded->setLowDelay(false);
    // Back on frame threads from the next key frame; then a jump back: nothing of before it shows.
    std::vector<int> times;
    for (size_t i = 0; i < input.units.size(); ++i) {
        VIDEOSTREAM stream;
        ASSERT_TRUE(feed(i, stream));
        // Unit 0 is a key frame, so the change back to frame threads must show from the first unit
        // of this pass.
        EXPECT_TRUE(core(threaded)->frameThreadsActive());
    }
    // No call announces the jump. The times simply fall from 100011 back to 100000, and the codec
    // has to notice that itself.
    second = 0;
    const int jumpedTo = 100000;
    for (size_t i = 0; i < input.units.size(); ++i) {
        VIDEOSTREAM stream;
        ASSERT_TRUE(feed(i, stream));
        if (stream.gotPicture)
            times.push_back(stream.time);
    }
    for (int guard = 0; guard < 32; ++guard) {
        VIDEOSTREAM stream;
        ASSERT_TRUE(threaded->drain(&stream));
        if (!stream.gotPicture)
            break;
        times.push_back(stream.time);
    }
    // Exactly six pictures, numbered from the new start: one left over from the pass before would
    // add an entry or shift the times.
    ASSERT_EQ(times.size(), input.units.size());
    for (size_t i = 0; i < times.size(); ++i)
        EXPECT_EQ(times[i], jumpedTo + int(i)) << "picture " << i;
}

// A step after play on frame threads must show the picture right after the one shown: the units
// still in flight are forgotten and given again, and each gives its own picture, whether the
// play mode then wants one picture per unit or goes on playing.
TEST_P(VideoCodecStreams, UnitsInFlightAreGivenAgainFromTheLastPictureShown)
{
    CodecTestEncoder::Options options;
    // Long groups, so that stopping at unit 6 or 13 leaves the last key frame several units back.
    options.gop = 10;
    const Clip& input = clip(GetParam(), kWidth, kHeight, 20, options);
    const std::vector<QByteArray> expected = onePerUnit(GetParam(), input);
    ASSERT_EQ(expected.size(), 20u);
    struct Case {
        size_t stopAfter; // the last unit given on frame threads before the step
        bool lowDelay;    // the step's mode, or play going on at once
    };
    // Units 0 and 10 are key frames: a key frame may be among the units in flight, so that the
    // units to decode again start at the one before it.
    const Case cases[] = {{1, true}, {6, true}, {10, true}, {11, true}, {13, true},
                          {6, false}, {11, false}, {13, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stopAfter);
        SCOPED_TRACE(c.lowDelay ? "steps" : "play on");
        CodecPtr threaded = openCodec(GetParam(), 4, true);
        ASSERT_TRUE(threaded);
        std::vector<int> shown;
        // The time of a unit is its index in the clip, so a delivered picture names the reference
        // it must equal. The assertions end this function only, not the test.
        auto check = [&](const VIDEOSTREAM& stream) {
            if (!stream.gotPicture)
                return;
            shown.push_back(stream.time);
            ASSERT_GE(stream.time, 0);
            ASSERT_LT(stream.time, 20);
            EXPECT_TRUE(QByteArray(reinterpret_cast<const char*>(stream.outData[0]), stream.outLength)
                        == expected[size_t(stream.time)])
                << "picture of unit " << stream.time;
        };
        auto feed = [&](size_t i) {
            VIDEOSTREAM stream;
            stream.date = 20240131;
            stream.time = int(i);
            EXPECT_TRUE(decodeUnit(threaded.get(), input.units[i], stream));
            check(stream);
            return stream;
        };
        for (size_t i = 0; i <= c.stopAfter; ++i)
            feed(i);
        // The unit after the last picture shown, or 0 if none has come out yet. If play stopped
        // after unit 6 with picture 3 shown, this is 4 and units 4, 5 and 6 are in flight: 6 + 1 -
        // 4 = 3.
        const size_t next = shown.empty() ? 0 : size_t(shown.back()) + 1;
        EXPECT_EQ(threaded->unitsInFlight(), int(c.stopAfter + 1 - next));
        // Returns how many units were dropped, which tells a caller how far to go back, and leaves
        // the count at zero.
        EXPECT_EQ(threaded->dropUnitsInFlight(), int(c.stopAfter + 1 - next));
        EXPECT_EQ(threaded->unitsInFlight(), 0);
        threaded->setLowDelay(c.lowDelay);
        // Giving starts again at a unit that is often not a key frame. The codec must restore the
        // earlier pictures it depends on, without delivering them a second time.
        for (size_t i = next; i < input.units.size(); ++i) {
            const VIDEOSTREAM stream = feed(i);
            if (c.lowDelay) {
                EXPECT_TRUE(stream.gotPicture) << "unit " << i << ": its own picture, at once";
                EXPECT_EQ(stream.time, int(i));
            }
        }
        // Needed when play goes on with frame threads, where the last pictures are still waiting.
        // In low delay mode the first call finds nothing.
        for (int guard = 0; guard < 32; ++guard) {
            VIDEOSTREAM stream;
            ASSERT_TRUE(threaded->drain(&stream));
            if (!stream.gotPicture)
                break;
            check(stream);
        }
        ASSERT_EQ(shown.size(), input.units.size()) << "every picture once, none skipped";
        for (size_t i = 0; i < shown.size(); ++i)
            EXPECT_EQ(shown[i], int(i));
        EXPECT_EQ(threaded->unitsInFlight(), 0);
    }
}

TEST_P(VideoCodecStreams, LifeCycle)
{
    const Clip& input = clip(GetParam());
    // Created by hand, because openCodec would also initialize it and the first checks need a
    // codec that is not open.
    IVCodec* raw = nullptr;
    ASSERT_TRUE(CreateVCodec(&raw, IVCodec::FFMPEG));
    CodecPtr codec(raw);
    VIDEOSTREAM stream;
    EXPECT_FALSE(decodeUnit(codec.get(), input.units[0], stream)) << "not initialized";
    EXPECT_FALSE(codec->copy_resize(&stream, 10, 10));

    const IVCodec::STREAMTYPE type = GetParam() == Codec::H264 ? IVCodec::H264 : IVCodec::HEVC;
    ASSERT_TRUE(codec->initialize(type));
    ASSERT_TRUE(codec->initialize(type)) << "opening twice releases the first decoder";
    EXPECT_TRUE(decodeUnit(codec.get(), input.units[0], stream));
    expectPicture(stream, kWidth, kHeight);

    // destroy closes the decoder but not the object: it refuses units from now on and can be
    // initialized again. The owning pointer calls destroy once more at the end, so a repeated call
    // has to be harmless.
    EXPECT_TRUE(codec->destroy());
    VIDEOSTREAM after;
    EXPECT_FALSE(decodeUnit(codec.get(), input.units[0], after)) << "destroyed";
    EXPECT_EQ(codec->getPicture(), nullptr);

    // A type outside 0 to 2 reopens the decoder found before.
    EXPECT_TRUE(codec->initialize(static_cast<IVCodec::STREAMTYPE>(7)));
    // The stream that failed above is used again, so a successful decode must fill in all its
    // output members.
    EXPECT_TRUE(decodeUnit(codec.get(), input.units[0], after));
    expectPicture(after, kWidth, kHeight);
}

TEST_P(VideoCodecStreams, OpensACallerConfiguredContext)
{
    const Clip& input = clip(GetParam());
    const AVCodec* decoder = avcodec_find_decoder(GetParam() == Codec::H264 ? AV_CODEC_ID_H264 : AV_CODEC_ID_HEVC);
    ASSERT_NE(decoder, nullptr);
    AVCodecContext* context = avcodec_alloc_context3(decoder);
    ASSERT_NE(context, nullptr);
    // Set by the caller here, since the codec takes the context as configured and the first unit
    // is expected to give its picture at once.
    context->flags |= AV_CODEC_FLAG_LOW_DELAY;
    IVCodec* raw = nullptr;
    ASSERT_TRUE(CreateVCodec(&raw, IVCodec::FFMPEG));
    CodecPtr codec(raw);
    ASSERT_TRUE(codec->initialize(static_cast<void*>(context))); // the codec owns it from here
    VIDEOSTREAM stream;
    EXPECT_TRUE(decodeUnit(codec.get(), input.units[0], stream));
    expectPicture(stream, kWidth, kHeight);
    // A null context is refused, even by a codec that is already open.
    EXPECT_FALSE(codec->initialize(static_cast<void*>(nullptr)));
}

INSTANTIATE_TEST_SUITE_P(Codecs, VideoCodecStreams, ::testing::Values(Codec::H264, Codec::HEVC),
                         [](const ::testing::TestParamInfo<Codec>& info) {
                             return std::string(CodecTestEncoder::name(info.param));
                         });

TEST(VideoCodecOpen, PlainNumberZeroOpensH264)
{
    const Clip& input = clip(Codec::H264);
    IVCodec* raw = nullptr;
    ASSERT_TRUE(CreateVCodec(&raw, IVCodec::FFMPEG));
    CodecPtr codec(raw);
    // A literal 0 also converts to a null pointer, and a null context is refused. Success
    // therefore shows that the call reached the form that takes a number.
    ASSERT_TRUE(codec->initialize(0)); // as the decode item writes it: not the null context
    VIDEOSTREAM stream;
    EXPECT_TRUE(decodeUnit(codec.get(), input.units[0], stream));
    expectPicture(stream, kWidth, kHeight);
}

TEST(VideoCodecOpen, EncoderTypeDecodesNothing)
{
    IVCodec* raw = nullptr;
    ASSERT_TRUE(CreateVCodec(&raw, IVCodec::FFMPEG));
    CodecPtr codec(raw);
    // Not every FFmpeg build contains this encoder. Strict runs treat that as a failure, others
    // skip the test.
    if (!avcodec_find_encoder(AV_CODEC_ID_MPEG4)) {
        if (TestEnvironment::strict())
            FAIL() << "no MPEG-4 encoder in this FFmpeg";
        GTEST_SKIP() << "no MPEG-4 encoder in this FFmpeg";
    }
    ASSERT_TRUE(codec->initialize(IVCodec::MPEG4_ENCODER));
    const Clip& input = clip(Codec::H264);
    VIDEOSTREAM stream;
    // An encoder accepts the unit without an error and yields nothing, and the same holds for
    // draining it.
    EXPECT_TRUE(decodeUnit(codec.get(), input.units[0], stream));
    expectNoPicture(stream);
    VIDEOSTREAM drained;
    EXPECT_TRUE(codec->drain(&drained));
    expectNoPicture(drained);
}
