// The whole road of a scheduled backup against the recorder simulator: which files a schedule
// copies, where they go, what the schedule row records, and what later runs and listings do.
#include "EngineFixture.h"

namespace {

constexpr int SUN = 20240114, MON = 20240115, TUE = 20240116;

// Files of a MiB and more: on a loaded machine their copies take many times longer than the
// listings and row updates that the other waits cover.
constexpr int COPIES_MS = 120000;

uint32_t hours(std::initializer_list<int> list)
{
    uint32_t m = 0;
    for (int h : list)
        m |= 1u << h;
    return m;
}

} // namespace

class ScheduleRoad : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        // Channels 0 and 1 are scheduled on Monday and Tuesday; Monday only from 08:00 to
        // 11:59, Tuesday all day but 13:00 to 13:59.
        wanted.push_back(&addRecording(0, MON, 83000, true, MIB + 200000));
        wanted.push_back(&addRecording(1, MON, 90000, true, MIB));   // the smallest copied
        addRecording(1, MON, 100000, true, MIB - 1);                 // too small
        addRecording(0, MON, 75959, true, MIB + 1000);                // 07:59:59, hour not set
        addRecording(2, MON, 83000, true, MIB + 3000);                // channel not scheduled
        addRecording(0, SUN, 120000, true, MIB + 4000);               // before the start date
        wanted.push_back(&addRecording(1, TUE, 90000, false, MIB + 5000));
        wanted.push_back(&addRecording(0, TUE, 120000, true, MIB + 6000));
        wanted.push_back(&addRecording(1, TUE, 123000, true, MIB + 7000));
        // The recorder's latest file starts 13:30 on Tuesday: a file must start an hour before
        // that to be copied, so 12:31 waits for the recording to go on.
        waiting = &addRecording(1, TUE, 123100, true, MIB + 8000);
        addRecording(0, TUE, 133000, true, MIB + 9000);               // hour 13 not set

        startSimulator();
        siteId = addSite("Lobby");
        SCHEDULE_DB_ITEM s = schedule(siteId, MON, TUE, 0x3);
        s.monmask = hours({8, 9, 10, 11});
        s.tuemask = ALL_HOURS & ~hours({13});
        saveSchedule(s);
    }

    // Requests of one listing: two channels, two days.
    static constexpr std::size_t LISTING = 4;

    std::vector<const Recording*> wanted;
    const Recording* waiting = nullptr;
    long long siteId = 0;
};

TEST_F(ScheduleRoad, CopiesWhatTheScheduleSelectsRecordsItAndCopiesOnlyWhatIsNewLater)
{
    const QString folder = siteFolder("Lobby");
    startEngine(fastParam());
    manager->addScheduleList(int(siteId));

    ASSERT_TRUE(waitFor([&] { return allCopied(folder, wanted); }, COPIES_MS))
        << "copies did not arrive; " << requestSummary();
    // A few more listings and checks pass: nothing else is copied, the waiting file included.
    ASSERT_TRUE(waitForListings(LISTING, 3));
    EXPECT_EQ(filesUnder(backupRoot).size(), wanted.size());
    EXPECT_EQ(filesUnder(folder), pathsOf(wanted));

    // The row names a copied file of Monday: Tuesday still has a file queued (the waiting one),
    // which holds its day back. Nothing wanted before the recorded point is missing.
    ASSERT_TRUE(waitFor([&] { return row(siteId).lastbackupdate != 0; }));
    SCHEDULE_DB_ITEM r = row(siteId);
    EXPECT_EQ(r.lastbackupdate, MON);
    const auto last = std::find_if(wanted.begin(), wanted.end(), [&](const Recording* w) {
        return w->date == r.lastbackupdate && w->time == r.lastbackuptime;
    });
    ASSERT_NE(last, wanted.end()) << r.lastbackuptime;
    EXPECT_STREQ(r.lastfilename, (folder + "/" + (*last)->relativePath()).toUtf8().constData());
    // The row is written before the completion is signalled, which crosses to this thread.
    EXPECT_TRUE(waitFor([&] { return completions >= 1; }));
    EXPECT_TRUE(stopEngine());

    // A second run lists again and copies nothing.
    const std::size_t copiesBefore = copyRequests();
    startEngine(fastParam());
    manager->addScheduleList(int(siteId));
    ASSERT_TRUE(waitForListings(LISTING, 3));
    EXPECT_EQ(copyRequests(), copiesBefore);
    EXPECT_EQ(filesUnder(folder), pathsOf(wanted));

    // The recorder goes on recording: the waiting file and a new one are now an hour behind
    // its latest recording and come with the next listings.
    wanted.push_back(waiting);
    wanted.push_back(&addRecording(0, TUE, 140000, true, MIB + 10000));
    addRecording(2, TUE, 153000, true, MIB + 11000);
    ASSERT_TRUE(waitFor([&] { return allCopied(folder, wanted); }, COPIES_MS)) << "new files were not copied";
    EXPECT_EQ(filesUnder(folder), pathsOf(wanted));

    // With nothing of Tuesday left, the row moves to Tuesday.
    ASSERT_TRUE(waitFor([&] { return row(siteId).lastbackupdate == TUE; }));
    r = row(siteId);
    EXPECT_TRUE(r.lastbackuptime == 123100 || r.lastbackuptime == 140000) << r.lastbackuptime;
    EXPECT_EQ(r.enable, 1);
    EXPECT_EQ(r.tuemask, ALL_HOURS & ~hours({13}));
}

TEST_F(ScheduleRoad, FileAlreadyOnDiskIsKeptWhenWholeAndCopiedAgainWhenNot)
{
    const QString folder = siteFolder("Lobby");
    // One copy is already there whole, another only half; something there that does not open
    // as a file is left as it is, and not replaced.
    writeFile(folder + "/" + wanted[0]->relativePath(), wanted[0]->bytes);
    writeFile(folder + "/" + wanted[1]->relativePath(), wanted[1]->bytes.left(1000));
    const QString blocked = folder + "/" + wanted[2]->relativePath();
    writeFile(blocked + "/inside", "not ours");

    startEngine(fastParam());
    manager->addScheduleList(int(siteId));
    const std::vector<const Recording*> copied = {wanted[0], wanted[1], wanted[3], wanted[4]};
    ASSERT_TRUE(waitFor([&] { return allCopied(folder, copied); }));
    ASSERT_TRUE(waitForListings(LISTING, 2));

    std::set<std::tuple<int, int, int>> requested;
    for (const auto& c : sim->copies())
        requested.insert({c.channel, c.date, c.time});
    auto key = [](const Recording* r) { return std::make_tuple(r->channel, r->date, r->time); };
    EXPECT_EQ(requested.count(key(wanted[0])), 0u) << "a whole file was copied again";
    EXPECT_EQ(requested.count(key(wanted[1])), 1u);
    EXPECT_EQ(requested.count(key(wanted[2])), 0u) << "an unreadable file was replaced";
    EXPECT_EQ(readFile(blocked + "/inside"), QByteArray("not ours"));
}
