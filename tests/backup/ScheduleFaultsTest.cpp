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

    // A scheduled site whose unit checks every checkMs and backs off up to ceilingMs.
    void startBackingOff(const CRecorderSimulator::Options& o, int checkMs, int ceilingMs)
    {
        startSimulator(o);
        schedule();
        SCHEDULE_ENGINE_PARAM p = fastParam();
        p.downloadCheckMs = checkMs;
        p.loginBackOffCeilingMs = ceilingMs;
        startEngine(p);
        manager->addScheduleList(int(siteId));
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
        ASSERT_TRUE(waitFor([&] { return sim->connectionCount() >= 2; })) << requestSummary();
        EXPECT_FALSE(QFile::exists(siteFolder("Gate") + "/" + first->relativePath()));
        EXPECT_EQ(row(siteId).lastbackupdate, 0) << "a cut copy was recorded";
        sim->setFault({});

        ASSERT_TRUE(waitFor([&] { return allCopied(siteFolder("Gate"), {first}); })) << requestSummary();
        EXPECT_GE(sim->connectionCount(), 2);
        ASSERT_TRUE(waitFor([&] { return row(siteId).lastbackuptime == first->time; }));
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
    ASSERT_TRUE(waitFor([&] { return sim->connectionCount() >= 3; })) << requestSummary();
    const QString target = siteFolder("Gate") + "/" + first->relativePath();
    const QString partial = CBackupPaths::partialName(target, siteId);
    ASSERT_TRUE(waitFor([&] { return QFileInfo(partial).size() >= 300000; }));
    EXPECT_FALSE(QFile::exists(target)) << "a copy under way or stalled carries the file's name";
    EXPECT_EQ(row(siteId).lastbackupdate, 0) << "a stalled copy was recorded as the last backup";
    EXPECT_EQ(completions, 0);

    sim->setFault({});
    ASSERT_TRUE(waitFor([&] { return allCopied(siteFolder("Gate"), {first}); })) << requestSummary();
    ASSERT_TRUE(waitFor([&] { return row(siteId).lastbackuptime == first->time; }));
    EXPECT_FALSE(partialFilesLeft());
}

// A recorder that answers one request at a time, more slowly than the unit lists: were every
// listing sent on time, the requests would pile up on the connection ahead of the copy requests
// and the recorder would fall ever further behind. Each listing waits for the last one's answers.
TEST_F(ScheduleFaults, RecorderSlowerThanTheListingPaceIsNotListedFasterThanItAnswers)
{
    constexpr int PACE_MS = 50;
    constexpr std::size_t LISTING = 32; // channels, of one day: 1.6 s of the recorder's time
    CRecorderSimulator::Options o;
    o.fault = {FAULT::PACED_ANSWERS, PACE_MS};
    startSimulator(o);
    schedule(0xFFFFFFFF);
    SCHEDULE_ENGINE_PARAM p = fastParam();
    p.fileIndexMs = 500; // far shorter than a listing's answers, far longer than two answers apart
    p.keepAliveMs = 2000;
    startEngine(p);
    manager->addScheduleList(int(siteId));

    ASSERT_TRUE(waitFor([&] { return allCopied(siteFolder("Gate"), {first, second}); })) << requestSummary();
    // Two listings more answered: a recorder sent listings at the timer's pace never catches up.
    const std::size_t answered = sim->requests().size() + 2 * LISTING;
    ASSERT_TRUE(waitFor([&] { return sim->handledRequests() >= answered; })) << requestSummary();
    // A listing, the login's and a keep-alive's requests, copies and closes; and room for a few
    // listings sent early because load held every answer back for a whole interval.
    EXPECT_LE(sim->mostWaitingRequests(), 4 * LISTING + 12) << requestSummary();
    EXPECT_EQ(sim->connectionCount(), 1);
}

// The recorder's latest recording comes with the login's follow-up answers and with each
// keep-alive; on a loaded machine the login's listing may be due first. Until it is known nothing
// is listed or copied: which days can still change is not known, and a file copied meanwhile
// could be the one being recorded.
TEST_F(ScheduleFaults, FilesWaitUntilTheRecordersLatestRecordingIsKnown)
{
    constexpr uint32_t LAST_DATETIME = 0x0BF00001;
    CRecorderSimulator::Options o;
    o.fault = {FAULT::REPLACE_BODY, 0, LAST_DATETIME, std::vector<uint8_t>(8, 0)}; // date 0: not known
    startSimulator(o);
    schedule();
    SCHEDULE_ENGINE_PARAM p = fastParam();
    p.fileIndexMs = 600000; // the login's listing only
    startEngine(p);
    manager->addScheduleList(int(siteId));

    // A few keep-alive cycles, and the manager's checks have looked at the unit many times.
    ASSERT_TRUE(sim->waitForRequests(LAST_DATETIME, 4, waitLimit(kEngineWaitMs))) << requestSummary();
    EXPECT_EQ(copyRequests(), 0u);
    EXPECT_EQ(sim->requests(REQ_FILE_INDEX).size(), 0u);

    sim->setFault({});
    ASSERT_TRUE(waitFor([&] { return allCopied(siteFolder("Gate"), {first, second}); })) << requestSummary();
    EXPECT_EQ(sim->requests(REQ_FILE_INDEX).size(), 2u) << "listed once, when the latest recording was told";
}

// A recorder may lock an account after a few refused logins: the unit waits twice as long after
// each refusal, from twice the check up to the ceiling, and a login or a changed site row brings
// back the check's pace. Waits are checked from below (load only lengthens them); the ceiling and
// the resets are read from the unit's back-off, which a loaded machine cannot change.
TEST_F(ScheduleFaults, RefusedLoginsBackOffUntilALoginOrAChangedSiteRow)
{
    constexpr int CHECK_MS = 50, CEILING_MS = 800;
    CRecorderSimulator::Options o;
    o.fault = {FAULT::REFUSE_LOGIN};
    startBackingOff(o, CHECK_MS, CEILING_MS);
    // Made on the scheduler thread; listed under the manager's lock once it is whole.
    ASSERT_TRUE(waitFor([&] { return manager->unitCount() == 1; }));
    const QList<CScheduleUnit*> units = manager->findChildren<CScheduleUnit*>();
    ASSERT_EQ(units.size(), 1);
    const CScheduleUnit* unit = units.first();

    using ms = std::chrono::milliseconds;
    auto gap = [&](std::size_t a, std::size_t b) {
        const auto logins = sim->requests(KESWIN_REQ_LOGIN);
        return std::chrono::duration_cast<ms>(logins.at(b).at - logins.at(a).at).count();
    };
    // A login is tried only after the refusal before it was handled: six refusals are in.
    ASSERT_TRUE(sim->waitForRequests(KESWIN_REQ_LOGIN, 7, waitLimit(kEngineWaitMs))) << requestSummary();
    const long long expected[] = {100, 200, 400, 800, 800};
    for (std::size_t k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        EXPECT_GE(gap(k, k + 1), expected[k] * 9 / 10);
    }
    EXPECT_EQ(unit->loginBackOffMs(), CEILING_MS) << "the wait went past its ceiling";
    EXPECT_EQ(copyRequests(), 0u);
    EXPECT_TRUE(filesUnder(backupRoot).empty());

    // A login ends the back-off: after a refusal that follows it the wait is twice the check again.
    sim->setFault({});
    ASSERT_TRUE(waitFor([&] { return allCopied(siteFolder("Gate"), {first, second}); })) << requestSummary();
    EXPECT_EQ(unit->loginBackOffMs(), 0);
    sim->setFault({FAULT::REFUSE_LOGIN});
    const std::size_t before = sim->requests(KESWIN_REQ_LOGIN).size();
    sim->closeConnections(); // a lost connection is tried again at the next check
    // From twice the check, it takes four refusals to reach the ceiling again.
    EXPECT_TRUE(waitFor([&] { return unit->loginBackOffMs() > 0 && unit->loginBackOffMs() < CEILING_MS; }))
        << "the back-off outlived the login";
    ASSERT_TRUE(sim->waitForRequests(KESWIN_REQ_LOGIN, before + 2, waitLimit(kEngineWaitMs))) << requestSummary();
    EXPECT_GE(gap(before, before + 1), 2 * CHECK_MS * 9 / 10);

    // A changed site row ends it too: its next check logs in with the new row.
    ASSERT_TRUE(sim->waitForRequests(KESWIN_REQ_LOGIN, before + 5, waitLimit(kEngineWaitMs))) << requestSummary();
    ASSERT_TRUE(waitFor([&] { return sim->openConnections() == 0; })); // the refusal is handled
    ASSERT_TRUE(waitFor([&] { return unit->loginBackOffMs() >= 16 * CHECK_MS; }));
    const std::size_t refused = sim->requests(KESWIN_REQ_LOGIN).size();
    db.db.execDML(("update sites set userid = 'operator' where id = " + std::to_string(siteId) + ";").c_str());
    manager->updateUnitSchedule();
    EXPECT_TRUE(waitFor([&] { return unit->loginBackOffMs() < CEILING_MS; })) << "the back-off outlived the changed row";
    ASSERT_TRUE(sim->waitForRequests(KESWIN_REQ_LOGIN, refused + 1, waitLimit(kEngineWaitMs))) << requestSummary();
}

// A recorder that does not answer its device information as one of the family does will not
// change between checks: it is tried after the same doubling wait as a refused login, never
// once a check.
TEST_F(ScheduleFaults, ARecorderThatAnswersItsDeviceInformationUnexpectedlyIsTriedAfterADoublingWait)
{
    constexpr int CHECK_MS = 50, CEILING_MS = 800;
    constexpr uint32_t REQ_DEVICE_INFO = 0x0AF00000;
    CRecorderSimulator::Options o;
    o.deviceInfoText = "CAM_MAX=16\n"; // no header: not a text of the family
    startBackingOff(o, CHECK_MS, CEILING_MS);

    ASSERT_TRUE(sim->waitForRequests(REQ_DEVICE_INFO, 4, 30000)) << requestSummary();
    const auto asked = sim->requests(REQ_DEVICE_INFO);
    const long long expected[] = {100, 200, 400};
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(asked.at(k + 1).at - asked.at(k).at);
        EXPECT_GE(gap.count(), expected[k] * 9 / 10);
    }
    EXPECT_EQ(sim->requests(KESWIN_REQ_LOGIN).size(), 0u) << "a login was sent after the device information failed";
}

// A login answer cut short before the whole one: the unit logs in once and backs the site up.
TEST_F(ScheduleFaults, LoginAnswerCutShortBeforeTheWholeOneStillBacksUp)
{
    CRecorderSimulator::Options o;
    o.fault = {FAULT::SHORT_BODY_FIRST, 10, KESWIN_REQ_LOGIN};
    startSimulator(o);
    schedule();
    startEngine(fastParam());
    manager->addScheduleList(int(siteId));
    ASSERT_TRUE(waitFor([&] { return allCopied(siteFolder("Gate"), {first, second}); })) << requestSummary();
    EXPECT_EQ(sim->connectionCount(), 1);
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
        uint32_t status = 0; // of the answer; 0: the recorder's own
    };
    const Case cases[] = {
        {"a day that does not exist", 0, {{20240230, 80000, 1, 2 * MIB}}},
        {"an hour that does not exist", 0, {{DAY, 250000, 1, 2 * MIB}}},
        {"a date that is not one", 0, {{0xFFFFFFFF, 80000, 1, 2 * MIB}}},
        {"a channel not scheduled", 7, {{DAY, 80000, 1, 2 * MIB}}},
        {"a channel beyond any recorder", 200, {{DAY, 80000, 1, 2 * MIB}}},
        {"files too small", 0, {{DAY, 80000, 1, MIB - 1}, {DAY, 90000, 0, 0}}},
        {"a day outside the schedule", 0, {{DAY + 1, 80000, 1, 2 * MIB}}},
        // answered, but with no file index: the next listing still comes
        {"a request the recorder refuses", 0, {}, 0xF0030002},
    };
    startSimulator();
    schedule(0x1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CReplyBuilder b;
        b.u8(c.channel).u16(uint32_t(c.entries.size()));
        for (const Entry& e : c.entries)
            b.u32(e.date).u32(e.time).u8(e.flag).u32(e.size);
        sim->setFault({FAULT::REPLACE_BODY, c.status, REQ_FILE_INDEX, b.take()});
        startEngine(fastParam());
        manager->addScheduleList(int(siteId));
        ASSERT_TRUE(waitForListings(1, 3));
        EXPECT_EQ(copyRequests(), 0u);
        EXPECT_TRUE(stopEngine());
        EXPECT_TRUE(filesUnder(outside).empty());
    }
}
