// MP4 export: the written file decodes from its first frame to its last, with the recorded
// timing, whatever form the recorded stream takes.
#include "ExportFixture.h"

extern "C" {
#include <libavcodec/codec_id.h>
}

#include <algorithm>
#include <numeric>

using namespace exporttest;

namespace {

// Encodes H.264 clips, writes them through an MP4 writer and compares what is read back from the
// closed file with values worked out from the input. The expected times come from the frame
// durations, and the expected picture hashes from decoding the same frames without the container,
// so both sides of a comparison share one source. Parameterised suites vary the form of the
// stream, the frame at which writing starts, the picture size and the durations. The tests at the
// end cover input without a picture and the size reported while writing.
constexpr int kTicksPerMs = 33; // the track's time scale is 33,000 per second

// A frame's duration is the time since the frame before it, so that of the first kept frame is
// ignored and the result starts at 0. Durations of 40, 40 and 40 ms give 0, 1320 and 2640 ticks. A
// negative duration counts as 0, which keeps the times from going back.
std::vector<int64_t> expectedPts(const std::vector<InputFrame>& frames, size_t from = 0)
{
    std::vector<int64_t> pts;
    int64_t t = 0;
    for (size_t i = from; i < frames.size(); ++i) {
        if (i > from)
            t += std::max(frames[i].duration, 0) * kTicksPerMs;
        pts.push_back(t);
    }
    return pts;
}

// Seconds from the first kept frame to the start of the last one, so the time for which the last
// picture is shown is not in it: 30 frames of 40 ms give 29 * 40 = 1160 ms, or 1.16.
double spanSeconds(const std::vector<InputFrame>& frames, size_t from = 0)
{
    int64_t ms = 0;
    for (size_t i = from + 1; i < frames.size(); ++i)
        ms += std::max(frames[i].duration, 0);
    return ms / 1000.0;
}

void expectCleanDecode(const MediaInfo& info, const std::vector<std::string>& expectedMd5)
{
    EXPECT_TRUE(info.opened);
    // The message after << is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(info.errors.empty()) << info.errors.front();
    EXPECT_EQ(info.frames, int(expectedMd5.size()));
    EXPECT_EQ(info.md5, expectedMd5);
    EXPECT_EQ(info.malformedSamples, 0);
}

// One case of a suite: how the clip is encoded and which start codes separate its units. The name
// becomes part of the test's name, so it must be unique within its suite and hold only letters,
// digits and underscores.
struct StreamForm {
    const char* name;
    ClipOptions options;
    StartCodes codes;
};

// GoogleTest finds this by the argument's type and so must see it in the same namespace; without
// it a failing case would be printed as raw bytes.
void PrintTo(const StreamForm& f, std::ostream* os)
{
    *os << f.name;
}

class Mp4StreamForms : public ::testing::TestWithParam<StreamForm> {};

TEST_P(Mp4StreamForms, ExportDecodesFromFirstToLastFrameWithRecordedTiming)
{
    const StreamForm& form = GetParam();
    const std::string dir = tempDir();
    const auto clip = H264Clip::encode(form.options);
    const auto input = mp4Input(clip, form.options.width, form.options.height, form.codes);
    const std::string path = dir + "/20240307_140509_ch01.mp4";

    Writer writer = makeWriter(IExport::MP4, path);
    const std::vector<bool> answers = writeAll(*writer, input);
    EXPECT_EQ(std::count(answers.begin(), answers.end(), true), int(input.size()));
    EXPECT_EQ(writer->width(), form.options.width);
    EXPECT_EQ(writer->height(), form.options.height);
    writer->close();
    EXPECT_FALSE(writer->hasError()) << writer->errorText().toStdString();
    EXPECT_FALSE(writer->isOpen());

    const MediaInfo info = inspectMedia(path);
    expectCleanDecode(info, decodeAnnexB(payloads(input)));
    EXPECT_EQ(info.codecId, AV_CODEC_ID_H264);
    EXPECT_EQ(info.width, form.options.width);
    EXPECT_EQ(info.height, form.options.height);
    // 33 ticks for each of 1000 ms. The times below are compared as plain integers, which holds
    // only while the file keeps this scale.
    EXPECT_EQ(info.timeBaseDen, 33000);
    EXPECT_EQ(info.pts, expectedPts(input));
    // Taken from the encoder's units rather than from the input handed to the writer, so the
    // choice of start codes cannot change what is expected. The low five bits of a unit's first
    // byte are its type: 0x67 gives 7, a sequence parameter set.
    std::vector<bool> keys;
    std::vector<std::vector<int>> nals;
    for (const auto& f : clip) {
        keys.push_back(f.key);
        nals.emplace_back();
        for (const auto& nal : f.nals)
            if ((nal[0] & 0x1f) != 9) // access unit delimiters are left to the container
                nals.back().push_back(nal[0] & 0x1f);
    }
    EXPECT_EQ(info.keys, keys);
    // Every unit of a frame, slices and parameter sets alike, under a length prefix of its own.
    EXPECT_EQ(info.malformedSamples, 0);
    EXPECT_EQ(info.sampleNals, nals);
    // The last picture is shown for one frame time after the last recorded time.
    EXPECT_NEAR(info.formatDuration, spanSeconds(input), 0.035);
    // Narrows the check above to one side: the file may run up to 35 ms past the last recorded
    // time but may not end before it.
    EXPECT_GE(info.formatDuration, spanSeconds(input));

    // Decodes the file a second time with the ffmpeg command, which must also stay silent on its
    // error output.
    const CommandResult cli = ffmpegDecode(path);
    EXPECT_EQ(cli.exitCode, 0);
    EXPECT_EQ(cli.errorOutput, "");
    EXPECT_EQ(cli.frames, int(input.size()));
}

ClipOptions slices(int n)
{
    ClipOptions o;
    o.slices = n;
    return o;
}

ClipOptions withAud()
{
    ClipOptions o;
    o.aud = true;
    return o;
}

ClipOptions fourFourFour()
{
    ClipOptions o;
    o.yuv444 = true;
    return o;
}

// The lambda turns each case's name into the suffix of its test name, in place of a bare index.
INSTANTIATE_TEST_SUITE_P(
    Forms, Mp4StreamForms,
    ::testing::Values(StreamForm{"AsEncoded", ClipOptions{}, StartCodes::AsEncoded},
                      StreamForm{"FourByteCodes", ClipOptions{}, StartCodes::AllFour},
                      StreamForm{"ThreeByteCodes", ClipOptions{}, StartCodes::AllThree},
                      StreamForm{"SlicesAsEncoded", slices(4), StartCodes::AsEncoded},
                      StreamForm{"SlicesThreeByteCodes", slices(4), StartCodes::AllThree},
                      StreamForm{"AccessUnitDelimiterFirst", withAud(), StartCodes::AsEncoded},
                      StreamForm{"TrailingZeroBytes", slices(2), StartCodes::TrailingZeros},
                      StreamForm{"High444", fourFourFour(), StartCodes::AsEncoded}),
    [](const ::testing::TestParamInfo<StreamForm>& p) { return std::string(p.param.name); });

// Shares StreamForm with the suite above, but the test sets the frame count and the group length
// itself.
class Mp4MidGroupStart : public ::testing::TestWithParam<StreamForm> {};

TEST_P(Mp4MidGroupStart, StartsAtTheNextKeyFrameAndKeepsItAsTheFirstSample)
{
    const StreamForm& form = GetParam();
    const std::string dir = tempDir();
    // The parameter is const, so a copy is changed. Groups of 10 put key frames at 0, 10 and 20;
    // writing starts at 3, so frames 3 to 9 are refused and 10 is the first one kept.
    ClipOptions o = form.options;
    o.frames = 30;
    o.gop = 10;
    const auto input = mp4Input(H264Clip::encode(o), o.width, o.height, form.codes);
    const std::string path = dir + "/mid.mp4";

    Writer writer = makeWriter(IExport::MP4, path);
    // A refusal here is an ordinary answer and not an error: the writer stays open and waits for a
    // key frame. In the case with parameter sets on every frame, their presence alone must not
    // make a frame count as a key frame.
    for (size_t i = 3; i < 10; ++i) {
        EXPECT_FALSE(writer->write(exportFrame(input[i]))) << "frame " << i;
        EXPECT_FALSE(writer->hasError());
    }
    EXPECT_FALSE(exists(path)) << "no file before the first key frame";
    EXPECT_TRUE(writer->isOpen());
    for (size_t i = 10; i < input.size(); ++i)
        EXPECT_TRUE(writer->write(exportFrame(input[i]))) << "frame " << i;
    writer->close();

    const MediaInfo info = inspectMedia(path);
    expectCleanDecode(info, decodeAnnexB(payloads(input, 10)));
    // Time starts at 0 with frame 10; the durations of the refused frames leave no gap at the
    // start.
    EXPECT_EQ(info.pts, expectedPts(input, 10));
    // Stops the test here when there are no samples, since front() needs at least one.
    ASSERT_FALSE(info.keys.empty());
    EXPECT_TRUE(info.keys.front());
}

INSTANTIATE_TEST_SUITE_P(
    Forms, Mp4MidGroupStart,
    ::testing::Values(StreamForm{"AsEncoded", ClipOptions{}, StartCodes::AsEncoded},
                      StreamForm{"ThreeByteCodes", ClipOptions{}, StartCodes::AllThree},
                      StreamForm{"SlicesThreeByteCodes", slices(3), StartCodes::AllThree},
                      StreamForm{"AccessUnitDelimiterFirst", withAud(), StartCodes::AsEncoded},
                      StreamForm{"ParameterSetsOnEveryFrame", ClipOptions{},
                                 StartCodes::ParameterSetsEverywhere}),
    [](const ::testing::TestParamInfo<StreamForm>& p) { return std::string(p.param.name); });

// Both positions count from the start of the second clip. secondKept must not be less than
// secondFrom, because their unsigned difference is used as an index.
struct RollCase {
    const char* name;
    size_t secondFrom; // where handing of the second size starts
    size_t secondKept; // first frame of the second size that the file keeps
    StartCodes codes;
};

void PrintTo(const RollCase& c, std::ostream* os)
{
    *os << c.name;
}

class Mp4SizeChange : public ::testing::TestWithParam<RollCase> {};

TEST_P(Mp4SizeChange, EachSizeGoesToTheNextNumberedFile)
{
    const RollCase& c = GetParam();
    const std::string dir = tempDir();
    // The first and third clips have the same size, so the test also shows that going back to an
    // earlier size opens a new file and does not continue the first.
    ClipOptions a, b, third;
    a.frames = 20;
    b.width = 128;
    b.height = 96;
    b.frames = 20;
    b.seed = 1;
    third.frames = 10;
    third.seed = 2;
    const auto inA = mp4Input(H264Clip::encode(a), a.width, a.height);
    auto inB = mp4Input(H264Clip::encode(b), b.width, b.height, c.codes);
    // From here index i of inB is frame i + secondFrom of the encoded clip.
    inB.erase(inB.begin(), inB.begin() + long(c.secondFrom));
    const auto inC = mp4Input(H264Clip::encode(third), third.width, third.height);

    Writer writer = makeWriter(IExport::MP4, dir + "/a.mp4");
    for (const auto& f : inA)
        EXPECT_TRUE(writer->write(exportFrame(f)));
    for (size_t i = 0; i < inB.size(); ++i) {
        // With secondFrom 3 and secondKept 10, indexes 0 to 6 are refused and index 7, which is
        // frame 10, opens the next file.
        const bool kept = i + c.secondFrom >= c.secondKept;
        EXPECT_EQ(writer->write(exportFrame(inB[i])), kept) << "second size, frame " << i;
    }
    EXPECT_EQ(writer->width(), b.width);
    EXPECT_EQ(writer->height(), b.height);
    for (const auto& f : inC)
        EXPECT_TRUE(writer->write(exportFrame(f)));
    writer->close();
    EXPECT_FALSE(writer->hasError());

    // The numbered names come first because '(' sorts before '.'. Comparing the whole list also
    // rules out a file left behind by refused frames.
    EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"a(1).mp4", "a(2).mp4", "a.mp4"}));
    const MediaInfo first = inspectMedia(dir + "/a.mp4");
    expectCleanDecode(first, decodeAnnexB(payloads(inA)));
    EXPECT_EQ(first.width, a.width);
    const MediaInfo second = inspectMedia(dir + "/a(1).mp4");
    // The offset is relative to the shortened list: 10 - 3 = 7.
    expectCleanDecode(second, decodeAnnexB(payloads(inB, c.secondKept - c.secondFrom)));
    EXPECT_EQ(second.width, b.width);
    EXPECT_EQ(second.height, b.height);
    const MediaInfo last = inspectMedia(dir + "/a(2).mp4");
    expectCleanDecode(last, decodeAnnexB(payloads(inC)));
}

INSTANTIATE_TEST_SUITE_P(Rolls, Mp4SizeChange,
                         ::testing::Values(RollCase{"AtKeyFrame", 0, 0, StartCodes::AsEncoded},
                                           RollCase{"InsideGroupOfPictures", 3, 10,
                                                    StartCodes::AsEncoded},
                                           RollCase{"InsideGroupThreeByteCodes", 3, 10,
                                                    StartCodes::AllThree}),
                         [](const ::testing::TestParamInfo<RollCase>& p) {
                             return std::string(p.param.name);
                         });

// The duration is a plain function pointer, so the lambdas in the case list must not capture
// anything.
struct DurationCase {
    const char* name;
    int (*duration)(int index);
};

void PrintTo(const DurationCase& c, std::ostream* os)
{
    *os << c.name;
}

class Mp4Durations : public ::testing::TestWithParam<DurationCase> {};

TEST_P(Mp4Durations, EveryFrameIsKeptInOrderAndNeverBeforeItsTime)
{
    const std::string dir = tempDir();
    ClipOptions o;
    o.frames = 30;
    auto input = mp4Input(H264Clip::encode(o), o.width, o.height);
    // Starts at 1 because the first frame's duration has no effect on the expected times.
    for (size_t i = 1; i < input.size(); ++i)
        input[i].duration = GetParam().duration(int(i));
    const std::string path = dir + "/d.mp4";

    Writer writer = makeWriter(IExport::MP4, path);
    const auto answers = writeAll(*writer, input);
    EXPECT_EQ(std::count(answers.begin(), answers.end(), true), int(input.size()));
    writer->close();
    EXPECT_FALSE(writer->hasError());

    const MediaInfo info = inspectMedia(path);
    expectCleanDecode(info, decodeAnnexB(payloads(input)));
    ASSERT_EQ(info.pts.size(), input.size());
    const std::vector<int64_t> real = expectedPts(input);
    for (size_t i = 0; i < info.pts.size(); ++i) {
        if (i > 0) {
            EXPECT_GT(info.pts[i], info.pts[i - 1]) << "frame " << i;
        }
        // Frames without a time of their own take one tick each, and no more.
        EXPECT_GE(info.pts[i], real[i]) << "frame " << i;
        // With all durations zero, real[i] is 0 for each frame; together with the strict rise
        // above, this leaves i as the only allowed time of frame i.
        EXPECT_LE(info.pts[i], real[i] + int64_t(i)) << "frame " << i;
    }
    EXPECT_NEAR(info.formatDuration, spanSeconds(input), 0.05);
}

// The -500 steps count as 0 in the expected times. The one-hour gap is 3,600,000 * 33 =
// 118,800,000 ticks, which still fits the int product in expectedPts. The irregular pattern runs
// from 1 to 55 ms.
INSTANTIATE_TEST_SUITE_P(
    Patterns, Mp4Durations,
    ::testing::Values(DurationCase{"AllZero", [](int) { return 0; }},
                      DurationCase{"EveryFourthZero", [](int i) { return i % 4 == 0 ? 0 : 40; }},
                      DurationCase{"StepsBackInTime", [](int i) { return i % 5 == 0 ? -500 : 40; }},
                      DurationCase{"OneHourGap", [](int i) { return i == 15 ? 3600000 : 40; }},
                      DurationCase{"IrregularMilliseconds", [](int i) { return 1 + i % 7 * 9; }}),
    [](const ::testing::TestParamInfo<DurationCase>& p) { return std::string(p.param.name); });

TEST(Mp4Export, FramesWithoutAPictureAreSkippedAndTheirTimePassesOn)
{
    const std::string dir = tempDir();
    ClipOptions o;
    o.frames = 10;
    const auto clip = H264Clip::encode(o);
    const auto input = mp4Input(clip, o.width, o.height);
    const std::string path = dir + "/gaps.mp4";

    // Parameter sets alone, bytes with no start code, bare start codes, too few bytes.
    std::vector<uint8_t> paramsOnly;
    // Rebuilds only the sequence (7) and picture (8) parameter sets of the first frame, giving
    // well-formed units that hold no slice.
    for (const auto& nal : clip[0].nals) {
        const int type = nal[0] & 0x1f;
        if (type == 7 || type == 8) {
            paramsOnly.insert(paramsOnly.end(), {0, 0, 0, 1});
            paramsOnly.insert(paramsOnly.end(), nal.begin(), nal.end());
        }
    }
    const std::vector<std::vector<uint8_t>> noPicture = {
        paramsOnly, {0x65, 0x88, 0x84, 0x21, 0x7f}, {0, 0, 0, 1}, {0, 0, 1}, {0, 0}};

    Writer writer = makeWriter(IExport::MP4, path);
    for (size_t i = 0; i < 5; ++i)
        ASSERT_TRUE(writer->write(exportFrame(input[i])));
    // These are accepted although they add no sample, and the 40 ms of each must move the next
    // real frame.
    for (const auto& bytes : noPicture)
        EXPECT_TRUE(writer->write(exportFrame({bytes, o.width, o.height, 40})));
    // In contrast, a zero length or a null pointer is refused, and such a frame adds nothing to
    // the time.
    EXPORTFRAME empty = exportFrame(input[5]);
    empty.length = 0;
    EXPECT_FALSE(writer->write(empty));
    empty.data = nullptr;
    empty.length = 100;
    EXPECT_FALSE(writer->write(empty));
    for (size_t i = 5; i < input.size(); ++i)
        ASSERT_TRUE(writer->write(exportFrame(input[i])));
    writer->close();
    EXPECT_FALSE(writer->hasError());

    const MediaInfo info = inspectMedia(path);
    expectCleanDecode(info, decodeAnnexB(payloads(input)));
    std::vector<int64_t> pts = expectedPts(input);
    // Five entries of 40 ms shift frame 5 and those after it by 5 * 40 * 33 = 6600 ticks; frames 0
    // to 4 keep their times.
    for (size_t i = 5; i < pts.size(); ++i)
        pts[i] += int64_t(noPicture.size()) * 40 * kTicksPerMs;
    EXPECT_EQ(info.pts, pts);
}

// Before the first write and after closing the reported size is 0. In between it must never shrink
// and must match the file after each write, so data still held in a buffer would fail the test.
TEST(Mp4Export, WrittenSizeFollowsTheFileAndEndsWithIt)
{
    const std::string dir = tempDir();
    ClipOptions o;
    o.frames = 40;
    const auto input = mp4Input(H264Clip::encode(o), o.width, o.height);
    const std::string path = dir + "/size.mp4";

    Writer writer = makeWriter(IExport::MP4, path);
    EXPECT_EQ(writer->writtenSize(), 0);
    int64_t last = 0;
    for (const auto& f : input) {
        ASSERT_TRUE(writer->write(exportFrame(f)));
        EXPECT_GE(writer->writtenSize(), last);
        last = writer->writtenSize();
        EXPECT_EQ(last, fileSize(path)) << "what is reported is on disk";
    }
    EXPECT_GT(last, 0);
    writer->close();
    EXPECT_EQ(writer->writtenSize(), 0);
    // Closing adds more to the file, so the last size reported while writing is smaller than the
    // finished file.
    EXPECT_GT(fileSize(path), last);
}

} // namespace
