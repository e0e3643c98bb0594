// The writer factory, the open/close cycle of both writers, file names, and existing files.
#include "ExportFixture.h"

#include "CExportFileIO.h"
#include "CH264AnnexB.h"

using namespace exporttest;

namespace {

// Pins down the contract around the writers: the factory's return values and pointer handling,
// repeated open and close, the numbering of file names, and the Annex B parsing in CH264AnnexB.
// The writer tests run once per file type through parameterized fixtures and look at the folder
// after closing. The parser tests need no files and work on small byte tables or a one-frame clip.
TEST(ExportFactory, BuildsTheWriterOfEachKnownTypeOnly)
{
    IExport* mp4 = nullptr;
    ASSERT_TRUE(CreateExport(&mp4, IExport::MP4));
    EXPECT_EQ(mp4->fileType(), 0);
    IExport* avi = nullptr;
    ASSERT_TRUE(CreateExport(&avi, IExport::AVI));
    EXPECT_EQ(avi->fileType(), 1);

    // Starting from a live writer's address instead of null shows whether a refused type
    // overwrites the output pointer, even with null.
    IExport* untouched = mp4;
    EXPECT_FALSE(CreateExport(&untouched, static_cast<IExport::FILE_TYPE>(2)));
    EXPECT_EQ(untouched, mp4);
    EXPECT_FALSE(CreateExport(nullptr, IExport::MP4));

    IExport* p = mp4;
    EXPECT_TRUE(DestroyExport(&p));
    EXPECT_EQ(p, mp4) << "the caller clears its own pointer";
    EXPECT_TRUE(DestroyExport(&avi));
    IExport* none = nullptr;
    EXPECT_TRUE(DestroyExport(&none));
}

class WriterCycle : public ::testing::TestWithParam<IExport::FILE_TYPE> {};

// Runs two open and close rounds on one writer with the same parameters, and closes twice in a row
// after the first, which must do no harm. A fresh writer has to report itself closed, empty and
// free of errors before that.
TEST_P(WriterCycle, OpenCloseAndReopen)
{
    const std::string dir = tempDir();
    IExport* raw = nullptr;
    ASSERT_TRUE(CreateExport(&raw, GetParam()));
    Writer writer(raw);
    EXPECT_FALSE(writer->isOpen());
    EXPECT_EQ(writer->writtenSize(), 0);
    EXPECT_FALSE(writer->hasError());

    EXPORTPARAM param;
    param.path = dir + (GetParam() == IExport::MP4 ? "/x.mp4" : "/x.avi");
    EXPECT_TRUE(writer->open(param));
    EXPECT_TRUE(writer->isOpen());
    writer->close();
    EXPECT_FALSE(writer->isOpen());
    writer->close();
    EXPECT_TRUE(writer->open(param));
    EXPECT_TRUE(writer->isOpen());
    writer->close();
    // Both rounds passed without a frame, so opening alone must not have created anything on disk.
    EXPECT_TRUE(filesIn(dir).empty()) << "no frame, no file";

    // 16 bytes is the exact size of a 2 x 2 RGBA picture (2 * 2 * 4), so the length fits the
    // stated dimensions.
    const std::vector<uint8_t> bytes(16, 0);
    EXPORTFRAME f;
    f.width = 2;
    f.height = 2;
    f.length = 16;
    f.data = bytes.data();
    EXPECT_FALSE(writer->write(f)) << "a closed writer takes nothing";
}

INSTANTIATE_TEST_SUITE_P(Types, WriterCycle, ::testing::Values(IExport::MP4, IExport::AVI),
                         [](const ::testing::TestParamInfo<IExport::FILE_TYPE>& p) {
                             return std::string(p.param == IExport::MP4 ? "Mp4" : "Avi");
                         });

TEST(ExportFileName, NumberGoesBeforeTheExtensionOfTheFileName)
{
    struct Case {
        const char* path;
        int number;
        const char* expected;
    };
    // Number 0 leaves the path alone. Otherwise the number goes before the last dot of the file
    // name, so clip.tar.mp4 becomes clip.tar(2).mp4. A dot in a folder name does not count:
    // /my.folder/clip has no extension and gets its number at the end.
    const Case cases[] = {
        {"/d/20240307_140509_ch01.mp4", 0, "/d/20240307_140509_ch01.mp4"},
        {"/d/20240307_140509_ch01.mp4", 1, "/d/20240307_140509_ch01(1).mp4"},
        {"/d/a.avi", 10, "/d/a(10).avi"},
        {"/d/clip.tar.mp4", 2, "/d/clip.tar(2).mp4"},
        {"/my.folder/clip", 3, "/my.folder/clip(3)"},
        {"clip.mp4", 1, "clip(1).mp4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CExportFileIO::numberedPath(c.path, c.number), c.expected) << c.path;
}

// Names are given without extension; the test appends the one that fits the file type.
struct ExistingCase {
    const char* name;
    std::vector<std::string> existing;
    std::vector<std::string> written; // the first size, then the second
};

// GoogleTest finds this overload through the namespace of ExistingCase and prints the case name in
// messages instead of a dump of the object's bytes.
void PrintTo(const ExistingCase& c, std::ostream* os)
{
    *os << c.name;
}

class ExistingExport : public ::testing::TestWithParam<std::tuple<IExport::FILE_TYPE, ExistingCase>> {};

// Ten frames of 96 x 64 followed by ten of 128 x 96 make one writer produce two files, and both
// must step around names already taken. With only a(1) present, the first size goes to a and the
// second, finding a and a(1) taken, goes to a(2).
TEST_P(ExistingExport, IsNeverOverwritten)
{
    const IExport::FILE_TYPE type = std::get<0>(GetParam());
    const ExistingCase& c = std::get<1>(GetParam());
    const std::string ext = type == IExport::MP4 ? ".mp4" : ".avi";
    const std::string dir = tempDir();
    // The content includes the file's own name, so the later comparison also notices two existing
    // files being swapped.
    for (const auto& name : c.existing)
        writeFile(dir + "/" + name + ext, QByteArray("keep me ") + name.c_str());

    ClipOptions small, large;
    small.frames = 10;
    large.frames = 10;
    large.width = 128;
    large.height = 96;
    std::vector<InputFrame> frames;
    if (type == IExport::MP4) {
        frames = mp4Input(H264Clip::encode(small), small.width, small.height);
        const auto more = mp4Input(H264Clip::encode(large), large.width, large.height);
        // The second clip starts with a key frame and a duration of 0 again, because mp4Input
        // treats it as a clip of its own.
        frames.insert(frames.end(), more.begin(), more.end());
    } else {
        // AVI input is raw RGBA, so the pictures are made directly. The size changes at index 10,
        // as in the MP4 branch.
        for (int i = 0; i < 20; ++i) {
            const int w = i < 10 ? 96 : 128, h = i < 10 ? 64 : 96;
            frames.push_back({H264Clip::picture(w, h, i, 0), w, h, 40});
        }
    }
    Writer writer = makeWriter(type, dir + "/a" + ext);
    const auto answers = writeAll(*writer, frames);
    // Each of the 20 frames has to be accepted, including the one that brings the new size.
    EXPECT_EQ(std::count(answers.begin(), answers.end(), true), 20);
    writer->close();
    EXPECT_FALSE(writer->hasError()) << writer->errorText().toStdString();

    for (const auto& name : c.existing)
        EXPECT_EQ(readFile(dir + "/" + name + ext), QByteArray("keep me ") + name.c_str());
    ASSERT_EQ(c.written.size(), 2u);
    const MediaInfo first = inspectMedia(dir + "/" + c.written[0] + ext);
    const MediaInfo second = inspectMedia(dir + "/" + c.written[1] + ext);
    EXPECT_EQ(first.frames, 10);
    EXPECT_EQ(first.width, 96);
    EXPECT_EQ(second.frames, 10);
    EXPECT_EQ(second.width, 128);
    // Exactly two new files may appear; the count would reveal a leftover temporary or an empty
    // extra file.
    EXPECT_EQ(filesIn(dir).size(), c.existing.size() + 2);
}

INSTANTIATE_TEST_SUITE_P(
    Names, ExistingExport,
    ::testing::Combine(
        ::testing::Values(IExport::MP4, IExport::AVI),
        ::testing::Values(ExistingCase{"None", {}, {"a", "a(1)"}},
                          ExistingCase{"Plain", {"a"}, {"a(1)", "a(2)"}},
                          ExistingCase{"PlainAndFirst", {"a", "a(1)"}, {"a(2)", "a(3)"}},
                          ExistingCase{"FirstOnly", {"a(1)"}, {"a", "a(2)"}})),
    [](const ::testing::TestParamInfo<std::tuple<IExport::FILE_TYPE, ExistingCase>>& p) {
        // Test names may hold only letters, digits and underscores and must be unique, so type and
        // case are joined into names such as Mp4FirstOnly.
        return std::string(std::get<0>(p.param) == IExport::MP4 ? "Mp4" : "Avi")
            + std::get<1>(p.param).name;
    });

// The expected size counts the unit's header byte but neither the start code nor trailing zeros:
// 0x67, 1, 2 is type 0x67 & 0x1f = 7 with size 3.
struct SplitCase {
    const char* name;
    std::vector<uint8_t> bytes;
    std::vector<std::pair<int, size_t>> units; // type, size
};

TEST(AnnexBSplit, FindsEveryUnitAndNeverReadsPastTheEnd)
{
    const SplitCase cases[] = {
        {"FourByteCodes", {0, 0, 0, 1, 0x67, 1, 2, 0, 0, 0, 1, 0x68, 3, 0, 0, 0, 1, 0x65, 4, 5},
         {{7, 3}, {8, 2}, {5, 3}}},
        {"ThreeByteCodes", {0, 0, 1, 0x67, 1, 2, 0, 0, 1, 0x68, 3, 0, 0, 1, 0x41, 4},
         {{7, 3}, {8, 2}, {1, 2}}},
        {"TrailingZeros", {0, 0, 1, 0x67, 1, 0, 0, 0, 0, 0, 1, 0x65, 9}, {{7, 2}, {5, 2}}},
        {"BytesBeforeFirstCode", {9, 9, 0, 0, 1, 0x65, 7}, {{5, 2}}},
        {"EndsWithStartCode", {0, 0, 1, 0x65, 7, 0, 0, 1}, {{5, 2}}},
        {"EmptyUnits", {0, 0, 1, 0, 0, 1, 0x65, 7}, {{5, 2}}},
        {"ForbiddenBitSkipped", {0, 0, 1, 0xe5, 7, 0, 0, 1, 0x41, 8}, {{1, 2}}},
        {"NoStartCode", {0x65, 1, 2, 3}, {}},
        {"BareStartCode", {0, 0, 0, 1}, {}},
        {"TooShort", {0, 0, 1}, {}},
    };
    for (const SplitCase& c : cases) {
        // An exact-size heap copy, so that a read past the end shows under the sanitizer.
        std::unique_ptr<uint8_t[]> data(new uint8_t[c.bytes.size()]);
        std::copy(c.bytes.begin(), c.bytes.end(), data.get());
        std::vector<H264_NAL_UNIT> units;
        CH264AnnexB::split(data.get(), c.bytes.size(), units);
        // Reduced to pairs of type and size, so that one comparison covers the number, order and
        // extent of the units.
        std::vector<std::pair<int, size_t>> got;
        for (const auto& u : units)
            got.emplace_back(u.type, u.size);
        EXPECT_EQ(got, c.units) << c.name;
    }
}

TEST(AnnexBSps, ReadsChromaFormatOfHighProfiles)
{
    struct Case {
        bool yuv444;
        int chroma;
    };
    // In an SPS, chroma format 1 means 4:2:0 and 3 means 4:4:4. Both clips are 8 bits deep, so the
    // depths expected below are the same.
    for (const Case c : {Case{false, 1}, Case{true, 3}}) {
        ClipOptions o;
        o.frames = 1;
        o.yuv444 = c.yuv444;
        const auto clip = H264Clip::encode(o);
        // The SPS comes first because the clip is encoded without access unit delimiters; with
        // them, unit 0 would be a delimiter. The assertion guards that assumption.
        const auto& sps = clip[0].nals[0];
        ASSERT_EQ(sps[0] & 0x1f, 7);
        int chroma = 0, luma = 0, chromaBits = 0;
        EXPECT_TRUE(CH264AnnexB::readSpsFormat(sps.data(), sps.size(), chroma, luma, chromaBits));
        EXPECT_EQ(chroma, c.chroma);
        EXPECT_EQ(luma, 8);
        EXPECT_EQ(chromaBits, 8);
        // Cut short, the defaults stay and nothing beyond the unit is read.
        std::unique_ptr<uint8_t[]> cut(new uint8_t[5]);
        std::copy(sps.begin(), sps.begin() + 5, cut.get());
        CH264AnnexB::readSpsFormat(cut.get(), 5, chroma, luma, chromaBits);
    }
}

} // namespace
