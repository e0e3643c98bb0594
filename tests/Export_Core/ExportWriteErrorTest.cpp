// Write errors: a file that cannot be created, a disk that fills, a folder removed while the
// export runs. Each is reported as a failure, and what was complete before stays playable.
#include "ExportFixture.h"
#include "Unprivileged.h"

#include <QDir>

using namespace exporttest;

namespace {

// Provokes failures at three moments: when the file is first created, in the middle of writing,
// and when the folder disappears under an open export. In each case the error has to be visible
// through hasError and errorText, and it must survive close. framesFor supplies fitting input for
// either type, RGBA pictures for AVI and an H.264 clip for MP4, so the same test bodies serve both
// writers. Limits on file size are confined to a block, and results are examined after it.
std::vector<InputFrame> framesFor(IExport::FILE_TYPE type, int count)
{
    if (type == IExport::AVI) {
        std::vector<InputFrame> out;
        for (int i = 0; i < count; ++i)
            out.push_back({H264Clip::picture(96, 64, i, 3), 96, 64, 40});
        return out;
    }
    ClipOptions o;
    o.frames = count;
    // A key frame comes every five pictures, so a clip of 10 has them at 0 and 5.
    o.gop = 5;
    return mp4Input(H264Clip::encode(o), o.width, o.height);
}

std::string extension(IExport::FILE_TYPE type)
{
    return type == IExport::MP4 ? ".mp4" : ".avi";
}

std::string typeName(IExport::FILE_TYPE type)
{
    return type == IExport::MP4 ? "Mp4" : "Avi";
}

enum class Place { MissingFolder, ParentIsAFile, ReadOnlyFolder, EmptyName };

struct CreateCase {
    const char* name;
    Place place;
};

// Lets GoogleTest name the case in messages instead of printing its raw bytes.
void PrintTo(const CreateCase& c, std::ostream* os)
{
    *os << c.name;
}

class ExportCannotCreate
    : public ::testing::TestWithParam<std::tuple<IExport::FILE_TYPE, CreateCase>> {};

// Opening is expected to succeed even for an impossible path, as makeWriter checks. The failure
// has to appear at the first frame, close the writer and make it refuse the frames that follow.
TEST_P(ExportCannotCreate, ReportsFailureAndTakesNoMoreFrames)
{
    const IExport::FILE_TYPE type = std::get<0>(GetParam());
    const CreateCase& c = std::get<1>(GetParam());
    const std::string dir = tempDir();
    std::string path;
    switch (c.place) {
    case Place::MissingFolder:
        path = dir + "/gone/sub/a" + extension(type);
        break;
    case Place::ParentIsAFile:
        // A regular file stands where the path needs a folder, so nothing can be created below it.
        writeFile(dir + "/file", "x");
        path = dir + "/file/a" + extension(type);
        break;
    case Place::ReadOnlyFolder:
        REQUIRE_UNPRIVILEGED();
        ASSERT_TRUE(QDir().mkdir(QString::fromStdString(dir + "/ro")));
        // Reachable by the unprivileged user the writes run as, and writable by nobody.
        Unprivileged::openUp(QString::fromStdString(dir + "/ro"));
        // Octal 0555 grants reading and entering to everyone and writing to nobody.
        ASSERT_TRUE(Unprivileged::chmodPath(QString::fromStdString(dir + "/ro"), 0555));
        path = dir + "/ro/a" + extension(type);
        break;
    case Place::EmptyName:
        path = "";
        break;
    }

    const auto frames = framesFor(type, 10);
    Writer writer = makeWriter(type, path);
    // Root writes into read-only folders: the writes run as an unprivileged user.
    Unprivileged user;
    EXPECT_FALSE(writer->write(exportFrame(frames[0])));
    EXPECT_TRUE(writer->hasError());
    EXPECT_FALSE(writer->errorText().isEmpty());
    EXPECT_FALSE(writer->isOpen()) << "a failed writer closes itself";
    for (size_t i = 1; i < frames.size(); ++i)
        EXPECT_FALSE(writer->write(exportFrame(frames[i])));
    writer->close();
    EXPECT_TRUE(writer->hasError()) << "closing does not turn a failure into success";
    // With an empty path there is no file name to look up, so the existence check is skipped for
    // that case.
    EXPECT_FALSE(!path.empty() && exists(path));
}

INSTANTIATE_TEST_SUITE_P(
    Places, ExportCannotCreate,
    ::testing::Combine(::testing::Values(IExport::MP4, IExport::AVI),
                       ::testing::Values(CreateCase{"MissingFolder", Place::MissingFolder},
                                         CreateCase{"ParentIsAFile", Place::ParentIsAFile},
                                         CreateCase{"ReadOnlyFolder", Place::ReadOnlyFolder},
                                         CreateCase{"EmptyName", Place::EmptyName})),
    [](const ::testing::TestParamInfo<std::tuple<IExport::FILE_TYPE, CreateCase>>& p) {
        return typeName(std::get<0>(p.param)) + std::get<1>(p.param).name;
    });

class ExportDiskFull : public ::testing::TestWithParam<IExport::FILE_TYPE> {};

// Exports the same frames twice, first without a limit to learn the full size, then with half of
// that as the limit. The limit thus follows the encoder's output instead of being a fixed number
// that might fall before the first picture or after the last.
TEST_P(ExportDiskFull, FailsAndLeavesAPlayableFileOfWhatWasWritten)
{
    const IExport::FILE_TYPE type = GetParam();
    const std::string dir = tempDir();
    const auto frames = framesFor(type, 40);

    // The whole export first, for its size.
    const std::string full = dir + "/full" + extension(type);
    {
        Writer writer = makeWriter(type, full);
        writeAll(*writer, frames);
        writer->close();
        ASSERT_FALSE(writer->hasError());
    }
    // Measured after close, once the writer has finished the file.
    const int64_t fullSize = fileSize(full);
    ASSERT_GT(fullSize, 0);

    const std::string path = dir + "/cut" + extension(type);
    std::vector<bool> answers;
    // Declared outside the block so that its error state can still be queried after the limit
    // object is gone.
    Writer writer = makeWriter(type, path);
    {
        FileSizeLimit limit(rlim_t(fullSize / 2));
        ASSERT_TRUE(limit.ok());
        answers = writeAll(*writer, frames);
        // Closing happens while the limit still applies, so finishing the file has to cope with
        // the lack of room too.
        writer->close();
    }
    EXPECT_TRUE(writer->hasError()) << "a full disk is never reported as success";
    EXPECT_FALSE(writer->errorText().isEmpty());
    EXPECT_FALSE(writer->isOpen());
    // The answers must form one run of true followed by one run of false. Finding the first false
    // and checking the rest rules out a frame accepted after a refusal.
    const auto firstRefused = std::find(answers.begin(), answers.end(), false);
    ASSERT_NE(firstRefused, answers.end());
    EXPECT_TRUE(std::all_of(firstRefused, answers.end(), [](bool a) { return !a; }))
        << "after the error every frame is refused";

    ASSERT_TRUE(exists(path));
    EXPECT_LE(fileSize(path), fullSize / 2);
    const MediaInfo info = inspectMedia(path);
    // GoogleTest evaluates the streamed message only when the check fails, so front() is not
    // called on an empty list.
    EXPECT_TRUE(info.errors.empty()) << info.errors.front();
    EXPECT_GT(info.frames, 0);
    EXPECT_LT(info.frames, int(frames.size()));
    if (type == IExport::MP4) {
        // The pictures kept are the first ones, unchanged.
        const auto all = decodeAnnexB(payloads(frames));
        // The source frames are decoded directly as a reference, and the hashes from the file must
        // equal the beginning of that list. Its length comes from the file, which holds fewer
        // pictures than the source.
        EXPECT_EQ(info.md5, std::vector<std::string>(all.begin(), all.begin() + info.md5.size()));
    }
    // A second decode has to agree with inspectMedia on the number of frames and report no errors.
    const CommandResult cli = ffmpegDecode(path);
    EXPECT_EQ(cli.exitCode, 0);
    EXPECT_EQ(cli.errorOutput, "");
    EXPECT_EQ(cli.frames, info.frames);
}

// With room for just 16 bytes no picture can be completed. The writer must then report an error
// and also leave no file behind, unlike the half-size case, where a playable file has to remain.
TEST_P(ExportDiskFull, NothingCompleteLeavesNoFile)
{
    const IExport::FILE_TYPE type = GetParam();
    const std::string dir = tempDir();
    const auto frames = framesFor(type, 10);
    const std::string path = dir + "/none" + extension(type);
    Writer writer = makeWriter(type, path);
    {
        FileSizeLimit limit(16);
        ASSERT_TRUE(limit.ok());
        writeAll(*writer, frames);
        writer->close();
    }
    EXPECT_TRUE(writer->hasError());
    EXPECT_FALSE(exists(path));
}

INSTANTIATE_TEST_SUITE_P(Types, ExportDiskFull, ::testing::Values(IExport::MP4, IExport::AVI),
                         [](const ::testing::TestParamInfo<IExport::FILE_TYPE>& p) {
                             return typeName(p.param);
                         });

class ExportFolderRemoved : public ::testing::TestWithParam<IExport::FILE_TYPE> {};

// On POSIX systems a file that is already open can still be written after its name is removed, so
// single writes may succeed. The answers are therefore ignored, and the failure is required only
// once the writer is closed.
TEST_P(ExportFolderRemoved, WhileWritingIsReportedAsFailure)
{
    const IExport::FILE_TYPE type = GetParam();
    const std::string dir = tempDir();
    const std::string folder = dir + "/usb";
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(folder)));
    const auto frames = framesFor(type, 20);
    Writer writer = makeWriter(type, folder + "/a" + extension(type));
    for (size_t i = 0; i < 10; ++i)
        writer->write(exportFrame(frames[i]));
    // Removes the folder with the file in it, after ten frames have been handed over and while the
    // writer is still open.
    ASSERT_TRUE(QDir(QString::fromStdString(folder)).removeRecursively());
    for (size_t i = 10; i < frames.size(); ++i)
        writer->write(exportFrame(frames[i]));
    writer->close();
    EXPECT_TRUE(writer->hasError());
    EXPECT_FALSE(writer->errorText().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Types, ExportFolderRemoved, ::testing::Values(IExport::MP4, IExport::AVI),
                         [](const ::testing::TestParamInfo<IExport::FILE_TYPE>& p) {
                             return typeName(p.param);
                         });

} // namespace
