// AVI export: every picture handed in is encoded into the file, in its colours, at the export's
// frame size and frame rate.
#include "ExportFixture.h"

#include "CAviFile.h"

extern "C" {
#include <libavcodec/codec_id.h>
}

#include <cmath>

using namespace exporttest;

namespace {

// Feeds generated pictures to the AVI export, reads the finished files back and compares picture
// count, size, rate and colour with what went in. Solid colours make this possible after lossy
// encoding, since the mean of a picture stays close to the colour it was filled with. The tests
// close the writer before they inspect its file. The last test drives CAviFile directly to check
// the row and channel order of its input.
std::vector<uint8_t> solid(int width, int height, uint8_t r, uint8_t g, uint8_t b)
{
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = r;
        rgba[i + 1] = g;
        rgba[i + 2] = b;
        rgba[i + 3] = 255;
    }
    return rgba;
}

// Solid pictures in turn red, green, blue, grey; mean colours survive encoding closely.
std::vector<InputFrame> colourFrames(int width, int height, int count)
{
    // Neighbouring pictures differ by far more than the tolerance of expectColours(), so a lost,
    // repeated or swapped picture shows up as a wrong mean.
    static const uint8_t colours[4][3] = {{220, 20, 20}, {20, 200, 30}, {30, 40, 210}, {128, 128, 128}};
    std::vector<InputFrame> out;
    for (int i = 0; i < count; ++i) {
        const uint8_t* c = colours[i % 4];
        out.push_back({solid(width, height, c[0], c[1], c[2]), width, height, 40});
    }
    return out;
}

// The first pixel stands for the whole input picture, so this works for solid pictures only. The
// size check comes first because the loop indexes both lists; if it fails, only this helper
// returns and the calling test goes on.
void expectColours(const MediaInfo& info, const std::vector<InputFrame>& frames)
{
    ASSERT_EQ(info.meanRgb.size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(info.meanRgb[i][size_t(c)], frames[i].bytes[size_t(c)], 12.0)
                << "picture " << i << ", channel " << c;
}

TEST(AviExport, EveryPictureIsEncodedInItsColoursAtTheFrameRate)
{
    const std::string dir = tempDir();
    const auto frames = colourFrames(96, 64, 30);
    const std::string path = dir + "/20240307_140509_ch02.avi";

    Writer writer = makeWriter(IExport::AVI, path, 25);
    const auto answers = writeAll(*writer, frames);
    EXPECT_EQ(std::count(answers.begin(), answers.end(), true), 30);
    // Has to be asked before close(), after which the size is expected to be 0 again.
    EXPECT_GT(writer->writtenSize(), 0);
    writer->close();
    EXPECT_FALSE(writer->hasError()) << writer->errorText().toStdString();
    EXPECT_EQ(writer->writtenSize(), 0);

    const MediaInfo info = inspectMedia(path);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(info.errors.empty()) << info.errors.front();
    EXPECT_EQ(info.formatName, "avi");
    EXPECT_EQ(info.codecId, AV_CODEC_ID_MPEG4);
    EXPECT_EQ(info.frames, 30);
    EXPECT_EQ(info.width, 96);
    EXPECT_EQ(info.height, 64);
    EXPECT_DOUBLE_EQ(info.frameRate, 25.0);
    // 30 pictures at 25 per second last 1.2 seconds.
    EXPECT_NEAR(info.formatDuration, 30 / 25.0, 0.001);
    expectColours(info, frames);

    // Decodes the file a second time by another route, which must find the same 30 pictures and
    // print no errors.
    const CommandResult cli = ffmpegDecode(path);
    EXPECT_EQ(cli.exitCode, 0);
    EXPECT_EQ(cli.errorOutput, "");
    EXPECT_EQ(cli.frames, 30);
}

// A recording width or height of -1 means that it is not set; the file size is what the export
// should then produce from pictures of 96x64.
struct FrameSizeCase {
    const char* name;
    int recordingWidth, recordingHeight;
    int fileWidth, fileHeight;
};

// GoogleTest finds this overload through the argument's type and prints the case's name instead of
// its raw bytes.
void PrintTo(const FrameSizeCase& c, std::ostream* os)
{
    *os << c.name;
}

class AviFrameSize : public ::testing::TestWithParam<FrameSizeCase> {};

// The pictures handed in are 96x64 in each case, so a different file size can only come from
// scaling. Solid colours keep their mean when scaled, which lets the colour check apply here too.
TEST_P(AviFrameSize, FileTakesTheRecordingSizeWhereItIsSet)
{
    const FrameSizeCase& c = GetParam();
    const std::string dir = tempDir();
    const auto frames = colourFrames(96, 64, 8);
    const std::string path = dir + "/s.avi";
    Writer writer = makeWriter(IExport::AVI, path, 30, c.recordingWidth, c.recordingHeight);
    writeAll(*writer, frames);
    writer->close();
    EXPECT_FALSE(writer->hasError());

    const MediaInfo info = inspectMedia(path);
    EXPECT_TRUE(info.errors.empty());
    EXPECT_EQ(info.width, c.fileWidth);
    EXPECT_EQ(info.height, c.fileHeight);
    EXPECT_EQ(info.frames, 8);
    expectColours(info, frames);
}

// Each dimension is settled by itself: with only the width set to 64, the height stays at the
// picture's 64 and the proportions change. Odd sizes go down to the next even number, 63x47 to
// 62x46.
INSTANTIATE_TEST_SUITE_P(Sizes, AviFrameSize,
                         ::testing::Values(FrameSizeCase{"PictureSize", -1, -1, 96, 64},
                                           FrameSizeCase{"Scaled", 64, 48, 64, 48},
                                           FrameSizeCase{"Enlarged", 160, 120, 160, 120},
                                           FrameSizeCase{"WidthOnly", 64, -1, 64, 64},
                                           FrameSizeCase{"OddSizeMadeEven", 63, 47, 62, 46}),
                         [](const ::testing::TestParamInfo<FrameSizeCase>& p) {
                             // GoogleTest uses this as part of the test's name, so case names must
                             // be unique and made of letters and digits, without spaces.
                             return std::string(p.param.name);
                         });

// Going back to the first size counts as another change: the third batch goes to a(2).avi and is
// not added to a.avi. The counts 10, 7 and 10 show that the picture that brings the change lands
// in the new file and is not lost.
TEST(AviExport, SizeChangeWritesTheChangedPictureToTheNextNumberedFile)
{
    const std::string dir = tempDir();
    const auto small = colourFrames(96, 64, 10);
    const auto large = colourFrames(128, 96, 7);
    Writer writer = makeWriter(IExport::AVI, dir + "/a.avi");
    writeAll(*writer, small);
    writeAll(*writer, large);
    // The writer reports the size of the file it is now writing, no longer that of the first one.
    EXPECT_EQ(writer->width(), 128);
    writeAll(*writer, small);
    writer->close();
    EXPECT_FALSE(writer->hasError());

    // The order counts in this comparison: "(" sorts before ".", so the numbered files come first.
    EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"a(1).avi", "a(2).avi", "a.avi"}));
    const MediaInfo a = inspectMedia(dir + "/a.avi");
    const MediaInfo b = inspectMedia(dir + "/a(1).avi");
    const MediaInfo c = inspectMedia(dir + "/a(2).avi");
    EXPECT_EQ(a.frames, 10);
    EXPECT_EQ(b.frames, 7);
    EXPECT_EQ(b.width, 128);
    EXPECT_EQ(c.frames, 10);
    expectColours(b, large);
    EXPECT_TRUE(a.errors.empty() && b.errors.empty() && c.errors.empty());
}

TEST(AviExport, PictureShorterThanItsSizeIsRefusedUnread)
{
    const std::string dir = tempDir();
    const std::string path = dir + "/short.avi";
    Writer writer = makeWriter(IExport::AVI, path);
    InputFrame f{solid(96, 64, 1, 2, 3), 96, 64, 40};
    EXPORTFRAME e = exportFrame(f);
    // One byte less than the 24576 that 96x64 pixels of 4 bytes need.
    e.length = 96 * 64 * 4 - 1;
    EXPECT_FALSE(writer->write(e));
    e.length = 96 * 64 * 4;
    // Now the length is right for 64 rows, but 65 rows would need 24960 bytes.
    e.height = 65;
    EXPECT_FALSE(writer->write(e));
    e.height = 0;
    EXPECT_FALSE(writer->write(e));
    // A refused picture does not put the writer into an error state and creates no file, so the
    // same writer must still accept the corrected picture below.
    EXPECT_FALSE(writer->hasError());
    EXPECT_FALSE(exists(path));
    e.height = 64;
    EXPECT_TRUE(writer->write(e));
    writer->close();
    EXPECT_EQ(inspectMedia(path).frames, 1);
}

// Uses different colours in the two halves, since a picture of one colour would look the same
// upside down.
TEST(AviFile, BottomUpBgraInputIsTurnedTheRightWayUp)
{
    const std::string dir = tempDir();
    const std::string path = dir + "/bgra.avi";
    // Bottom-up BGRA: the first rows in memory are the bottom of the picture (blue), the last
    // rows the top (red).
    const int w = 64, h = 64;
    std::vector<uint8_t> bgra(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &bgra[(size_t(y) * w + x) * 4];
            // y counts rows in memory, so the first 32 rows belong to the lower half of the
            // picture.
            const bool bottom = y < h / 2;
            p[0] = bottom ? 220 : 20; // B
            p[1] = 20;
            p[2] = bottom ? 20 : 220; // R
            p[3] = 255;
        }
    {
        // The inner block ends the object's life before the file is inspected.
        CAviFile file;
        file.initialize(0);
        ASSERT_GE(file.createAviFile(path.c_str(), w, h, 30), 0);
        EXPECT_EQ(file.AppendFrame(w, h, bgra.data(), 32), 1);
        EXPECT_TRUE(file.ReleaseMemory());
    }
    const MediaInfo info = inspectMedia(path);
    ASSERT_EQ(info.topRgb.size(), 1u);
    // Without the turn the top would be blue, with red near 20 and blue near 220, and both checks
    // would fail. Swapped red and blue channels would fail them in the same way.
    EXPECT_NEAR(info.topRgb[0][0], 220, 12) << "red at the top";
    EXPECT_NEAR(info.topRgb[0][2], 20, 12);
}

} // namespace
