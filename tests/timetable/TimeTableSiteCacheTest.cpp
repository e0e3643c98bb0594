// Record bars from a site's cache of per-minute record types, written by hand into the test
// run's home folder.
#include "TimeTableWidgetFixture.h"

#include "UCTimeTableSiteCache.h"

#include <QLockFile>

#include <limits>
#include <vector>

namespace {

// A record bar by value. The view's lists hold pointers, so comparing them directly would compare
// addresses and not type and times.
struct Bar
{
    int type;
    QDateTime start;
    QDateTime end;
    bool operator==(const Bar& o) const { return type == o.type && start == o.start && end == o.end; }
};

// Lets a failed comparison print its bars readably. It has to stay in the namespace of Bar, where
// argument-dependent lookup finds it from inside gtest.
std::ostream& operator<<(std::ostream& os, const Bar& b)
{
    return os << b.type << " " << b.start.toString(Qt::ISODate).toStdString() << ".."
              << b.end.toString(Qt::ISODate).toStdString();
}

// Copies the bars out in list order, so the comparisons check the order as well, and later changes
// to the view don't reach the copy.
template <class List>
std::vector<Bar> barsOf(const List& list)
{
    std::vector<Bar> out;
    for (const auto& item : list)
        out.push_back(Bar{item->type, item->startDateTime, item->endDateTime});
    return out;
}

// Writes each number lowest byte first on any host: 20240306 becomes B2 D7 34 01. The cast to
// unsigned keeps the shift well defined for negative values.
QByteArray le32(std::initializer_list<qint32> values)
{
    QByteArray b;
    for (qint32 v : values)
        for (int i = 0; i < 4; ++i)
            b.append(static_cast<char>((static_cast<quint32>(v) >> (8 * i)) & 0xFF));
    return b;
}

} // namespace

// Starts each test with one site, id 7 with two channels, an empty cache folder and a view of
// three days. A test writes a global file, which gives the cached span, and day files with one
// byte per minute, then calls changeFocus and reads the bars back from the view's two lists.
class SiteCacheTest : public TimeTableWidgetTest
{
protected:
    static constexpr const char* kMac = "00:1A:2B:3C:4D:5E";

    void SetUp() override
    {
        // A static that one test lowers; without this the short wait would leak into the tests
        // that run after it.
        UCTimeTableSiteCache::lockWaitMs = 5000;
        // Files and database rows outlive a test on disk, so both are cleared here. The folder
        // must exist before the widget is built, because the widget opens its site database in it.
        QDir(QDir::homePath() + "/" + appName + "/cache").removeRecursively();
        QDir().mkpath(QDir::homePath() + "/" + appName);
        makeWidget();
        widget->mDBManager.db.execDML("delete from sites;");
        addSite(7, kMac, 2);
        // Three days shown: 6 to 8 March 2024.
        view->reset(localAt(2024, 3, 6), localAt(2024, 3, 8, 23, 59, 59), true);
    }

    // The mac decides which cache folder is read, and the channel count how many channels are
    // merged into the list for the whole site.
    void addSite(long long id, const char* mac, long long channels)
    {
        CppSQLite3Statement s =
            widget->mDBManager.db.compileStatement("insert into sites(id, name, mac, totalcamera) values(?, ?, ?, ?);");
        s.bind(1, id);
        s.bind(2, "site");
        s.bind(3, mac);
        s.bind(4, channels);
        s.execDML();
    }

    // Colons become underscores, so the default site lies in 00_1A_2B_3C_4D_5E. The folder is
    // created on the way, which lets callers write or lock files in it at once.
    static QString cacheDir(const QString& mac = kMac)
    {
        QString name = mac;
        name.replace(':', '_');
        const QString dir = QDir::homePath() + "/" + appName + "/cache/" + name;
        QDir().mkpath(dir);
        return dir;
    }

    static void writeGlobal(const QByteArray& bytes, const QString& mac = kMac)
    {
        // A failed ASSERT leaves only this helper; the test is marked as failed but runs on.
        ASSERT_TRUE(writeBytes(cacheDir(mac) + "/global", bytes));
    }
    // Dates are decimal yyyymmdd and times hhmmss, so 235959 is the last second of a day and 0 is
    // midnight.
    static void writeGlobal(qint32 startDate, qint32 startTime, qint32 endDate, qint32 endTime)
    {
        writeGlobal(le32({startDate, startTime, endDate, endTime}));
    }
    // The name is the channel and the date without padding, as in 12_20240307.
    static void writeDay(int channel, qint32 date, const QByteArray& types, const QString& mac = kMac)
    {
        ASSERT_TRUE(writeBytes(cacheDir(mac) + QString("/%1_%2").arg(channel).arg(date), types));
    }

    // Bars of the focused channel alone; allBars below holds the bars merged over the channels of
    // the site.
    std::vector<Bar> channelBars() const { return barsOf(view->mRecordDataList); }
    std::vector<Bar> allBars() const { return barsOf(view->mAllRecordDataList); }
};

TEST_F(SiteCacheTest, MiddleDayOfAThreeDaySpanForATwoDigitChannel)
{
    // Channels count from 0, so 13 is the smallest total that includes channel 12.
    widget->mDBManager.db.execDML("update sites set totalcamera = 13 where id = 7;");
    writeGlobal(20240301, 0, 20240310, 235959);
    // Minute 600 is 10:00 and 659 is 10:59. A bar ends with the last second of its last minute,
    // hence 10:59:59 below.
    writeDay(12, 20240307, minutes({{600, 659, 2}, {700, 719, 1}}));
    EXPECT_EQ(UCTimeTableSiteCache::dayFileName(12, QDate(2024, 3, 7)), QStringLiteral("12_20240307"));

    // The last two arguments are append and force.
    EXPECT_TRUE(widget->changeFocus(7, 12, false, false));
    EXPECT_EQ(widget->mSiteId, 7);
    EXPECT_EQ(widget->mChannel, 12);
    const std::vector<Bar> want{{2, localAt(2024, 3, 7, 10), localAt(2024, 3, 7, 10, 59, 59)},
                                {1, localAt(2024, 3, 7, 11, 40), localAt(2024, 3, 7, 11, 59, 59)}};
    EXPECT_EQ(channelBars(), want);
    EXPECT_EQ(allBars(), want); // the only channel with a file
    QDateTime s, e;
    // Loading bars must not move the span the view shows.
    view->getStartEndTime(s, e);
    EXPECT_EQ(s, localAt(2024, 3, 6));
    EXPECT_EQ(e, localAt(2024, 3, 8, 23, 59, 59));

    // The same site and channel again read nothing; force reads.
    writeDay(12, 20240306, minutes({{0, 9, 3}}));
    EXPECT_TRUE(widget->changeFocus(7, 12, false, false));
    EXPECT_EQ(channelBars().size(), 2u);
    EXPECT_TRUE(widget->changeFocus(7, 12, false, true));
    EXPECT_EQ(channelBars().size(), 3u);
}

TEST_F(SiteCacheTest, MergedChannelsKeepTheGreaterSignedType)
{
    writeGlobal(20240301, 0, 20240310, 235959);
    // Minute 60: 1 and 2; minute 120: 0x81 and 1 (0x81 is negative); minute 180: 0x81 alone.
    QByteArray c0 = minutes({{60, 60, 1}, {120, 120, 0x81}, {180, 180, 0x81}});
    // Minutes left at zero take part in the comparison too: at minute 180 this channel's 0 beats
    // the negative 0x81 of channel 0, so the merged list has no bar there.
    QByteArray c1 = minutes({{60, 60, 2}, {120, 120, 1}});
    writeDay(0, 20240306, c0);
    writeDay(1, 20240306, c1);
    ASSERT_TRUE(widget->changeFocus(7, 0, false, true));
    const std::vector<Bar> want{{2, localAt(2024, 3, 6, 1), localAt(2024, 3, 6, 1, 0, 59)},
                                {1, localAt(2024, 3, 6, 2), localAt(2024, 3, 6, 2, 0, 59)}};
    EXPECT_EQ(allBars(), want);
    EXPECT_EQ(channelBars().size(), 3u); // channel 0 alone keeps its own types
}

TEST_F(SiteCacheTest, BarsStopAtTheCachedEnd)
{
    // The cached span ends on 7 March at 12:00. Minutes 600 to 799 would reach 13:19:59, so the
    // bar has to be cut, and the file of 8 March lies wholly behind the end.
    writeGlobal(20240301, 0, 20240307, 120000);
    writeDay(0, 20240307, minutes({{600, 799, 1}}));
    writeDay(0, 20240308, minutes({{0, 59, 1}}));
    ASSERT_TRUE(widget->changeFocus(7, 0, false, true));
    ASSERT_EQ(channelBars().size(), 1u);
    EXPECT_EQ(channelBars()[0].start, localAt(2024, 3, 7, 10));
    // The upper bound leaves open whether the minute that starts at 12:00 is still drawn.
    EXPECT_LE(channelBars()[0].end, localAt(2024, 3, 7, 12, 0, 59));
}

TEST_F(SiteCacheTest, AppendReplacesOnlyTheCachedEndDay)
{
    writeGlobal(20240301, 0, 20240307, 235959);
    writeDay(0, 20240306, minutes({{0, 9, 1}}));
    writeDay(0, 20240307, minutes({{0, 9, 2}}));
    ASSERT_TRUE(widget->changeFocus(7, 0, false, true));
    ASSERT_EQ(channelBars().size(), 2u);

    writeDay(0, 20240307, minutes({{100, 119, 3}}));
    // Append reads again although site and channel are unchanged and force is off. It starts at
    // the cached end day, 7 March, so the bar of the 6th stays and that of the 7th is replaced,
    // not doubled.
    ASSERT_TRUE(widget->changeFocus(7, 0, true, false));
    const std::vector<Bar> want{{1, localAt(2024, 3, 6, 0), localAt(2024, 3, 6, 0, 9, 59)},
                                {3, localAt(2024, 3, 7, 1, 40), localAt(2024, 3, 7, 1, 59, 59)}};
    EXPECT_EQ(channelBars(), want);
    ASSERT_EQ(allBars().size(), 2u);
    EXPECT_EQ(allBars()[1].type, 3);
}

TEST_F(SiteCacheTest, MissingOrInvalidGlobalFileAndMissingSite)
{
    // Old bars of the channel, to see what is dropped.
    auto seed = [this]() {
        view->appendRecordDataList(new RecordDataItem{1, localAt(2024, 3, 6, 1), localAt(2024, 3, 6, 2), {}});
    };

    seed();
    EXPECT_FALSE(widget->changeFocus(99, 0, false, true)); // no such site
    EXPECT_TRUE(channelBars().empty());

    seed();
    EXPECT_FALSE(widget->changeFocus(7, 0, false, true)); // no global file
    EXPECT_TRUE(channelBars().empty());
    // Without a global file the call reports failure but the site stays selected, unlike the
    // unusable files below.
    EXPECT_EQ(widget->mSiteId, 7);

    struct Case
    {
        const char* name;
        QByteArray global;
    };
    // Here the file exists but gives no usable span. The call then returns true, clears both lists
    // and, through the cleared view, resets the site id.
    const Case cases[] = {
        {"end a day before start", le32({20240307, 0, 20240306, 235959})},
        {"zero start date", le32({0, 0, 20240306, 235959})},
        {"zero end date", le32({20240301, 0, 0, 0})},
        {"15 bytes", le32({20240301, 0, 20240310, 235959}).left(15)},
        {"empty", QByteArray()},
        {"end time out of range", le32({20240301, 0, 20240310, 999999})},
        {"no such month", le32({20241301, 0, 20241310, 0})},
    };
    // A good day file inside the view, so an empty result can only come from the global file.
    writeDay(0, 20240306, minutes({{0, 9, 1}}));
    for (const Case& c : cases) {
        writeGlobal(c.global);
        // The pass before left -1 here, which would make the check at the end of the loop
        // meaningless.
        widget->mSiteId = 7;
        seed();
        view->appendAllRecordDataList(new RecordDataItem{1, localAt(2024, 3, 6, 1), localAt(2024, 3, 6, 2), {}});
        EXPECT_TRUE(widget->changeFocus(7, 0, false, true)) << c.name;
        EXPECT_TRUE(channelBars().empty()) << c.name;
        EXPECT_TRUE(allBars().empty()) << c.name;
        EXPECT_EQ(widget->mSiteId, -1) << c.name; // the cleared view made it forget
    }
}

TEST_F(SiteCacheTest, DamagedCacheFilesShowNothing)
{
    writeGlobal(20240301, 0, 20240310, 235959);
    struct Case
    {
        const char* name;
        std::function<void()> make;
        size_t bars;
    };
    const QString dir = cacheDir();
    // A day needs its full 1440 bytes: one byte less shows nothing, while in a longer file the
    // bytes after the first 1440 are ignored, so the run of 2s adds no bar.
    const Case cases[] = {
        {"1439 bytes", [] { writeDay(0, 20240306, minutes({{0, 9, 1}}).left(1439)); }, 0},
        {"empty", [] { writeDay(0, 20240306, QByteArray()); }, 0},
        {"a folder", [dir] { QDir().mkpath(dir + "/0_20240306"); }, 0},
        {"longer than a day", [] { writeDay(0, 20240306, minutes({{0, 9, 1}}) + QByteArray(5000, 2)); }, 1},
        {"leading zero in the name", [dir] { writeBytes(dir + "/00_20240306", minutes({{0, 9, 1}})); }, 0},
    };
    for (const Case& c : cases) {
        // An earlier case may have left a folder or a file under this name, and each kind needs
        // its own way of removal.
        QDir(dir + "/0_20240306").removeRecursively();
        QFile::remove(dir + "/0_20240306");
        QFile::remove(dir + "/00_20240306");
        c.make();
        EXPECT_TRUE(widget->changeFocus(7, 0, false, true)) << c.name;
        EXPECT_EQ(channelBars().size(), c.bars) << c.name;
        EXPECT_EQ(allBars().size(), c.bars) << c.name;
    }

    // A global file that is a folder reads as missing.
    QFile::remove(dir + "/global");
    QDir().mkpath(dir + "/global");
    EXPECT_FALSE(widget->changeFocus(7, 0, false, true));
}

TEST_F(SiteCacheTest, SiteRowsCannotLeadOutOfTheCache)
{
    // A cache placed where "../.." would lead from the cache folder.
    const QString outside = QDir::homePath() + "/" + appName;
    // Usable files on purpose: if the path were followed, a bar would appear and the checks below
    // would fail.
    writeBytes(outside + "/global", le32({20240301, 0, 20240310, 235959}));
    writeBytes(outside + "/0_20240306", minutes({{0, 9, 1}}));
    for (const char* mac : {"..", ".", "../..", "a/../..", ""}) {
        widget->mDBManager.db.execDML("delete from sites;");
        addSite(7, mac, 1);
        EXPECT_FALSE(widget->changeFocus(7, 0, false, true)) << mac;
        EXPECT_TRUE(channelBars().empty()) << mac;
        EXPECT_TRUE(allBars().empty()) << mac;
    }
    // SetUp empties only the cache folder, so these two would stay behind for later tests.
    QFile::remove(outside + "/global");
    QFile::remove(outside + "/0_20240306");
}

TEST_F(SiteCacheTest, HugeChannelCountAndSpanAreBounded)
{
    widget->mDBManager.db.execDML("update sites set totalcamera = 2000000000 where id = 7;");
    // The span starts in the year 1000. Together with two thousand million channels, trying every
    // possible day file would not end in reasonable time, so finishing at all is part of the
    // check.
    writeGlobal(10000101, 0, 20240310, 235959);
    writeDay(3, 20240306, minutes({{0, 9, 1}}));
    // Append walks from the cached end day, a long way before the view's end.
    view->reset(localAt(2024, 3, 6), localAt(2028, 12, 31, 23, 59, 59), true);
    widget->mSiteId = -1;
    EXPECT_TRUE(widget->changeFocus(7, 0, false, true));
    // Channel 3 has the only file, so its bar is in the merged list while the focused channel 0
    // stays empty.
    EXPECT_EQ(allBars().size(), 1u);
    EXPECT_TRUE(channelBars().empty());
}

TEST_F(SiteCacheTest, ALockedFileIsLeftUnread)
{
    writeGlobal(20240301, 0, 20240310, 235959);
    writeDay(0, 20240306, minutes({{0, 9, 1}}));
    writeDay(0, 20240307, minutes({{0, 9, 1}}));
    // Shortens the wait for a held lock from 5 seconds, so the refusals below come quickly.
    UCTimeTableSiteCache::lockWaitMs = 20;
    {
        // The lock lies beside the data file, under its name with _locker added. The braces end
        // its life, which releases it before the next step.
        QLockFile held(cacheDir() + "/0_20240306_locker");
        ASSERT_TRUE(held.tryLock(0));
        // A locked day is skipped and the rest is still read; a locked global file, further down,
        // fails the whole call.
        EXPECT_TRUE(widget->changeFocus(7, 0, false, true));
        EXPECT_EQ(channelBars().size(), 1u);
        EXPECT_EQ(channelBars()[0].start, localAt(2024, 3, 7));
    }
    {
        QLockFile held(cacheDir() + "/global_locker");
        ASSERT_TRUE(held.tryLock(0));
        EXPECT_FALSE(widget->changeFocus(7, 0, false, true));
    }
    // Released: both days, and no lock file left behind.
    EXPECT_TRUE(widget->changeFocus(7, 0, false, true));
    EXPECT_EQ(channelBars().size(), 2u);
    EXPECT_FALSE(QFile::exists(cacheDir() + "/global_locker"));
    EXPECT_FALSE(QFile::exists(cacheDir() + "/0_20240306_locker"));
}

TEST_F(SiteCacheTest, ViewAllShowsTheCachedSpan)
{
    // The player's site ids have no row: nothing happens.
    widget->mSiteId = 0;
    widget->viewAll();
    EXPECT_FALSE(widget->mCacheStart.isValid());

    // A site without a global file yet: the view keeps its span.
    widget->mSiteId = 7;
    widget->viewAll();
    EXPECT_FALSE(widget->mCacheStart.isValid());
    QDateTime s0, e0;
    view->getStartEndTime(s0, e0);
    EXPECT_EQ(s0, localAt(2024, 3, 6));
    EXPECT_EQ(e0, localAt(2024, 3, 8, 23, 59, 59));

    writeGlobal(20240302, 101010, 20240305, 200000);
    writeDay(0, 20240303, minutes({{0, 9, 1}}));
    ASSERT_TRUE(widget->changeFocus(7, 0, false, true));
    widget->viewAll();
    // The cached span keeps its exact times, while the view is widened to whole days: 2 March
    // 00:00 to 5 March 23:59:59.
    EXPECT_EQ(widget->mCacheStart, localAt(2024, 3, 2, 10, 10, 10));
    EXPECT_EQ(widget->mCacheEnd, localAt(2024, 3, 5, 20));
    QDateTime s, e;
    view->getStartEndTime(s, e);
    EXPECT_EQ(s, localAt(2024, 3, 2));
    EXPECT_EQ(e, localAt(2024, 3, 5, 23, 59, 59));
    EXPECT_EQ(channelBars().size(), 1u);

    // A damaged global file keeps the span read before.
    writeGlobal(QByteArray("xx"));
    // Selects the site again, so that the call does reach the damaged file.
    widget->mSiteId = 7;
    widget->viewAll();
    EXPECT_EQ(widget->mCacheStart, localAt(2024, 3, 2, 10, 10, 10));
}
