// Record bars read from the day indexes of a backup folder.
#include "TimeTableWidgetFixture.h"

#include "BackupFolderWriter.h"
#include "IndexCache.h"
#include "TestEnvironment.h"
#include "Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

// Holds values copied from the view's items, so a result does not depend on items that a later
// read may replace.
struct Bar {
    int type;
    QDateTime start;
    QDateTime end;
};

} // namespace

// Each test puts index files into a temporary folder, hands that folder or a file in it to
// setCurSiteChannelInfo, and compares the bars and the day span that the view then holds. Passing
// a folder and passing a file are the two roads the tests speak of.
class TimeTableFolderTest : public TimeTableWidgetTest
{
protected:
    void SetUp() override
    {
        makeWidget();
        folder = TestEnvironment::makeTempDir(QStringLiteral("ttx"));
    }

    // A failed assertion ends only this helper. The test is marked as failed but carries on.
    void write(const QString& name, const QByteArray& bytes)
    {
        ASSERT_TRUE(writeBytes(folder + "/" + name, bytes)) << name.toStdString();
    }

    std::vector<Bar> bars() const
    {
        std::vector<Bar> out;
        for (const auto& item : view->mRecordDataList)
            out.push_back({item->type, item->startDateTime, item->endDateTime});
        return out;
    }

    // Order matters: bars are compared in the order in which the view stores them, which is the
    // order of reading and then of time within one index.
    void expectBars(const std::vector<Bar>& expected, const std::string& what = {}) const
    {
        const auto got = bars();
        ASSERT_EQ(got.size(), expected.size()) << what;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].type, expected[i].type) << what << " #" << i;
            EXPECT_EQ(got[i].start, expected[i].start) << what << " #" << i;
            EXPECT_EQ(got[i].end, expected[i].end) << what << " #" << i;
        }
    }

    // The span is one whole local day, with its end at 23:59:59 and not at the next midnight.
    void expectSpan(QDate day) const
    {
        QDateTime s, e;
        view->getStartEndTime(s, e);
        EXPECT_EQ(s, QDateTime(day, QTime(0, 0), Qt::LocalTime));
        EXPECT_EQ(e, QDateTime(day, QTime(23, 59, 59), Qt::LocalTime));
    }

    // Set anew for each test. Some tests replace it to get a folder with a special name or an
    // empty one for each case.
    QString folder;
};

TEST_F(TimeTableFolderTest, BarsOfTheChannelAndItsDay)
{
    // Minute 570 is 9 * 60 + 30, so minutes 570 to 572 become 09:30:00 to 09:32:59. The second
    // index carries channel 2 and must not show while channel 1 is selected.
    write("093000_01D.ttx", ttxBytes(20240614, 1, minutes({{570, 572, 1}, {600, 601, 2}})));
    write("093000_02D.ttx", ttxBytes(20240614, 2, minutes({{0, 10, 1}})));
    write("093000_01D.ssf", QByteArray(400, '\x11')); // the data file is not read
    widget->setCurSiteChannelInfo(folder, 1);

    expectBars({{1, localAt(2024, 6, 14, 9, 30), localAt(2024, 6, 14, 9, 32, 59)},
                {2, localAt(2024, 6, 14, 10, 0), localAt(2024, 6, 14, 10, 1, 59)}});
    EXPECT_EQ(widget->mSiteId, 0);
    EXPECT_EQ(widget->mFolderPath, folder);
    EXPECT_EQ(widget->mChannel, 1);
    EXPECT_EQ(widget->mRecordStart, localAt(2024, 6, 14));
    EXPECT_EQ(widget->mRecordEnd, localAt(2024, 6, 14, 23, 59, 59));
    expectSpan(QDate(2024, 6, 14));
    // The bars are drawn with the new span.
    QDateTime first, last;
    ASSERT_TRUE(view->getStartEndRecTime(first, last));
    // A width above 0 shows that the bars were laid out after the span had changed, not merely
    // stored.
    EXPECT_TRUE(view->mRecordDataList.front()->rect.width() > 0);

    // One opened file stands for the indexes of its folder.
    widget->setCurSiteChannelInfo(folder + "/093000_01D.ssf", 2);
    expectBars({{1, localAt(2024, 6, 14), localAt(2024, 6, 14, 0, 10, 59)}});
    // The path is kept as it was given, with the file name, although the bars come from the whole
    // folder.
    EXPECT_EQ(widget->mFolderPath, folder + "/093000_01D.ssf");
}

namespace {

// Small one-minute files from 09:30 on 2024-01-15, written with the indexes they should get.
FolderPlan smallPlanIn(const QString& root, int channels, int seconds)
{
    FolderPlan plan;
    plan.root = root;
    plan.channels = channels;
    // Stated in UTC, but the tests expect the same digits as local time, so 09:30 stays 09:30 in
    // whatever zone they run.
    plan.start = QDateTime(QDate(2024, 1, 15), QTime(9, 30, 0), Qt::UTC);
    plan.durationSeconds = seconds;
    plan.fileSeconds = 60;
    plan.width = 160;
    plan.height = 96;
    // Five frames a second with a key frame at every fifth gives each second a key frame.
    plan.fps = 5;
    plan.gop = 5;
    plan.bitrateKbps = 100;
    plan.clipSeconds = 1;
    plan.writeIndexes = true;
    return plan;
}

} // namespace

TEST_F(TimeTableFolderTest, FolderWrittenAsTheBackupToolDoes)
{
    // 150 seconds in files of 60 make three files for each channel, the last with 30 seconds. The
    // index counts in minutes, so that one still marks all of 09:32.
    FolderPlan plan = smallPlanIn(folder, 2, 150);
    plan.sameClipForAll = true;
    BackupFolderWriter writer;
    ASSERT_TRUE(writer.write(plan)) << writer.error().toStdString();
    const QString day = writer.siteFolder() + "/20240115";

    // Files of 09:30, 09:31 and 09:32, one minute each; the minutes are the wall clock's.
    const std::vector<Bar> expected = {
        {1, localAt(2024, 1, 15, 9, 30), localAt(2024, 1, 15, 9, 30, 59)},
        {1, localAt(2024, 1, 15, 9, 31), localAt(2024, 1, 15, 9, 31, 59)},
        {1, localAt(2024, 1, 15, 9, 32), localAt(2024, 1, 15, 9, 32, 59)},
    };
    widget->setCurSiteChannelInfo(day, 1);
    // The three minutes follow each other with the same type, yet stay three bars: each index is
    // turned into bars separately and nothing is joined across files.
    expectBars(expected, "folder");
    expectSpan(QDate(2024, 1, 15));

    // The loop ends with the last data file of channel 0. Which one it is does not matter, since a
    // file stands for all indexes of its folder.
    QString dataFile;
    for (const WrittenFile& f : writer.files())
        if (f.header.channel == 0)
            dataFile = f.path;
    ASSERT_FALSE(dataFile.isEmpty());
    widget->setCurSiteChannelInfo(dataFile, 0);
    expectBars(expected, "file");

    // A channel without recordings: no bars, today shown.
    widget->setCurSiteChannelInfo(day, 5);
    expectBars({});
    expectSpan(QDate::currentDate());
}

// A folder that could not be written has its indexes in the user's index cache: the bars are the
// same, on the folder road and on the file road.
TEST_F(TimeTableFolderTest, IndexesKeptInTheUsersCacheShowTheSameBars)
{
    // 90 seconds in files of 60 give two files, so two bars are expected.
    const FolderPlan plan = smallPlanIn(folder, 1, 90);
    BackupFolderWriter writer;
    ASSERT_TRUE(writer.write(plan)) << writer.error().toStdString();
    const QString day = writer.siteFolder() + "/20240115";
    for (const WrittenFile& f : writer.files()) {
        // Dropping the last three letters keeps the dot, so the data file's name turns into that
        // of the index beside it.
        const QString beside = f.path.left(f.path.size() - 3) + "ttx";
        const QString cached = IndexCache::cachedPathFor(f.path);
        // The rename does not create folders, so the target folder has to exist first. It also
        // leaves no index beside the data file, so bars can only come from the cache.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(cached).absolutePath()));
        ASSERT_TRUE(QFile::rename(beside, cached));
        // Stamping comes after the move because it works on the cached file. It ties that index to
        // the state of its data file.
        ASSERT_TRUE(IndexCache::stamp(cached, QFileInfo(f.path)));
    }
    const std::vector<Bar> expected = {
        {1, localAt(2024, 1, 15, 9, 30), localAt(2024, 1, 15, 9, 30, 59)},
        {1, localAt(2024, 1, 15, 9, 31), localAt(2024, 1, 15, 9, 31, 59)},
    };
    widget->setCurSiteChannelInfo(day, 0);
    expectBars(expected, "folder");
    widget->setCurSiteChannelInfo(writer.files().front().path, 0);
    expectBars(expected, "file");
}

TEST_F(TimeTableFolderTest, SameFolderAndChannelAgainReadNothing)
{
    write("a.ttx", ttxBytes(20240614, 0, minutes({{60, 61, 1}})));
    widget->setCurSiteChannelInfo(folder, 0);
    ASSERT_EQ(bars().size(), 1u);

    // The periodic refresh hands the same pair again: nothing is read, the site stays the folder.
    write("a.ttx", ttxBytes(20240614, 0, minutes({{60, 61, 1}, {70, 71, 2}})));
    widget->setCurSiteChannelInfo(folder, 0);
    // The file on disk now holds two bars. Still seeing one proves that the second call did not
    // read it.
    EXPECT_EQ(bars().size(), 1u);
    EXPECT_EQ(widget->mSiteId, 0);
    widget->timeTableRecUpdate();
    EXPECT_EQ(bars().size(), 1u);

    // Another channel, or the same one after the view was cleared, reads again.
    widget->setCurSiteChannelInfo(folder, 3);
    // Channel 3 has no index here, so the bars go. Switching back to channel 0 then reads the
    // rewritten file and finds both bars.
    EXPECT_EQ(bars().size(), 0u);
    widget->setCurSiteChannelInfo(folder, 0);
    EXPECT_EQ(bars().size(), 2u);
    write("a.ttx", ttxBytes(20240614, 0, minutes({{80, 80, 3}})));
    // The folder and channel stay the same, so it is the clearing alone that makes the next call
    // read again. Minute 80 is 01:20.
    view->clear();
    widget->setCurSiteChannelInfo(folder, 0);
    expectBars({{3, localAt(2024, 6, 14, 1, 20), localAt(2024, 6, 14, 1, 20, 59)}});
}

TEST_F(TimeTableFolderTest, IndexesOfOtherChannelsAndEmptyOnesAddNothing)
{
    write("ch0.ttx", ttxBytes(20240614, 0, minutes({{0, 0, 1}})));
    // The last argument sets the number of entries to 0. The minute bytes do mark a recording, but
    // an index without entries is passed over.
    write("ch1_empty.ttx", ttxBytes(20240614, 1, minutes({{1, 1, 1}}), 0));
    // The ending is matched without regard to case.
    write("CH1.TTX", ttxBytes(20240614, 1, minutes({{2, 2, 2}})));
    write("ch1.ttx.copy", ttxBytes(20240614, 1, minutes({{3, 3, 3}}))); // names holding ".ttx" count
    // The bytes are a valid index for the right channel, so only the name can keep this file out.
    write("ch1.dat", ttxBytes(20240614, 1, minutes({{4, 4, 4}})));
    ASSERT_TRUE(QDir(folder).mkpath("sub"));
    ASSERT_TRUE(writeBytes(folder + "/sub/ch1.ttx", ttxBytes(20240614, 1, minutes({{5, 5, 5}})))); // not entered
    widget->setCurSiteChannelInfo(folder, 1);
    expectBars({{2, localAt(2024, 6, 14, 0, 2), localAt(2024, 6, 14, 0, 2, 59)},
                {3, localAt(2024, 6, 14, 0, 3), localAt(2024, 6, 14, 0, 3, 59)}});
}

TEST_F(TimeTableFolderTest, TwoDaysShowBothAndTheSpanOfTheLastRead)
{
    // The leading digits decide the order in which the files are read, on which the span depends.
    write("1_day1.ttx", ttxBytes(20240614, 0, minutes({{600, 600, 1}})));
    write("2_day2.ttx", ttxBytes(20240615, 0, minutes({{720, 720, 2}})));
    widget->setCurSiteChannelInfo(folder, 0);
    expectBars({{1, localAt(2024, 6, 14, 10), localAt(2024, 6, 14, 10, 0, 59)},
                {2, localAt(2024, 6, 15, 12), localAt(2024, 6, 15, 12, 0, 59)}});
    // The span is that of 15 June alone and does not stretch over both days, so the bar of 14 June
    // is kept in the list but lies outside it.
    expectSpan(QDate(2024, 6, 15));
    EXPECT_EQ(widget->mRecordStart, localAt(2024, 6, 15));
}

TEST_F(TimeTableFolderTest, BrokenIndexesShowNothingOfThemselves)
{
    const QByteArray good = ttxBytes(20240614, 1, minutes({{600, 601, 1}}), 2);
    QByteArray hugeCount = good;
    // In this index the count takes the four bytes from offset 1482, lowest byte first. 0x81,
    // 0x51, 0x01 make 0x15181, which is 86401, one more than the seconds of a day.
    hugeCount[1479 + 3] = '\x81';
    hugeCount[1479 + 4] = '\x51';
    hugeCount[1479 + 5] = '\x01'; // 86401 entries declared
    QByteArray allOnes = ttxBytes(20240614, 1, minutes({{0, 1439, 1}}), 1);
    // Four bytes of 0xff are -1 as a signed number and 4294967295 as an unsigned one. Neither may
    // lead to a read past the end.
    allOnes[1479 + 3] = '\xff';
    allOnes[1479 + 4] = '\xff';
    allOnes[1479 + 5] = '\xff';
    allOnes[1479 + 6] = '\xff';
    // A name of 255 bytes moves the count further back, so a file cut at 1683 bytes ends before
    // it.
    QByteArray longName = ttxBytes(20240614, 1, minutes({{0, 5, 1}}), 1, QByteArray(255, 'n'));
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"shorter than date, channel and name length", good.left(5)},
        {"cut in the minute types", good.left(1000)},
        {"one byte short of the count", good.left(1482 + 3)},
        {"entry table cut", good.left(good.size() - 3)},
        {"more entries than a day has", hugeCount},
        {"count field all ones", allOnes},
        {"long name, file cut before the count", longName.left(1483 + 200)},
        {"no valid date", ttxBytes(20241340, 1, minutes({{0, 5, 1}}))},
        {"date zero", ttxBytes(0, 1, minutes({{0, 5, 1}}))},
        {"random bytes", QByteArray(3000, '\x5a')},
    };
    const std::vector<Bar> goodBars = {{1, localAt(2024, 6, 14, 10), localAt(2024, 6, 14, 10, 1, 59)}};
    for (const auto& c : cases) {
        // Alone: no bars and today's span; beside a good index: the good one's bars and day.
        // The broken file is named to be read last.
        folder = TestEnvironment::makeTempDir(QStringLiteral("broken"));
        write("z_broken.ttx", c.bytes);
        // Clearing the view makes the next call read the folder whatever was shown before.
        view->clear();
        widget->setCurSiteChannelInfo(folder, 1);
        expectBars({}, c.what);
        expectSpan(QDate::currentDate());

        write("a_good.ttx", good);
        // Needed here, because the folder and channel are the same as in the first half of the
        // case. Without it the call would be taken for a repeat and the good index would stay
        // unread.
        view->clear();
        widget->setCurSiteChannelInfo(folder, 1);
        expectBars(goodBars, c.what);
        // The broken file comes last in reading order, and the span of the last index read wins.
        // That it stays on 14 June shows that a broken index leaves the span alone.
        expectSpan(QDate(2024, 6, 14));
    }
}

TEST_F(TimeTableFolderTest, EntriesThatAreNoFilesAreNotOpened)
{
    write("a_good.ttx", ttxBytes(20240614, 1, minutes({{600, 601, 1}})));
    // All three extra names end in .ttx, so the name check lets them through and only the kind of
    // entry can rule them out.
    ASSERT_TRUE(QDir(folder).mkpath("dir.ttx"));
    // Opening a pipe for reading would wait for a writer for ever.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + "/pipe.ttx").constData(), 0600), 0);
    // The target does not exist, so the link is listed but cannot be opened.
    ASSERT_TRUE(QFile::link(folder + "/gone", folder + "/dangling.ttx"));
    widget->setCurSiteChannelInfo(folder, 1);
    expectBars({{1, localAt(2024, 6, 14, 10), localAt(2024, 6, 14, 10, 1, 59)}});
}

TEST_F(TimeTableFolderTest, UnreadableIndexIsSkipped)
{
    // The superuser can read a file whatever its mode, so the test needs a way to run as an
    // ordinary user.
    REQUIRE_UNPRIVILEGED();
    write("a_good.ttx", ttxBytes(20240614, 1, minutes({{600, 601, 1}})));
    write("b_locked.ttx", ttxBytes(20240615, 1, minutes({{0, 1, 2}})));
    ASSERT_TRUE(Unprivileged::chmodPath(folder + "/b_locked.ttx", 0));
    // The folder and the way to it are opened up for the other user. Otherwise the good index
    // could not be reached either and the test would prove nothing.
    Unprivileged::openUp(folder);
    ASSERT_TRUE(Unprivileged::chmodPath(folder, 0755));
    {
        // The rights are given up just for this block and return when the object is destroyed,
        // before the results are checked.
        Unprivileged nobody;
        widget->setCurSiteChannelInfo(folder, 1);
    }
    expectBars({{1, localAt(2024, 6, 14, 10), localAt(2024, 6, 14, 10, 1, 59)}});
    // The locked index is for 15 June and comes second by name, so a span of 14 June shows that it
    // had no effect.
    expectSpan(QDate(2024, 6, 14));
}

TEST_F(TimeTableFolderTest, MissingPathDropsTheBarsAndKeepsTheSpan)
{
    write("a.ttx", ttxBytes(20240614, 0, minutes({{0, 0, 1}})));
    // A good folder is read first, so that there are bars to drop and a span to keep.
    widget->setCurSiteChannelInfo(folder, 0);
    ASSERT_EQ(bars().size(), 1u);
    const struct {
        const char* what;
        QString path;
    } cases[] = {
        {"missing folder", folder + "/nowhere"},
        {"missing file", folder + "/nowhere/x.ssf"},
        {"empty path", QString()},
    };
    for (const auto& c : cases) {
        widget->setCurSiteChannelInfo(c.path, 0);
        expectBars({}, c.what);
        // This differs from a folder without a usable index, where the view falls back to today.
        expectSpan(QDate(2024, 6, 14));
        EXPECT_EQ(widget->mSiteId, 0) << c.what;
    }
}

TEST_F(TimeTableFolderTest, FileRoadReadsIndexFilesOnlyWhateverTheFolderIsCalled)
{
    // The folder's own name contains .ttx. A check against the full path instead of the file name
    // would take every file in it for an index.
    folder = TestEnvironment::makeTempDir(QStringLiteral("rec.ttx.d"));
    write("a.ssf", QByteArray(400, '\x11'));
    write("a.ttx", ttxBytes(20240614, 0, minutes({{600, 600, 1}})));
    // Laid out like an index but not named as one.
    write("notes.dat", ttxBytes(20240614, 0, minutes({{700, 700, 2}})));
    widget->setCurSiteChannelInfo(folder + "/a.ssf", 0);
    // If notes.dat were read, a second bar of type 2 would appear at minute 700, which is 11:40.
    expectBars({{1, localAt(2024, 6, 14, 10), localAt(2024, 6, 14, 10, 0, 59)}});
}

TEST_F(TimeTableFolderTest, DaylightSavingDaysOnBothRoads)
{
    // Set before the first localAt call, and in force while the widget reads, so that both sides
    // use the same zone.
    ZoneGuard zone(kEuropeZone);
    write("a.ssf", QByteArray(400, '\x11'));
    write("spring.ttx", ttxBytes(20240331, 0, minutes({{0, 1439, 1}})));
    write("spring_late.ttx", ttxBytes(20240331, 1, minutes({{1380, 1439, 2}})));
    write("autumn.ttx", ttxBytes(20241027, 2, minutes({{0, 1439, 1}})));
    // Three hours after midnight is 02:00 for the second time, where the bar of the autumn day is
    // split in two.
    const QDateTime autumnChange = localAt(2024, 10, 27).addSecs(3 * 3600);
    const struct {
        int channel;
        std::vector<Bar> bars;
    } cases[] = {
        {0, {{1, localAt(2024, 3, 31), localAt(2024, 3, 31, 23, 59, 59)}}},
        {1, {{2, localAt(2024, 3, 31, 23), localAt(2024, 3, 31, 23, 59, 59)}}},
        {2, {{1, localAt(2024, 10, 27), autumnChange.addSecs(-1)}, {1, autumnChange, localAt(2024, 10, 27, 23, 59, 59)}}},
    };
    for (const auto& c : cases) {
        widget->setCurSiteChannelInfo(folder, c.channel);
        expectBars(c.bars, "folder " + std::to_string(c.channel));
        // The data file belongs to none of the channels in particular. It only names the folder,
        // so one file serves all three cases. Its path differs from the folder's, so the indexes
        // are read again and not taken as a repeat.
        widget->setCurSiteChannelInfo(folder + "/a.ssf", c.channel);
        expectBars(c.bars, "file " + std::to_string(c.channel));
    }
}
