// Life of the file site: what the factory builds, the fixed answers before Open, teardown in
// every state the site can be in (every thread joined, also with full queues, in a seek or from
// a state the owner did not expect), steps out of order, teardown asked for from inside a
// callback, and a second Open after a complete teardown.
#include "SiteFixtures.h"

#include "CVideoDecodeItem.h"

#include <atomic>
#include <set>

using namespace SiteFixtures;

namespace {

const std::vector<int> kAll = {0, 1, 2};

// Teardown joins every thread the site started, so the count is back where it was as soon as
// teardown has returned: no waiting for a thread to end by itself.
bool threadsBackTo(int baseline)
{
    return threadCount() == baseline;
}

} // namespace

TEST(FileSiteLifecycle, FactoryBuildsAClosedFileSiteThatStartsNoThread)
{
    const int before = baselineThreads();
    ISite* site = nullptr;
    ASSERT_TRUE(CreateSite(&site, ISite::MODEL_BACKUP_FILE, static_cast<ISite::SITE_TYPE>(5)));
    ASSERT_NE(site, nullptr);
    auto* file = dynamic_cast<CSSFFileSite*>(site);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->getModel(), ISite::MODEL_BACKUP_FILE);
    EXPECT_EQ(file->getSiteType(), 5);
    EXPECT_EQ(file->state(), CSSFFileSite::State::Closed);
    site->Initialize(nullptr);
    EXPECT_EQ(threadCount(), before) << "creating the site started a thread";
    EXPECT_TRUE(DestroySite(&site));
}

TEST(FileSiteLifecycle, BeforeOpenEveryOperationGivesItsFixedAnswer)
{
    SiteSession s;
    s.create();
    ISite* site = s.get();
    int v[8] = {};
    int date = 0, time = 0;
    EXPECT_FALSE(site->getPlayTime(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5]));
    EXPECT_FALSE(site->getPlayTime(&date, &time));
    EXPECT_FALSE(site->getPlayTimeByChannel(0, &date, &time));
    EXPECT_FALSE(site->getPlayTime2(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]));
    EXPECT_FALSE(site->getNextPlayTime(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]));
    EXPECT_FALSE(site->getLastTimeGoto(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5]));
    EXPECT_FALSE(site->getOldestRecordedTime(date, time));
    EXPECT_FALSE(site->getLatestRecordedTime(date, time));
    EXPECT_TRUE(site->isDisconnected());
    EXPECT_TRUE(site->getIsAllVideoClosed());
    EXPECT_TRUE(site->isDisconnectedAll());
    EXPECT_FALSE(site->setImageCapture(0));
    EXPECT_FALSE(site->isStartExport(0));
    EXPECT_FALSE(site->requestPTZ(0, static_cast<PTZCMD::CMD>(0), 0, 0, false));
    EXPECT_FALSE(site->requestRelay(0, 0, false));
    EXPECT_EQ(site->getSnapshotQueueCount(), 0);
    EXPECT_EQ(site->getRecordDateInfoQueueCount(), 0);
    EXPECT_EQ(site->getRelayInfo(), 0);
    EXPECT_TRUE(site->getMustReceived(3));
    long long out = 99;
    EXPECT_TRUE(site->checkPermission(ISite::PERMISSION_PTZ, out));
    EXPECT_EQ(out, 0);
    site->setStreamNum(255, 4);
    EXPECT_EQ(site->getStreamNum(4), -1) << "stream numbers are signed bytes";
    EXPECT_EQ(site->requestTimeGoto(2024, 1, 15, 9, 30, 0, false), -1) << "nothing to seek";

    // Controls without a source change only the site's own state.
    s.pollPlayTime();
    site->requestPBPause();
    int speed = -1;
    ISite::PLAYMODE mode = ISite::PB_FORWARD;
    EXPECT_EQ(site->getSpeed(speed), 7);
    EXPECT_EQ(site->getPlayMode(mode), ISite::PB_PAUSE);
    site->requestPBContinue();
    EXPECT_EQ(site->getSpeed(speed), 8);
    EXPECT_EQ(site->requestPBChangeSpeed(10, false), 0);
    EXPECT_EQ(site->getSpeed(speed), 8) << "a speed change before any play time is ignored";
    EXPECT_EQ(site->requestPBChangeSpeed(15, false), -1);
    EXPECT_EQ(site->requestPBChangeSpeed(-1, false), -1);

    // Channel operations on a closed site touch nothing.
    site->openChannelMask(0b11, 0, 0);
    EXPECT_FALSE(s.file()->hasDecodeItem(0));
    site->closeChannelMask(0b11);
    EXPECT_FALSE(s.file()->isClockRunning());
    EXPECT_FALSE(s.file()->isAudioThreadRunning());
}

TEST(FileSiteLifecycle, StepsOutOfOrderAreRefusedOrCompletedWithoutHanging)
{
    SiteProbe probe;
    const int baseline = baselineThreads();
    {
        SiteSession s;
        s.create();
        ISite* site = s.get();
        EXPECT_EQ(site->EndRead(), -1) << "nothing to end before Open";
        site->Destroy();
        EXPECT_EQ(s.file()->state(), CSSFFileSite::State::Closed);

        OPENSITEPARAM p = probe.folderParam(standardFolder(), kChannels, kDate, 93002);
        EXPECT_EQ(site->Open(nullptr), -1);
        ASSERT_EQ(site->Open(&p), 0);
        EXPECT_EQ(s.file()->state(), CSSFFileSite::State::Open);
        EXPECT_EQ(site->Open(&p), -1) << "a second Open while open";
        EXPECT_EQ(site->Reopen(), -1);
        ASSERT_TRUE(probe.waitForPictures(kAll, 1));

        EXPECT_EQ(site->EndRead(), 0);
        EXPECT_EQ(s.file()->state(), CSSFFileSite::State::Ending);
        EXPECT_FALSE(s.file()->isClockRunning());
        EXPECT_EQ(site->EndRead(), -1) << "a second EndRead";
        EXPECT_EQ(site->Open(&p), -1) << "Open between the two teardown steps";
        // Operations between the steps give their closing answers.
        int date = 0, time = 0;
        EXPECT_FALSE(site->getPlayTime(&date, &time));
        EXPECT_EQ(site->requestTimeGoto(2024, 1, 15, 9, 30, 5, false), -1);
        site->closeChannelMask(0b1);
        EXPECT_TRUE(s.file()->hasDecodeItem(0)) << "Destroy frees the items";
        site->Destroy();
        EXPECT_EQ(s.file()->state(), CSSFFileSite::State::Closed);
        site->Destroy();

        // Destroy straight after Open ends the site first instead of waiting for ever.
        ASSERT_EQ(site->Open(&p), 0);
        site->Destroy();
        EXPECT_EQ(s.file()->state(), CSSFFileSite::State::Closed);
        EXPECT_FALSE(s.file()->isAudioThreadRunning());
    }
    EXPECT_TRUE(threadsBackTo(baseline));
}

TEST(FileSiteLifecycle, TeardownFromInsideACallbackIsRefusedInsteadOfDeadlocking)
{
    SiteProbe probe;
    SiteSession s;
    std::atomic<int> answers{0};
    std::atomic<int> refused{0};
    std::atomic<bool> once{false};
    probe.onPicture = [&](const Picture&) {
        if (once.exchange(true))
            return;
        // The tab never does this; a receiver that does must get an answer, not a hang.
        refused += s->EndRead() == -1;
        s->Destroy();
        s->closeChannel(0);
        refused += s->requestTimeGoto(2024, 1, 15, 9, 30, 4, false) == -1;
        ++answers;
    };
    std::atomic<bool> soundOnce{false};
    probe.onSound = [&](const Sound&) {
        if (soundOnce.exchange(true))
            return;
        refused += s->EndRead() == -1;
        ++answers;
    };
    s.open(probe.folderParam(standardFolder(), kChannels, kDate, 93002));
    ASSERT_TRUE(probe.waitFor([&] { return answers.load() == 2; }));
    EXPECT_EQ(refused.load(), 3);
    EXPECT_EQ(s.file()->state(), CSSFFileSite::State::Open);
    EXPECT_TRUE(s.file()->hasDecodeItem(0));
    const size_t mark = probe.pictureMark();
    ASSERT_TRUE(probe.waitForPictures(kAll, 2, mark)) << "the site plays on";
}

namespace {

enum class Moment {
    RightAfterOpen,
    Playing,
    QueuesFullAndReceiverBlocked,
    Paused,
    ReverseFast,
    Stepping,
    InASeek,
    AllChannelsClosed,
    EndedOnly,
};

struct TeardownCase {
    const char* name;
    Moment moment;
};

} // namespace

TEST(FileSiteLifecycle, TeardownJoinsEveryThreadWhateverStateTheSiteIsIn)
{
    const TeardownCase cases[] = {
        {"right after Open, while the folder is scanned", Moment::RightAfterOpen},
        {"playing", Moment::Playing},
        {"queues full and the receiver blocked", Moment::QueuesFullAndReceiverBlocked},
        {"paused", Moment::Paused},
        {"reverse at the fastest speed", Moment::ReverseFast},
        {"stepping", Moment::Stepping},
        {"straight after a seek", Moment::InASeek},
        {"all channels closed", Moment::AllChannelsClosed},
        {"ended but not destroyed, then deleted", Moment::EndedOnly},
    };
    for (const TeardownCase& c : cases) {
        SCOPED_TRACE(c.name);
        SiteProbe probe;
        const int baseline = baselineThreads();
        std::mutex gateLock;
        std::condition_variable gateChanged;
        bool gateOpen = true;
        probe.onPicture = [&](const Picture&) {
            std::unique_lock<std::mutex> lock(gateLock);
            gateChanged.wait(lock, [&] { return gateOpen; });
        };
        auto openGate = [&] {
            {
                std::lock_guard<std::mutex> lock(gateLock);
                gateOpen = true;
            }
            gateChanged.notify_all();
        };
        {
            SiteSession s(probe.folderParam(standardFolder(), kChannels, kDate, 93002));
            // Declared after the session, so that a failed check lets the receivers go before the
            // session tears the site down.
            std::unique_ptr<void, std::function<void(void*)>> gateGuard(&gateOpen, [&](void*) { openGate(); });
            CSSFFileSite* site = s.file();
            EXPECT_TRUE(site->isClockRunning());
            EXPECT_TRUE(site->isAudioThreadRunning());
            if (c.moment != Moment::RightAfterOpen) {
                ASSERT_TRUE(probe.waitForPictures(kAll, 2));
            }
            switch (c.moment) {
            case Moment::RightAfterOpen:
            case Moment::Playing:
                break;
            case Moment::QueuesFullAndReceiverBlocked: {
                {
                    std::lock_guard<std::mutex> lock(gateLock);
                    gateOpen = false;
                }
                // The readers stop at a full queue and resume only below a third of it; the
                // blocked receivers hold one frame each.
                ASSERT_TRUE(probe.waitFor([&] {
                    for (int channel : kAll) {
                        if (site->getVideoQueueCount(channel) < CVideoDecodeItem::QUEUE_CAPACITY - 5)
                            return false;
                    }
                    return true;
                }));
                // Ending does not wait for the blocked receivers; freeing does, so they are let go
                // between the two steps, as a tab's queued handlers would return.
                EXPECT_EQ(s->EndRead(), 0);
                openGate();
                break;
            }
            case Moment::Paused:
                s->requestPBPause();
                break;
            case Moment::ReverseFast:
                s.pollPlayTime();
                s->requestPBChangeSpeed(0, false);
                ASSERT_TRUE(probe.waitForPictures(kAll, 1, probe.pictureMark()));
                break;
            case Moment::Stepping:
                s->requestPBFFStep();
                s->requestPBFFStep();
                break;
            case Moment::InASeek:
                s->requestTimeGoto(2024, 1, 15, 9, 30, 14, false);
                break;
            case Moment::AllChannelsClosed:
                for (int channel : kAll)
                    s->closeChannel(channel);
                EXPECT_TRUE(s->isDisconnectedAll());
                break;
            case Moment::EndedOnly: {
                EXPECT_EQ(s->EndRead(), 0);
                // Deleted without Destroy: the destructor frees what is left.
                ISite* raw = s.release();
                DestroySite(&raw);
                break;
            }
            }
        }
        EXPECT_TRUE(threadsBackTo(baseline)) << threadCount() << " threads, " << baseline << " before";
    }
}

TEST(FileSiteLifecycle, ReopenAfterACompleteTeardownPlaysAgainWithNewThreads)
{
    SiteProbe probe;
    const int baseline = baselineThreads();
    const int decodeBaseline = CThreadLedger::running(CThreadLedger::Decode);
    SiteSession s(probe.folderParam(standardFolder(), kChannels, kDate, 93002));
    ASSERT_TRUE(probe.waitForPictures(kAll, 2));
    // The ledger sees the site's threads while it plays: one decode thread a channel at least.
    EXPECT_GT(threadCount(), baseline);
    EXPECT_GE(CThreadLedger::running(CThreadLedger::Decode) - decodeBaseline, int(kAll.size()));
    const std::vector<Picture> first = probe.pictures();
    ASSERT_EQ(s->EndRead(), 0);
    s->Destroy();
    ASSERT_TRUE(threadsBackTo(baseline));
    EXPECT_EQ(s.file()->state(), CSSFFileSite::State::Closed);
    for (int channel : kAll)
        EXPECT_FALSE(s.file()->hasDecodeItem(channel));

    const size_t mark = probe.pictureMark();
    ASSERT_EQ(s->Reopen(), 0);
    EXPECT_TRUE(s.file()->isClockRunning());
    EXPECT_TRUE(s.file()->isAudioThreadRunning());
    ASSERT_TRUE(probe.waitForPictures(kAll, 2, mark));
    std::set<std::thread::id> before, after;
    for (const Picture& p : first)
        before.insert(p.thread);
    for (const Picture& p : probe.pictures(mark))
        after.insert(p.thread);
    for (const std::thread::id& id : after)
        EXPECT_EQ(before.count(id), 0u) << "new decode threads";
    // The same start position as the first time: the site kept its own parameters.
    EXPECT_EQ(probe.picturesOf(0, mark).front().stamp, at(93002));
}

TEST(FileSiteLifecycle, DeletingAnOpenSiteTearsItDown)
{
    SiteProbe probe;
    const int baseline = baselineThreads();
    ISite* site = nullptr;
    ASSERT_TRUE(CreateSite(&site, ISite::MODEL_BACKUP_FILE, ISite::SITE_TYPE_DEFAULT));
    site->Initialize(nullptr);
    OPENSITEPARAM p = probe.folderParam(standardFolder(), kChannels, kDate, 93002);
    ASSERT_EQ(site->Open(&p), 0);
    ASSERT_TRUE(probe.waitForPictures(kAll, 2));
    DestroySite(&site);
    EXPECT_TRUE(threadsBackTo(baseline));
}
