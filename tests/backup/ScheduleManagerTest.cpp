// The schedule manager and its units as the schedule list page drives them: units per site, the
// copy limit of the 5-second check, stopping while copies stream, what a listing asks the
// recorder for, and changes that the pages make to a row while its unit runs.
#include "EngineFixture.h"

#include "CRequestReader.h"

#include <QDate>

namespace {

constexpr int DAY = 20240115;

int dateValue(const QDate& d)
{
    return d.year() * 10000 + d.month() * 100 + d.day();
}

} // namespace

class ScheduleManager : public EngineFixture
{
protected:
    bool partialFilesLeft() const
    {
        for (const QString& f : filesUnder(backupRoot))
            if (f.endsWith(".part"))
                return true;
        return false;
    }
};

TEST_F(ScheduleManager, OneUnitPerSiteAndStopEndsEverythingOnce)
{
    addRecording(0, DAY, 80000, true, MIB);
    startSimulator();
    const long long a = addSite("A");
    const long long b = addSite("B");
    saveSchedule(schedule(a, DAY, DAY, 1));
    saveSchedule(schedule(b, DAY, DAY, 1));
    startEngine(fastParam());

    // The page repeats its requests every few seconds; repeats change nothing.
    for (int i = 0; i < 3; ++i) {
        manager->addScheduleList(int(a));
        manager->addScheduleList(int(b));
        manager->removeScheduleList(9999);
    }
    ASSERT_TRUE(waitFor([&] { return manager->unitCount() == 2; }));
    EXPECT_TRUE(manager->isScheduleList(int(a)));
    EXPECT_TRUE(manager->isScheduleList(int(b)));
    EXPECT_FALSE(manager->isScheduleList(9999));
    ASSERT_TRUE(sim->waitForOpenConnections(2, waitLimit(kEngineWaitMs)));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(sim->connectionCount(), 2);

    manager->removeScheduleList(int(a));
    ASSERT_TRUE(waitFor([&] { return !manager->isScheduleList(int(a)); }));
    EXPECT_TRUE(manager->isScheduleList(int(b)));
    ASSERT_TRUE(sim->waitForOpenConnections(1, waitLimit(kEngineWaitMs)));

    CScheduleManager* m = manager.get();
    manager->stop();
    manager->stop();
    ASSERT_TRUE(waitFor([&] { return schedulerThread->isFinished(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(finishedSignals, 1);
    EXPECT_EQ(m->unitCount(), 0);
    EXPECT_TRUE(sim->waitForOpenConnections(0, waitLimit(kEngineWaitMs)));
    // Adding after the stop makes no unit that nobody would end.
    QMetaObject::invokeMethod(m, "slotAddScheduleList", Qt::DirectConnection, Q_ARG(int, int(a)));
    EXPECT_EQ(m->unitCount(), 0);
}

TEST_F(ScheduleManager, AUnitHoldsAtMostSeventeenCopiesAndOnePerChannel)
{
    for (int c = 0; c < 20; ++c) {
        addRecording(c, DAY, 80000, true, MIB);
        addRecording(c, DAY, 81000, true, MIB);
    }
    addRecording(23, DAY, 120000, true, MIB);
    CRecorderSimulator::Options o;
    o.cameras = 24;
    o.fault = {FAULT::STALL_DURING_COPY, 0}; // copies start and never end
    startSimulator(o);
    const long long site = addSite("Many", "127.0.0.1", 24);
    saveSchedule(schedule(site, DAY, DAY, 0xFFFFF));
    startEngine(fastParam());
    manager->addScheduleList(int(site));

    // With 16 copies under way a check may start a 17th; with 17 none more.
    ASSERT_TRUE(waitFor([&] { return sim->copies().size() >= 17; })) << requestSummary();
    std::this_thread::sleep_for(std::chrono::seconds(1)); // about 20 more checks
    const auto copies = sim->copies();
    EXPECT_EQ(copies.size(), 17u);
    std::set<int> channels;
    for (const auto& c : copies) {
        channels.insert(c.channel);
        EXPECT_EQ(c.time, 80000) << "a second file of channel " << c.channel << " before the first";
    }
    EXPECT_EQ(channels.size(), copies.size());
    EXPECT_TRUE(stopEngine());
    EXPECT_FALSE(partialFilesLeft());
}

TEST_F(ScheduleManager, StoppingWhileCopiesStreamEndsPromptlyAndKeepsNoPartialFile)
{
    addRecording(0, DAY, 80000, true, 3 * MIB);
    addRecording(1, DAY, 80000, true, 3 * MIB);
    addRecording(3, DAY, 120000, true, MIB);
    CRecorderSimulator::Options o;
    o.chunkSize = 16 * 1024;
    o.fault = {FAULT::SLOW_COPY, 50}; // the two files would take some 20 seconds
    startSimulator(o);
    const long long site = addSite("Slow");
    saveSchedule(schedule(site, DAY, DAY, 0x3));
    startEngine(fastParam());
    manager->addScheduleList(int(site));

    ASSERT_TRUE(waitFor([&] {
        const auto c = sim->copies();
        return c.size() == 2 && c[0].sent > 0 && c[1].sent > 0;
    })) << requestSummary();
    EXPECT_TRUE(stopEngine(5000)) << "stopping waited for the copies";
    EXPECT_TRUE(sim->waitForOpenConnections(0, waitLimit(kEngineWaitMs)));
    EXPECT_TRUE(filesUnder(backupRoot).empty());
    for (const auto& c : sim->copies())
        EXPECT_FALSE(c.completed);
}

TEST_F(ScheduleManager, RemovingOneSiteWhileItCopiesLeavesTheOtherToFinish)
{
    const Recording& file = addRecording(0, DAY, 80000, true, 2 * MIB);
    addRecording(3, DAY, 120000, true, MIB);
    CRecorderSimulator::Options o;
    o.chunkSize = 32 * 1024;
    o.fault = {FAULT::SLOW_COPY, 20};
    startSimulator(o);
    const long long a = addSite("Stopped");
    const long long b = addSite("Going");
    saveSchedule(schedule(a, DAY, DAY, 1));
    saveSchedule(schedule(b, DAY, DAY, 1));
    startEngine(fastParam());
    manager->addScheduleList(int(a));
    manager->addScheduleList(int(b));

    const QString partialA = CBackupPaths::partialName(siteFolder("Stopped") + "/" + file.relativePath(), a);
    ASSERT_TRUE(waitFor([&] { return QFileInfo(partialA).size() > 0; })) << requestSummary();
    manager->removeScheduleList(int(a));
    ASSERT_TRUE(waitFor([&] { return !manager->isScheduleList(int(a)); }));
    EXPECT_TRUE(filesUnder(siteFolder("Stopped")).empty());
    ASSERT_TRUE(waitFor([&] { return allCopied(siteFolder("Going"), {&file}); })) << requestSummary();
    EXPECT_TRUE(filesUnder(siteFolder("Stopped")).empty());
    EXPECT_EQ(sim->openConnections(), 1);
}

TEST_F(ScheduleManager, ListingAsksForEveryScheduledChannelAndDayLatestFirst)
{
    const QDate today = QDate::currentDate();
    auto day = [&](int offset) { return dateValue(today.addDays(offset)); };
    struct Case
    {
        const char* what;
        uint32_t cam32, cam64;
        int start, end, open, lastBackup;
        std::vector<std::pair<int, int>> expected; // channel, date
    };
    const Case cases[] = {
        {"an open end past its end date runs to today; channel 32 comes from the second mask",
         1u << 5, 1u, day(-2), day(-30), 1, 0,
         {{5, day(0)}, {32, day(0)}, {5, day(-1)}, {32, day(-1)}, {5, day(-2)}, {32, day(-2)}}},
        {"a closed end in the future asks for the future days too", 1u, 0u, day(-1), day(1), 0, 0,
         {{0, day(1)}, {0, day(0)}, {0, day(-1)}}},
        {"a closed end far in the future stops at the day after the recorder's latest", 1u, 0u, day(-1), day(30), 0, 0,
         {{0, day(1)}, {0, day(0)}, {0, day(-1)}}},
        {"the last backup shortens the walk", 2u, 0u, day(-3), 0, 1, day(-1), {{1, day(0)}, {1, day(-1)}}},
        {"one day on the last channel", 0u, 1u << 31, day(-5), day(-5), 0, 0, {{63, day(-5)}}},
        {"a start date that is not a date asks nothing", 1u, 0u, 0, 0, 1, 0, {}},
    };
    // The recorder has recorded from 40 days ago up to today: the listing runs up to the day after
    // (files too small to copy).
    addRecording(1, day(-40), 120000, true, MIB - 1);
    addRecording(1, day(0), 120000, true, MIB - 1);
    CRecorderSimulator::Options o;
    o.cameras = 64;
    startSimulator(o);
    const long long site = addSite("List", "127.0.0.1", 64);
    SCHEDULE_ENGINE_PARAM p = fastParam();
    p.fileIndexMs = 600000; // one listing only, at login
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SCHEDULE_DB_ITEM s = schedule(site, c.start, c.end, c.cam32);
        s.cammask64 = c.cam64;
        s.timecontinue = c.open;
        s.lastbackupdate = c.lastBackup;
        saveSchedule(s);
        const std::size_t before = sim->requests(REQ_FILE_INDEX).size();
        const std::size_t aliveBefore = sim->requests(0x0A7F0001).size();
        startEngine(p);
        manager->addScheduleList(int(site));
        // Keep-alive cycles pass after the login; the listing has been sent by then.
        ASSERT_TRUE(sim->waitForRequests(0x0A7F0001, aliveBefore + 2, waitLimit(kEngineWaitMs)));
        std::vector<std::pair<int, int>> asked;
        const auto requests = sim->requests(REQ_FILE_INDEX);
        for (std::size_t i = before; i < requests.size(); ++i) {
            CRequestReader in(requests[i].body);
            in.u16();
            in.u8();
            const int channel = int(in.u8());
            asked.push_back({channel, int(in.u32())});
        }
        EXPECT_EQ(asked, c.expected);
        EXPECT_TRUE(stopEngine());
    }
}

TEST_F(ScheduleManager, ChangesThePagesMakeToTheRowWhileACopyRunsAreKept)
{
    const Recording& earlier = addRecording(0, DAY - 1, 80000, true, MIB);
    const Recording& current = addRecording(0, DAY, 80000, true, 2 * MIB);
    addRecording(3, DAY, 120000, true, MIB);
    CRecorderSimulator::Options o;
    o.fault = {FAULT::STALL_DURING_COPY, 300000};
    startSimulator(o);
    const long long site = addSite("Edited");
    saveSchedule(schedule(site, DAY, DAY, 1));
    const QString folder = siteFolder("Edited");
    const QString partial = CBackupPaths::partialName(folder + "/" + current.relativePath(), site);

    // The list page stops the schedule and changes its run hours while the copy runs: both stay,
    // and the copy is still recorded.
    {
        SCOPED_TRACE("list page");
        startEngine(fastParam());
        manager->addScheduleList(int(site));
        ASSERT_TRUE(waitFor([&] { return QFile::exists(partial); })) << requestSummary();
        SCHEDULE_DB_ITEM r = row(site);
        r.enable = 0;
        r.runtimemask = 0x000F0000;
        ASSERT_TRUE(CScheduleDB::updateScheduleItem(&db.db, &r));
        sim->setFault({});
        ASSERT_TRUE(waitFor([&] { return row(site).lastbackupdate == DAY; })) << requestSummary();
        r = row(site);
        EXPECT_EQ(r.enable, 0);
        EXPECT_EQ(r.runtimemask, 0x000F0000u);
        EXPECT_EQ(r.lastbackuptime, current.time);
        EXPECT_TRUE(allCopied(folder, {&current}));
        EXPECT_TRUE(stopEngine());
    }

    // The editor saves the schedule anew with an earlier start, which resets the last backup:
    // the copy finishing under the old schedule does not undo that, and the earlier day is
    // copied under the new one.
    {
        SCOPED_TRACE("editor");
        QDir(folder).removeRecursively();
        sim->setFault({FAULT::STALL_DURING_COPY, 300000});
        SCHEDULE_DB_ITEM old = schedule(site, DAY, DAY, 1);
        saveSchedule(old);
        startEngine(fastParam());
        manager->addScheduleList(int(site));
        ASSERT_TRUE(waitFor([&] { return QFile::exists(partial); })) << requestSummary();
        SCHEDULE_DB_ITEM edited = schedule(site, DAY - 1, DAY, 1);
        saveSchedule(edited);
        sim->setFault({});
        ASSERT_TRUE(waitFor([&] { return allCopied(folder, {&earlier, &current}); })) << requestSummary();
        ASSERT_TRUE(waitFor([&] { return row(site).lastbackupdate != 0; }));
        const SCHEDULE_DB_ITEM r = row(site);
        EXPECT_EQ(r.startdate, DAY - 1);
        EXPECT_EQ(r.lastbackupdate, DAY - 1) << "the old run's copy moved the last backup past the new start";
        EXPECT_EQ(r.enable, 1);
        EXPECT_TRUE(stopEngine());
    }

    // The same save followed by the list page's reload: the unit drops the run of the old
    // schedule at once and copies both days under the new one, in order.
    {
        SCOPED_TRACE("editor and reload");
        QDir(folder).removeRecursively();
        sim->setFault({FAULT::STALL_DURING_COPY, 300000});
        saveSchedule(schedule(site, DAY, DAY, 1));
        startEngine(fastParam());
        manager->addScheduleList(int(site));
        ASSERT_TRUE(waitFor([&] { return QFile::exists(partial); })) << requestSummary();
        const int connections = sim->connectionCount();
        saveSchedule(schedule(site, DAY - 1, DAY, 1));
        manager->updateUnitSchedule();
        ASSERT_TRUE(waitFor([&] { return sim->connectionCount() > connections; })) << "the run was not started afresh";
        sim->setFault({});
        ASSERT_TRUE(waitFor([&] { return allCopied(folder, {&earlier, &current}); })) << requestSummary();
        ASSERT_TRUE(waitFor([&] { return row(site).lastbackupdate == DAY; }));
        const SCHEDULE_DB_ITEM r = row(site);
        EXPECT_EQ(r.startdate, DAY - 1);
        EXPECT_EQ(r.lastbackuptime, current.time);
    }
}
