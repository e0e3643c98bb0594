// Failures that recorder sites report from their own threads: reconnection on the tab's timer,
// what a pass gives up on, sites freed before or during a pass, network errors for the user,
// channel reopening, the source clean-up slots, and the bounds of what can be queued.
#include "RecorderTabFixture.h"

using namespace DisplayFrameFixtures;

namespace {

const QPoint kNoPoint(-1, -1);

// The lambda copies its arguments, but for text that means the pointer alone, so pass a string
// literal or something that outlives the posted call. The reports run on the site's thread after
// this returns; a test that counts them has to call drain() on the site first.
void failFromItsThread(RecorderSite* site, int code, int times = 1, unsigned long long mask = 1,
                       const char* text = "lost")
{
    site->post([=](RecorderSite& s) {
        for (int i = 0; i < times; ++i)
            s.reportError(code, mask, text);
    });
}

} // namespace

class ReconnectTest : public RecorderTabTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the tab used below belongs to it.
        RecorderTabTest::SetUp();
        // Site 7 has two channels and opens as two views, site 8 has one; the view counts and
        // channel masks in the tests rest on that.
        SiteRows::addSiteWithChannels(7, "Roof", "10.0.0.7", 1, 2);
        SiteRows::addSiteWithChannels(8, "Gate", "10.0.0.8", 200, 1);
        // The pass runs when a test says so, not while it sets things up.
        tab->mReconnect->setReconnectInterval(60000);
    }

    // The result is whatever last() gives once the slot has returned, so open one site at a time
    // and keep the pointer. Tests that go on to use it check it for null, or check the number of
    // sites made.
    RecorderSite* open(UCDisplayFrame& frame, unsigned long long id)
    {
        frame.slotCreateSiteItem(id, kNoPoint);
        return last();
    }

    // Sites are compared by address and not followed. The result is a list of its own in the tab's
    // view order, so a caller can close views while walking it.
    QList<IDPWidget*> viewsOf(ISite* site) const
    {
        QList<IDPWidget*> out;
        for (IDPWidget* view : tab->mWidgetList)
            if (view->getISitePtr(0) == site)
                out << view;
        return out;
    }

    int queued() const { return tab->mReconnect->queuedRequests(); }
};

// The one-millisecond interval replaces the long one from SetUp, so the tab's own timer starts the
// pass and the test only waits. The same two view widgets must end up on the new site, channel for
// channel.
TEST_F(ReconnectTest, ALostConnectionReplacesTheSiteWhenTheReconnectTimerRuns)
{
    RecorderSite* failed = open(*tab, 7);
    ASSERT_NE(failed, nullptr);
    const QList<IDPWidget*> views = viewsOf(failed);
    ASSERT_EQ(views.size(), 2);
    tab->mReconnect->setReconnectInterval(1);

    // From here on the site may be freed at any moment, so the test uses its address for
    // comparison through alive() and reads nothing from it.
    failFromItsThread(failed, 3, 1, 0b11);
    ASSERT_TRUE(waitFor([&] { return made.size() == 2 && made[1]->openCalls == 1; }));

    RecorderSite* fresh = made[1];
    EXPECT_FALSE(RecorderSite::alive(failed));
    EXPECT_EQ(fresh->model, ISite::MODEL_RECORDER_0);
    EXPECT_EQ(fresh->param.siteId, 7u);
    EXPECT_EQ(fresh->param.siteUrl, "10.0.0.7");
    EXPECT_EQ(fresh->param.channelMask, 0b11u);
    EXPECT_TRUE(fresh->param.errorCallback && fresh->param.videoCallback);
    EXPECT_EQ(fresh->initializeCalls, 1);
    EXPECT_EQ(fresh->audioChannels, std::vector<int>{0});
    EXPECT_EQ(fresh->liveStorageCalls, 1);
    EXPECT_EQ(fresh->areas.size(), 2u);
    ASSERT_EQ(fresh->resizes.size(), 2u);
    // The views were collected before the failure, and their index equals their channel: views[0]
    // shows channel 0 and views[1] channel 1. Finding the new site in these very pointers shows
    // that the tiles were kept and not rebuilt.
    for (int i = 0; i < 2; ++i) {
        IDPWidget* view = views[i];
        EXPECT_EQ(view->getISitePtr(0), fresh);
        EXPECT_EQ(view->getChannel(0), i);
        EXPECT_EQ(view->getBottomText(UCScreenBottomMenu::MODE), QStringLiteral("Try reconnecting"));
        EXPECT_EQ(fresh->resizes[size_t(i)].channel, i);
        EXPECT_EQ(fresh->resizes[size_t(i)].width, view->geometry().width());
    }
    EXPECT_EQ(tab->mSiteIdList, QList<ISite*>{fresh});
    EXPECT_EQ(queued(), 0);

    // The new site reports to the same tab.
    failFromItsThread(fresh, 3);
    // A second failure must lead to a third site, which can only happen if the replacement was
    // given a working error callback and the timer can start again.
    ASSERT_TRUE(waitFor([&] { return made.size() == 3 && made[2]->openCalls == 1; }));
    EXPECT_FALSE(RecorderSite::alive(fresh));
}

TEST_F(ReconnectTest, TheTimerWaitsTheSettingsIntervalUnlessOneIsSet)
{
    int somewhere = 0;
    // The address of a local variable stands for a site that no view shows. It is good for
    // comparing but must not be followed as a site.
    const auto unknown = reinterpret_cast<unsigned long long>(&somewhere);
    char text[] = "lost";
    // The setting is in seconds and the override in milliseconds: with RECONNECT_INTERVAL at 7, an
    // override of -1 falls back to 7 * 1000 = 7000, while 250 is used as it is.
    const struct {
        int setInterval;
        int expected;
    } cases[] = {{-1, 7000}, {250, 250}};
    configuration.RECONNECT_INTERVAL = 7;
    for (const auto& c : cases) {
        tab->mReconnect->setReconnectInterval(c.setInterval);
        tab->receiveErrorCode(9, 1, 4, text, 1, unknown);
        settle();
        EXPECT_TRUE(tab->mReconnect->timer().isActive());
        EXPECT_EQ(tab->mReconnect->timer().interval(), c.expected);
        // A site that no view shows is not reconnected: nothing is asked of the factory.
        tab->slotReconnect();
        // The pass stops the timer even when it reconnected nothing, so the next case starts it
        // afresh with its own interval.
        EXPECT_FALSE(tab->mReconnect->timer().isActive());
        EXPECT_EQ(queued(), 0);
        EXPECT_TRUE(models.empty());
    }
}

// Requests are not merged when they are queued: three reports give three entries. It is the pass
// that must see they concern one site, since after the first replacement the old pointer is gone.
TEST_F(ReconnectTest, ThreeFailuresBeforeThePassReplaceTheSiteOnce)
{
    RecorderSite* failed = open(*tab, 7);
    failFromItsThread(failed, 3, 3);
    // Waiting for the site's thread makes the count of three exact; without it some reports could
    // still be on their way.
    failed->drain();
    EXPECT_EQ(queued(), 3);
    settle();
    EXPECT_TRUE(tab->mReconnect->timer().isActive());

    tab->slotReconnect();

    ASSERT_EQ(made.size(), 2u);
    EXPECT_FALSE(RecorderSite::alive(failed));
    EXPECT_EQ(made[1]->openCalls, 1);
    EXPECT_EQ(viewsOf(made[1]).size(), 2);
    EXPECT_EQ(queued(), 0);
}

// The twenty extra reports are deliberately not drained, so they race with the pass. The checks
// hold for either outcome: entries queued early are taken along, and entries queued during the
// join must be dropped with the site.
TEST_F(ReconnectTest, FailuresWhileThePassJoinsTheSiteLeaveNothingQueuedForIt)
{
    RecorderSite* failed = open(*tab, 7);
    failFromItsThread(failed, 3);
    failed->drain();
    // These run before the pass takes the queue, or while it joins the site's thread.
    failFromItsThread(failed, 5, 20);

    tab->slotReconnect();

    EXPECT_EQ(made.size(), 2u);
    EXPECT_FALSE(RecorderSite::alive(failed));
    EXPECT_EQ(queued(), 0);
    // Events that the late reports posted to the tab are delivered now. A second pass must then
    // find nothing to do, or a third site would be made.
    settle();
    tab->slotReconnect();
    EXPECT_EQ(made.size(), 2u);
}

TEST_F(ReconnectTest, ASiteClosedBeforeThePassIsNeitherReconnectedNorReopened)
{
    RecorderSite* closing = open(*tab, 7);
    RecorderSite* other = open(*tab, 8);
    // One posted call makes both reports, so a reconnection and a reopening of channel 0 are both
    // pending when the views close.
    closing->post([](RecorderSite& s) {
        s.reportError(3);
        s.reportError(13, 0b1);
    });
    closing->drain();
    // The last log id is taken before closing, so that the comparison below sees just the rows
    // this step writes: one for the site, although two views are closed.
    const long long mark = SiteRows::lastId(SiteRows::logPath(), "ostrellog");
    for (IDPWidget* view : viewsOf(closing))
        tab->closeWidget(view);
    EXPECT_FALSE(RecorderSite::alive(closing));
    // Closing the last view frees the site and must also take its requests out of the queue, as a
    // later pass would otherwise work with a freed pointer.
    EXPECT_EQ(queued(), 0);
    EXPECT_EQ(SiteRows::rowsAfter(SiteRows::logPath(), "ostrellog", mark, "log_type, site_name"),
              QStringList{QStringLiteral("9|Roof")});

    settle(); // the reopen request of the freed site arrives and is ignored
    tab->slotReconnect();
    EXPECT_EQ(made.size(), 2u);
    // Site 8 stays open throughout and shows that the leftover reopen request is not carried out
    // on another site.
    EXPECT_TRUE(other->closedChannels.empty());
    EXPECT_EQ(viewsOf(other).size(), 1);
}

// Site 7 fails first and site 8 second, so a pass that stopped at the first request it cannot
// fulfil would leave site 8 unreplaced. In the last case the factory refuses both, and both old
// sites have to survive.
TEST_F(ReconnectTest, APassGivesUpOnWhatCannotBeMadeAgainAndGoesOnWithTheRest)
{
    const struct {
        const char* name;
        const char* change;
        bool produce;
    } cases[] = {
        {"the site row is gone", "delete from sites where id = 7;", true},
        {"its model group has no model", "update sites set modelgroup = 5 where id = 7;", true},
        {"the factory makes no site", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case may have deleted or changed the row of site 7, so the database is
        // filled anew, and made is emptied to let the counts start from zero.
        SiteRows::clear();
        SiteRows::addSiteWithChannels(7, "Roof", "10.0.0.7", 1, 2);
        SiteRows::addSiteWithChannels(8, "Gate", "10.0.0.8", 200, 1);
        made.clear();
        produce = true;
        TestFrame frame;
        frame.resize(1000, 800);
        useTestSites(frame);
        // This frame has a reconnect object of its own, which the interval set in SetUp does not
        // reach.
        frame.mReconnect->setReconnectInterval(60000);
        RecorderSite* seven = open(frame, 7);
        RecorderSite* eight = open(frame, 8);
        ASSERT_EQ(made.size(), 2u);
        failFromItsThread(seven, 3);
        failFromItsThread(eight, 3);
        seven->drain();
        eight->drain();
        if (*c.change)
            SiteRows::open(SiteRows::sitePath())->execDML(c.change);
        // The factory is switched only after both sites were opened, as it had to produce them
        // first.
        produce = c.produce;

        frame.slotReconnect();

        EXPECT_TRUE(RecorderSite::alive(seven)) << "a site that cannot be replaced is kept";
        int sevenViews = 0;
        for (IDPWidget* view : frame.mWidgetList)
            sevenViews += view->getISitePtr(0) == seven;
        EXPECT_EQ(sevenViews, 2);
        EXPECT_EQ(frame.mReconnect->queuedRequests(), 0);
        if (c.produce) {
            // Two sites opened plus one replacement make three, and the id shows that the
            // replacement is for site 8.
            ASSERT_EQ(made.size(), 3u);
            EXPECT_EQ(made[2]->param.siteId, 8u);
            EXPECT_FALSE(RecorderSite::alive(eight));
        } else {
            EXPECT_TRUE(RecorderSite::alive(eight));
        }
    }
}

TEST_F(ReconnectTest, ANetworkErrorTakesTheSiteAwayAndLeavesItsViewsWithTheReason)
{
    // Codes 6, 7 and 8 have texts of their own, while 9 shows what the site reported. Code 3
    // normally leads to reconnection; with reconnection switched off it ends here as well and
    // shows the reported text.
    const struct {
        bool reconnect;
        int code;
        const char* shown;
    } cases[] = {
        {true, 6, "Password incorrect"},
        {true, 7, "No permission"},
        {true, 8, "User count exceeded"},
        {true, 9, "peer says no"},
        {false, 3, "peer says no"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        configuration.ENABLE_RECONNECT = c.reconnect;
        TestFrame frame;
        frame.resize(1000, 800);
        useTestSites(frame);
        RecorderSite* site = open(frame, 7);
        ASSERT_NE(site, nullptr);
        failFromItsThread(site, c.code, 1, 1, "peer says no");
        // The site is freed while its two views stay, so each view must have let go of the
        // pointer; the checks below read the views and not the site.
        ASSERT_TRUE(waitFor([&] { return !RecorderSite::alive(site); }));
        ASSERT_EQ(frame.mWidgetList.size(), 2) << "the views stay";
        for (IDPWidget* view : frame.mWidgetList) {
            EXPECT_EQ(view->getISitePtr(0), nullptr);
            EXPECT_EQ(view->getBottomText(UCScreenBottomMenu::MODE), QString::fromUtf8(c.shown));
        }
        EXPECT_TRUE(frame.mSiteIdList.isEmpty());
    }
}

TEST_F(ReconnectTest, AChannelReopenRequestReopensEachChannelOfItsMaskOnce)
{
    // The mask 0b10 has bit 1 set, so channel 1 is meant and channel 0 must stay untouched.
    RecorderSite* site = open(*tab, 7);
    const QList<IDPWidget*> views = viewsOf(site);
    ASSERT_EQ(views.size(), 2);
    // A text set by hand on the other channel's view would be overwritten if the reopening reached
    // too far.
    views[0]->setBottomText(UCScreenBottomMenu::MODE, QStringLiteral("LIVE"));
    failFromItsThread(site, 13, 3, 0b10);
    site->drain();
    ASSERT_TRUE(waitFor([&] { return !site->closedChannels.empty(); }));
    // The wait above ends with the first reopening. Settling gives the other two reports time to
    // arrive, so that a repeated reopening would show in the lists.
    settle();

    EXPECT_EQ(site->closedChannels, std::vector<int>{1}) << "three reports, one reopen";
    ASSERT_EQ(site->streams.size(), 1u);
    EXPECT_EQ(site->streams[0].mask, 0b10u);
    EXPECT_EQ(site->streams[0].option, 0b10u);
    EXPECT_EQ(site->streams[0].date, site->param.startDate);
    EXPECT_EQ(site->streams[0].time, site->param.startTime);
    EXPECT_EQ(views[1]->getBottomText(UCScreenBottomMenu::MODE), QStringLiteral("Try reconnecting P2P"));
    EXPECT_EQ(views[0]->getBottomText(UCScreenBottomMenu::MODE), QStringLiteral("LIVE"));
}

TEST_F(ReconnectTest, SourcesAreFreedOnlyOnceTheirQueueIsEmpty)
{
    RecorderSite* site = open(*tab, 7);
    // The two queues get different non-zero lengths, and the clean-up slots must free nothing
    // while entries remain. Once both are zero, the same calls free each source exactly once.
    site->snapshotQueue = 2;
    site->recordDateQueue = 1;
    tab->slotDestroyThumbSession(7, 0);
    tab->slotDestroyRecDateInfoSession(7, 0);
    EXPECT_EQ(site->snapshotSourcesDestroyed, 0);
    EXPECT_EQ(site->recordDateSourcesDestroyed, 0);
    site->snapshotQueue = 0;
    site->recordDateQueue = 0;
    tab->slotDestroyThumbSession(7, 0);
    tab->slotDestroyRecDateInfoSession(7, 0);
    tab->slotDestroyThumbSession(8, 0); // no view shows site 8
    EXPECT_EQ(site->snapshotSourcesDestroyed, 1);
    EXPECT_EQ(site->recordDateSourcesDestroyed, 1);
}

// Two kinds of report arrive in large numbers. The queue must stop at its limit, and one pass must
// empty it with a single replacement.
TEST_F(ReconnectTest, AFloodOfFailuresQueuesNoMoreThanTheBound)
{
    RecorderSite* failed = open(*tab, 7);
    failFromItsThread(failed, 3, 5000);
    failFromItsThread(failed, 7, 5000);
    failed->drain();
    EXPECT_EQ(queued(), UCRecorderReconnect::RECONNECT_QUEUE_LIMIT);

    tab->slotReconnect();
    EXPECT_EQ(made.size(), 2u);
    EXPECT_EQ(queued(), 0);
    // The network errors queued meanwhile find the site replaced under the same id.
    ASSERT_TRUE(waitFor([&] { return !RecorderSite::alive(made[1]); }));
    settle();
    // Code 7 has a fixed text, which therefore appears in place of the "lost" that was passed
    // along.
    for (IDPWidget* view : tab->mWidgetList)
        EXPECT_EQ(view->getBottomText(UCScreenBottomMenu::MODE), QStringLiteral("No permission"));
}
