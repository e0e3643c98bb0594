// Folders that cannot be played whole: a file password that does not match, day indexes that are
// missing, files cut short or overwritten with garbage, a folder that does not exist. The site
// plays what it can, reports the rest through the error callback, never crashes, and tears down
// as always.
#include "SiteFixtures.h"

#include "MediaSource_SSFFile.h"

#include <QFileInfo>

#include <random>

using namespace SiteFixtures;

namespace {

// Moves the files of one day folder into another.
void moveFiles(const QString& from, const QString& to)
{
    // QFile::rename does not overwrite, so a file name already present in the target folder fails
    // the check. ASSERT_TRUE leaves only this helper, and the calling test goes on.
    for (const QFileInfo& info : QDir(from).entryInfoList(QDir::Files))
        ASSERT_TRUE(QFile::rename(info.absoluteFilePath(), to + "/" + info.fileName()));
}

// Lists a channel's files by the two-digit channel number that ends their names: channel 1 with
// suffix ttx gives the pattern *01D.ttx. The paths come sorted by name, and callers rely on that
// to take the first or last file.
std::vector<QString> filesOf(const QString& folder, int channel, const QString& suffix)
{
    std::vector<QString> out;
    const QString pattern = QStringLiteral("*%1D.%2").arg(channel, 2, 10, QLatin1Char('0')).arg(suffix);
    for (const QFileInfo& info : QDir(folder).entryInfoList({pattern}, QDir::Files, QDir::Name))
        out.push_back(info.absoluteFilePath());
    return out;
}

// Looks only at what has arrived so far and does not wait, so it proves something only after the
// test has waited for another channel or a notice.
bool sawNothingOf(const SiteProbe& probe, int channel)
{
    return probe.countOf(channel) == 0;
}

} // namespace

TEST(FileSiteBrokenFolder, AFilePasswordThatDoesNotMatchIsReportedAndTheOtherChannelsPlay)
{
    // Channels 0 and 1 without a password, channel 2 protected, in one folder.
    FolderPlan open = smallPlan(TestEnvironment::makeTempDir(QStringLiteral("open")));
    open.channels = 2;
    open.durationSeconds = 10;
    const QString folder = writeFolder(open);
    FolderPlan locked = smallPlan(TestEnvironment::makeTempDir(QStringLiteral("locked")));
    // The protected folder holds channel 2 alone, so its file names cannot clash with those of
    // channels 0 and 1 when they are moved together.
    locked.channelList = {2};
    locked.durationSeconds = 10;
    locked.password = QStringLiteral("4321");
    locked.protectKeyFrames = true;
    moveFiles(writeFolder(locked), folder);

    struct Case {
        const char* name;
        const char* password;
        bool lockedPlays;
    };
    const Case cases[] = {
        {"no password typed", "", false},
        {"a wrong password", "1234", false},
        {"the right password", "4321", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SiteProbe probe;
        // The session is declared after the probe and so is torn down first; the callbacks never
        // reach a destroyed probe.
        SiteSession s(probe.folderParam(folder, kChannels, kDate, kStart, QString::fromLatin1(c.password)));
        // Channels 0 and 1 must play in all three cases, whatever password was given.
        ASSERT_TRUE(probe.waitForPictures({0, 1}, 3));
        if (c.lockedPlays) {
            ASSERT_TRUE(probe.waitForPictures({2}, 3)) << "protected key frames are deciphered";
            for (const Picture& p : probe.picturesOf(2))
                EXPECT_TRUE(p.rgbaOk);
            EXPECT_TRUE(probe.notices().empty());
            continue;
        }
        ASSERT_TRUE(probe.waitFor([&] { return !probe.notices().empty(); }));
        const Notice n = probe.notices().front();
        EXPECT_EQ(n.code, SiteStatus::BAD_PASSWORD);
        // The text counts channels from one, so channel 2 is reported as Ch.3.
        EXPECT_EQ(n.text, "Ch.3");
        EXPECT_EQ(n.siteId, 1u);
        // The mask names all three channels of the site, not just the failing one, which would be
        // 0b100.
        EXPECT_EQ(n.mask, 0b111);
        EXPECT_EQ(n.sourceType, IMediaSource::TYPE_FILE);
        EXPECT_EQ(n.owner, static_cast<unsigned long long>(reinterpret_cast<quintptr>(&probe)));
        // Checked after the notice has come, when the site has already decided about channel 2.
        EXPECT_TRUE(sawNothingOf(probe, 2));
    }
}

TEST(FileSiteBrokenFolder, MissingOrEmptyIndexesAreReportedAndTheOtherChannelsPlay)
{
    std::vector<WrittenFile> files;
    const QString folder = writeFolder(smallPlan(TestEnvironment::makeTempDir(QStringLiteral("noindex"))), &files);
    // Only the index files of channel 1 go; its recordings stay, so the missing index alone keeps
    // the channel from playing.
    for (const QString& index : filesOf(folder, 1, QStringLiteral("ttx")))
        ASSERT_TRUE(QFile::remove(index));

    SiteProbe probe;
    SiteSession s(probe.folderParam(folder, kChannels, kDate, kStart));
    ASSERT_TRUE(probe.waitForPictures({0, 2}, 3));
    ASSERT_TRUE(probe.waitFor([&] { return !probe.notices().empty(); }));
    const Notice n = probe.notices().front();
    EXPECT_EQ(n.code, SiteStatus::INDEX_MISSING);
    EXPECT_EQ(n.text, MediaSource_SSFFile::NO_INDEX_TEXT);
    EXPECT_TRUE(sawNothingOf(probe, 1));
    int date = 0, time = 0;
    // A channel without an index has no play time of its own, even while the site plays others.
    EXPECT_FALSE(s->getPlayTimeByChannel(1, &date, &time));
    EXPECT_TRUE(s->getPlayTimeByChannel(0, &date, &time));
}

TEST(FileSiteBrokenFolder, DamagedFilesPlayWhatTheyHoldAndNothingCrashes)
{
    enum class Damage { CutInHalf, CutInsideTheHeader, GarbageInTheMiddle, Empty };
    struct Case {
        const char* name;
        Damage damage;
    };
    const Case cases[] = {
        {"cut in half", Damage::CutInHalf},
        {"cut inside the header", Damage::CutInsideTheHeader},
        {"garbage over the middle", Damage::GarbageInTheMiddle},
        {"empty", Damage::Empty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<WrittenFile> files;
        const QString folder = writeFolder(smallPlan(TestEnvironment::makeTempDir(QStringLiteral("damaged"))), &files);
        // The first file of channel 0 (09:30:00 to 09:30:10) is damaged; its second file is whole.
        const QString victim = filesOf(folder, 0, QStringLiteral("ssf")).front();
        QByteArray bytes = SourceFixtures::readBytes(victim);
        // Guarantees that each kind of damage really bites: 40 bytes is a true cut, half a file
        // still leaves at least 2048 bytes, and the overwritten third is over a thousand bytes
        // long.
        ASSERT_GT(bytes.size(), 4096);
        switch (c.damage) {
        case Damage::CutInHalf:
            bytes.truncate(bytes.size() / 2);
            break;
        case Damage::CutInsideTheHeader:
            bytes.truncate(40);
            break;
        case Damage::GarbageInTheMiddle: {
            // The fixed seed gives the same garbage in every run, so a failure can be repeated.
            std::mt19937 random(7);
            // Overwrites the middle third and leaves both ends as they were: in a file of 9000
            // bytes, bytes 3000 to 5999.
            for (int i = bytes.size() / 3; i < bytes.size() * 2 / 3; ++i)
                bytes[i] = static_cast<char>(random() & 0xFF);
            break;
        }
        case Damage::Empty:
            bytes.clear();
            break;
        }
        ASSERT_TRUE(SourceFixtures::writeBytes(victim, bytes));

        SiteProbe probe;
        SiteSession s(probe.folderParam(folder, kChannels, kDate, kStart));
        // Channel 0 is left out of the wait because its damaged first file may have nothing to
        // show here.
        ASSERT_TRUE(probe.waitForPictures({1, 2}, 3));
        // Into the damaged part, then into the whole file behind it.
        const size_t mark = probe.pictureMark();
        // The seek answers 0 even if channel 0 has no picture left at 09:30:07; the other two
        // channels must still deliver after it.
        ASSERT_EQ(s->requestTimeGoto(2024, 1, 15, 9, 30, 7, false), 0);
        ASSERT_TRUE(probe.waitForPictures({1, 2}, 3, mark));
        const size_t second = probe.pictureMark();
        ASSERT_EQ(s->requestTimeGoto(2024, 1, 15, 9, 30, 12, false), 0);
        // Waits for a stamp at or past the target, not just for a new picture, because one from
        // before the seek may still be handed over after the mark.
        ASSERT_TRUE(probe.waitFor([&] {
            for (const Picture& p : probe.picturesOf(0, second))
                if (p.stamp >= at(93012))
                    return true;
            return false;
        })) << "channel 0 plays on from its next file";
        ASSERT_TRUE(probe.waitForPictures({1, 2}, 3, second));
        // Covers the whole session, including the damaged stretch: what channel 0 did show must be
        // an intact image with a time inside the recording. The end is exclusive, and adding
        // seconds to an HHMMSS number holds only within the same minute.
        for (const Picture& p : probe.picturesOf(0)) {
            EXPECT_TRUE(p.rgbaOk);
            EXPECT_GE(p.stamp, at(kStart));
            EXPECT_LT(p.stamp, at(kStart + kSeconds));
        }
    }
}

TEST(FileSiteBrokenFolder, AFolderThatDoesNotExistOrHoldsNothingPlaysNothing)
{
    const QString empty = TestEnvironment::makeTempDir(QStringLiteral("empty"));
    QFile stray(empty + "/notes.txt");
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.write("not a recording");
    stray.close();
    for (const QString& path : {empty + "/gone", empty, QString()}) {
        SCOPED_TRACE(path.toStdString());
        SiteProbe probe;
        // Taken before the site exists, so the count after the inner block shows whether teardown
        // joined every thread.
        const int baseline = baselineThreads();
        {
            SiteSession s(probe.folderParam(path, kChannels, kDate, kStart));
            s.pollPlayTime();
            // The controls run with no source behind them; the test asks only that they return
            // without a crash or a hang.
            s->requestPBChangeSpeed(12, false);
            s->requestPBFFStep();
            s->requestPBBWStep();
            // An open site accepts the seek although there is nothing to play; a closed one
            // answers -1.
            EXPECT_EQ(s->requestTimeGoto(2024, 1, 15, 9, 30, 5, false), 0);
            s->requestPBContinue();
            int date = 0, time = 0;
            EXPECT_FALSE(s->getOldestRecordedTime(date, time));
            EXPECT_FALSE(s->getPlayTime(&date, &time));
            EXPECT_TRUE(s->getIsAllVideoClosed());
        }
        // Compared at once, without waiting, because teardown must have joined its threads before
        // it returns.
        EXPECT_EQ(threadCount(), baseline) << "teardown left a thread of the site running";
        EXPECT_TRUE(probe.pictures().empty());
    }
}

TEST(FileSiteBrokenFolder, OneFileOpensItsChannelAsTheTabOpensAFileItem)
{
    const QString folder = standardFolder();
    // The last file by name is the latest of channel 1.
    const QString file = filesOf(folder, 1, QStringLiteral("ssf")).back();
    SiteProbe probe;
    OPENSITEPARAM p = probe.folderParam(file, 1, kDate, 93012);
    // The channel keeps its own number when opened alone: bit 1 is set, giving 0b10, while the
    // count is 1, and its pictures arrive as channel 1, not 0.
    p.channelMask = 1ull << 1;
    p.channelCount = 1;
    p.snapShotCallback = nullptr;
    SiteSession s(p);
    ASSERT_TRUE(probe.waitForPictures({1}, 5));
    // Playback begins exactly at the requested 09:30:12, not at an earlier picture.
    EXPECT_EQ(probe.picturesOf(1).front().stamp, at(93012));
    EXPECT_TRUE(sawNothingOf(probe, 0));
    EXPECT_TRUE(sawNothingOf(probe, 2));
    EXPECT_TRUE(probe.notices().empty());
}
