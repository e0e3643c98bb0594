// A scheduled backup when the recorder misbehaves: a connection cut during a copy, a copy that
// stalls, a refused login, and file indexes no recorder should send. Nothing half copied may
// count as copied, and nothing is lost.
#include "EngineFixture.h"

#include "CReplyBuilder.h"

namespace {

constexpr int DAY = 20240115;

} // namespace

class ScheduleFaults : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        first = &addRecording(0, DAY, 80000, true, 3 * MIB + 12345);
        second = &addRecording(1, DAY, 81000, false, 2 * MIB + 777);
        addRecording(2, DAY, 120000, true, MIB); // the latest recording, an hour and more later
    }

    void schedule(uint32_t channels = 0x3)
    {
        siteId = addSite("Gate");
        saveSchedule(EngineFixture::schedule(siteId, DAY, DAY, channels));
    }

    bool partialFilesLeft() const
    {
        for (const QString& f : filesUnder(backupRoot))
            if (f.endsWith(".part"))
                return true;
        return false;
    }

    const Recording* first = nullptr;
    const Recording* second = nullptr;
    long long siteId = 0;
};

TEST_F(ScheduleFaults, CopyCutOffByTheConnectionIsCopiedAgainWhole)
{
    for (FAULT kind : {FAULT::CUT_DURING_COPY, FAULT::RESET_DURING_COPY}) {
        SCOPED_TRACE(kind == FAULT::CUT_DURING_COPY ? "closed" : "reset");
        QDir(backupRoot).removeRecursively();
        QDir().mkpath(backupRoot);
        CRecorderSimulator::Options o;
        o.fault = {kind, 1000000};
        startSimulator(o);
        schedule(0x1);
        startEngine(fastParam());
        manager->addScheduleList(int(siteId));

        // Every connection goes after a million bytes of the file; the unit connects again.
        ASSERT_TRUE(waitUntil([&] { return sim->connectionCount() >= 2; })) << requestSummary();
        EXPECT_FALSE(QFile::exists(siteFolder("Gate") + "/" + first->relativePath()));
        EXPECT_EQ(row(siteId).lastbackupdate, 0) << "a cut copy was recorded";
        sim->setFault({});

        ASSERT_TRUE(waitUntil([&] { return allCopied(siteFolder("Gate"), {first}); })) << requestSummary();
        EXPECT_GE(sim->connectionCount(), 2);
        ASSERT_TRUE(waitUntil([&] { return row(siteId).lastbackuptime == first->time; }));
        EXPECT_FALSE(partialFilesLeft());
        EXPECT_TRUE(stopEngine());
        sim->stop();
        sim.reset();
    }
}

TEST_F(ScheduleFaults, StalledCopyIsGivenUpUncountedAndCopiedOnceTheRecorderSendsAgain)
{
    CRecorderSimulator::Options o;
    o.fault = {FAULT::STALL_DURING_COPY, 300000};
    startSimulator(o);
    schedule(0x1);
    SCHEDULE_ENGINE_PARAM p = fastParam();
    p.fileCopyCheckMs = 100;
    p.stallChecks = 3;
    startEngine(p);
    manager->addScheduleList(int(siteId));

    // Data stop after 300,000 bytes; after the stall limit the unit gives the copy up, and the
    // next check starts afresh on a new connection, which stalls in the same place.
    ASSERT_TRUE(waitUntil([&] { return sim->connectionCount() >= 3; })) << requestSummary();
    const QString target = siteFolder("Gate") + "/" + first->relativePath();
    const QString partial = CBackupPaths::partialName(target, siteId);
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(partial).size() >= 300000; }));
    EXPECT_FALSE(QFile::exists(target)) << "a copy under way or stalled carries the file's name";
    EXPECT_EQ(row(siteId).lastbackupdate, 0) << "a stalled copy was recorded as the last backup";
    EXPECT_EQ(completions, 0);

    sim->setFault({});
    ASSERT_TRUE(waitUntil([&] { return allCopied(siteFolder("Gate"), {first}); })) << requestSummary();
    ASSERT_TRUE(waitUntil([&] { return row(siteId).lastbackuptime == first->time; }));
    EXPECT_FALSE(partialFilesLeft());
}

TEST_F(ScheduleFaults, RefusedLoginIsTriedAgainAtTheManagersPaceUntilItSucceeds)
{
    CRecorderSimulator::Options o;
    o.fault = {FAULT::REFUSE_LOGIN};
    startSimulator(o);
    schedule();
    SCHEDULE_ENGINE_PARAM p = fastParam();
    p.downloadCheckMs = 250;
    startEngine(p);
    manager->addScheduleList(int(siteId));

    ASSERT_TRUE(waitUntil([&] { return sim->connectionCount() >= 2; })) << requestSummary();
    // One attempt per check at most, however fast the machine: never a tight loop.
    const auto t0 = std::chrono::steady_clock::now();
    const int c0 = sim->connectionCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const int attempts = sim->connectionCount() - c0;
    const auto window = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
    EXPECT_LE(attempts, int(window.count() / (0.9 * p.downloadCheckMs)) + 2) << "reconnected in a tight loop";
    EXPECT_GE(attempts, 1);
    EXPECT_EQ(copyRequests(), 0u);
    EXPECT_TRUE(filesUnder(backupRoot).empty());

    sim->setFault({});
    ASSERT_TRUE(waitUntil([&] { return allCopied(siteFolder("Gate"), {first, second}); })) << requestSummary();
}

TEST_F(ScheduleFaults, FileIndexesWithImpossibleEntriesCopyNothing)
{
    // Entries of one reply: date, time, flag and size as the recorder would send them.
    struct Entry
    {
        uint32_t date, time, flag, size;
    };
    struct Case
    {
        const char* what;
        uint32_t channel;
        std::vector<Entry> entries;
    };
    const Case cases[] = {
        {"a day that does not exist", 0, {{20240230, 80000, 1, 2 * MIB}}},
        {"an hour that does not exist", 0, {{DAY, 250000, 1, 2 * MIB}}},
        {"a date that is not one", 0, {{0xFFFFFFFF, 80000, 1, 2 * MIB}}},
        {"a channel not scheduled", 7, {{DAY, 80000, 1, 2 * MIB}}},
        {"a channel beyond any recorder", 200, {{DAY, 80000, 1, 2 * MIB}}},
        {"files too small", 0, {{DAY, 80000, 1, MIB - 1}, {DAY, 90000, 0, 0}}},
        {"a day outside the schedule", 0, {{DAY + 1, 80000, 1, 2 * MIB}}},
    };
    startSimulator();
    schedule(0x1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CReplyBuilder b;
        b.u8(c.channel).u16(uint32_t(c.entries.size()));
        for (const Entry& e : c.entries)
            b.u32(e.date).u32(e.time).u8(e.flag).u32(e.size);
        sim->setFault({FAULT::REPLACE_BODY, 0, REQ_FILE_INDEX, b.take()});
        startEngine(fastParam());
        manager->addScheduleList(int(siteId));
        ASSERT_TRUE(waitForListings(1, 3));
        EXPECT_EQ(copyRequests(), 0u);
        EXPECT_TRUE(stopEngine());
        EXPECT_TRUE(filesUnder(outside).empty());
    }
}
